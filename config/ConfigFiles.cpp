/*
 * Reads and writes the program's small configuration files and recovers them from their .cpy
 * backups. A field list per file drives both directions: encode runs it with a FieldWriter, decode
 * with a FieldReader, while load and save move the bytes. Readers report a ReadResult instead of
 * throwing, and where a file cannot be read they keep the values, set defaults or restore the
 * backup, depending on the file. readStartupFiles runs eight readers in a fixed order; the active
 * measurement and the port number are read by separate calls.
 */
#include "config/ConfigFiles.h"

#include "common/Cp1251.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <optional>

namespace lv::cfg {

namespace {

const QString kNoMessage;

// Fields one after the other; once a field does not fit, it and every later one keep their values.
class FieldReader {
public:
    explicit FieldReader(const QByteArray& d) : d_(d) {}
    // Every field read so far fitted in the file.
    bool complete() const { return complete_; }
    bool u8(uint8_t& v) {
        if (!have(1)) return false;
        v = uint8_t(d_[pos_++]);
        return true;
    }
    bool i8(int8_t& v) {
        uint8_t b;
        if (!u8(b)) return false;
        v = int8_t(b);
        return true;
    }
    // Low byte first, whatever the machine's own order: 2C 01 00 00 reads as 300. The bytes are
    // joined in an unsigned value, so the top one can fill the sign bit.
    bool i32(int32_t& v) {
        if (!have(4)) return false;
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i) x |= uint32_t(uint8_t(d_[pos_ + i])) << (8 * i);
        pos_ += 4;
        v = int32_t(x);
        return true;
    }
    // One length byte, then that many cp1251 bytes; a length of 3 moves the position on by 4. Both
    // are checked before v is set, so a text cut off by the end of the file leaves v as it was.
    bool text(QString& v) {
        if (!have(1)) return false;
        const int n = uint8_t(d_[pos_]);
        if (!have(1 + n)) return false;
        v = cp1251::decode(std::string_view(d_.constData() + pos_ + 1, size_t(n)));
        pos_ += 1 + n;
        return true;
    }

private:
    // On a miss the position jumps to the end, which makes the later fields fail too. Otherwise,
    // with two bytes left, an i32 would fail and the next u8 would take a byte that belongs to it.
    bool have(int n) {
        if (pos_ + n <= d_.size()) return true;
        pos_ = d_.size();
        complete_ = false;
        return false;
    }
    // Held by reference, so the bytes must outlive the reader.
    const QByteArray& d_;
    qsizetype pos_ = 0;
    bool complete_ = true;
};

// Has the same method names as FieldReader, which lets one generic field list accept either.
// Arguments come by value or const reference, so const records can be written.
class FieldWriter {
public:
    void u8(uint8_t v) { d_.append(char(v)); }
    void i8(int8_t v) { d_.append(char(uint8_t(v))); }
    void i32(int32_t v) {
        const uint32_t x = uint32_t(v);
        for (int i = 0; i < 4; ++i) d_.append(char(uint8_t(x >> (8 * i))));
    }
    // A text longer than the length byte can say is cut, so the file stays readable.
    void text(const QString& v) {
        std::string b = cp1251::encode(v);
        // The cut counts encoded bytes, and cp1251 uses one byte per character, so no character is
        // split.
        if (b.size() > size_t(kMaxText)) b.resize(kMaxText);
        d_.append(char(uint8_t(b.size())));
        d_.append(b.data(), qsizetype(b.size()));
    }
    const QByteArray& bytes() const { return d_; }

private:
    QByteArray d_;
};

// An empty file is a success with an empty array; nullopt means that opening or reading failed,
// with the reason in error. A negative limit reads the whole file.
std::optional<QByteArray> load(const QString& path, QString& error, qint64 limit = -1) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.errorString();
        return std::nullopt;
    }
    QByteArray d = limit < 0 ? f.readAll() : f.read(limit);
    // A failed read can still return some bytes, so the error state has to be asked for
    // separately.
    if (f.error() != QFileDevice::NoError) {
        error = f.errorString();
        return std::nullopt;
    }
    return d;
}

// Replace the file whole. Through a temporary file and a rename where the folder allows one;
// a folder that refuses new files still lets an existing writable file be rewritten in place.
bool save(const QString& path, const QByteArray& bytes, QString& error, bool directFallback) {
    QSaveFile f(path);
    // Takes effect at open, so it has to be set before it.
    f.setDirectWriteFallback(directFallback);
    if (!f.open(QIODevice::WriteOnly)) {
        error = f.errorString();
        return false;
    }
    // A short write counts as a failure; when a temporary file is in use, cancelling drops it and
    // the old file stays.
    if (f.write(bytes) != bytes.size()) {
        error = f.errorString();
        f.cancelWriting();
        return false;
    }
    // The temporary file replaces the target here. Without a successful commit the new content is
    // not in place, so ok may be reported only after it.
    if (!f.commit()) {
        error = f.errorString();
        return false;
    }
    return true;
}

WriteResult write(const char* name, const QByteArray& bytes, const QString& folder) {
    WriteResult r;
    // The bare name, without the folder, because the messages show it to the operator.
    r.file = QString::fromLatin1(name);
    r.ok = save(pathOf(r.file, folder), bytes, r.error, true);
    return r;
}

ReadResult result(const char* name, ReadStatus st, const QString& error = {}, const QString& message = {}) {
    ReadResult r;
    r.file = QString::fromLatin1(name);
    r.status = st;
    r.error = error;
    r.message = message;
    return r;
}

// The reason alone, without the file's own name: the start-up message and RestoreReport::message
// each put it into their own sentence.
QString restoreProblem(const RestoreResult& r) {
    const QString cpy = backupName(r.file);
    switch (r.status) {
    case RestoreStatus::Restored: return {};
    case RestoreStatus::NoBackup: return QStringLiteral("нет резервной копии '%1'").arg(cpy);
    case RestoreStatus::BackupUnreadable: return QStringLiteral("не читается резервная копия '%1'").arg(cpy);
    case RestoreStatus::EmptyBackupKept: return QStringLiteral("резервная копия '%1' пуста").arg(cpy);
    case RestoreStatus::BackupDamaged: return QStringLiteral("резервная копия '%1' повреждена").arg(cpy);
    case RestoreStatus::WriteFailed: return QStringLiteral("файл не записывается");
    }
    return {};
}

// At start-up, a file whose recovery failed: its name and why, for the operator.
QString recoveryFailedMessage(const RestoreResult& r) {
    return QStringLiteral("Не удалось восстановить файл '%1': %2").arg(r.file, restoreProblem(r));
}

// --- layouts ---
// Each file's fields, listed once: `io` is a FieldReader or a FieldWriter, so the same list reads
// and writes the file, and the records are const when it writes.

template <class Fields, class... Records>
QByteArray encode(Fields fields, const Records&... records) {
    FieldWriter f;
    fields(f, records...);
    return f.bytes();
}

// True when the file held every field of the list.
template <class Fields, class... Records>
bool decode(Fields fields, const QByteArray& d, Records&... records) {
    // A short file returns false, yet the fields that fitted are already in the records. Callers
    // that must not keep a half-read file decode into a copy. Bytes after the last field are not
    // noticed.
    FieldReader f(d);
    fields(f, records...);
    return f.complete();
}

// The order of the calls is the file format: three single bytes, then two for each panel. The
// first byte belongs to w and the next two to s.
const auto windowsSettingFields = [](auto& io, auto& s, auto& w) {
    io.u8(w.firstByte);
    io.u8(s.layoutByte1);
    io.u8(s.layoutByte2);
    for (auto& p : w.panelFlags) {
        io.u8(p[0]);
        io.u8(p[1]);
    }
};

// The stored item index is read and ignored; the start-up selects its own item.
const auto timeSizeStimulsFields = [](auto& io, auto& storedItem, auto& s) {
    io.i32(storedItem);
    io.i32(s.userTimeMs);
};

// 17 bytes: one for the schedule and four for each of the four values.
const auto testLorvaneFields = [](auto& io, auto& s) {
    io.u8(s.ledTestSchedule);
    io.i32(s.lightLevel);
    io.i32(s.centralPointValue);
    io.i32(s.smallCrossValue);
    io.i32(s.largeCrossValue);
};

const auto scrInfoFields = [](auto& io, auto& s) {
    io.u8(s.displayMode);
    io.u8(s.printReaction);
};

const auto lorvaneFields = [](auto& io, auto& s) {
    // The pointers let one loop serve reading and writing, where s is const. The list needs all
    // nine fields to have the same type, and their order is the order in the file.
    for (auto* b : {&s.soundMode, &s.initialMode, &s.fixationMode, &s.fluctuationMode, &s.checkMode,
                    &s.pointsMode, &s.colourMode, &s.brightness, &s.deviceType})
        io.u8(*b);
    io.i32(s.cfgSpare);
};

const auto defineEyeFields = [](auto& io, auto& s) { io.u8(s.eyeOrder); };

// Every slot but `chosen`, which the file does not keep.
const auto menuFields = [](auto& io, auto& m) {
    // Stored field by field across all nine slots, not slot by slot, so a change to kMenuSlots or
    // kSubmenus moves nearly everything that follows and makes existing files unreadable.
    for (int i = 0; i < kMenuSlots; ++i) io.u8(m.hasSubmenus[i]);
    for (int i = 0; i < kMenuSlots; ++i) io.u8(m.submenuCount[i]);
    for (int i = 0; i < kMenuSlots; ++i) io.u8(m.severalAllowed[i]);
    for (int i = 0; i < kMenuSlots; ++i) io.text(m.name[i]);
    for (int i = 0; i < kMenuSlots; ++i) io.u8(m.inUse[i]);
    for (int i = 0; i < kMenuSlots; ++i) io.i32(m.buttonTop[i]);
    for (int i = 0; i < kMenuSlots; ++i)
        for (int k = 0; k < kSubmenus; ++k) io.text(m.submenuName[i][k]);
    // Within a slot the right eye's six references come first.
    for (int i = 0; i < kMenuSlots; ++i) {
        for (int k = 0; k < kRefLayers; ++k) io.i32(m.refsOD[i][k]);
        for (int k = 0; k < kRefLayers; ++k) io.i32(m.refsOS[i][k]);
    }
    for (int i = 0; i < kMenuSlots; ++i) io.i32(m.methodId[i]);
    for (int i = 0; i < kMenuSlots; ++i)
        for (int k = 0; k < kSubmenus; ++k) io.u8(m.submenuChosen[i][k]);
};

const auto activMeasurmentFields = [](auto& io, auto& s) {
    io.i8(s.activeMode);
    io.i32(s.choice1OD);
    io.i32(s.choice2OD);
    io.i32(s.choice1OS);
    io.i32(s.choice2OS);
    io.text(s.choiceText1);
    io.text(s.choiceText2);
};

// A menu file holds its whole layout with the values the method menu writes: flags 0 or 1, at
// most five sub-methods. Anything else is a damaged file, and its zeros or stray values must not
// reach the buttons or be written back as a good menu.
bool readMenu(const QByteArray& d, MethodMenuSlots& m) {
    // Decoding into a copy keeps m whole when the file turns out short or out of range. The copy
    // starts from m so that `chosen`, absent from the file, survives the assignment at the end.
    MethodMenuSlots t = m;
    if (!decode(menuFields, d, t)) return false;
    auto flag = [](uint8_t v) { return v <= 1; };
    for (int i = 0; i < kMenuSlots; ++i) {
        // A count of 5 passes and 6 is refused, since the submenu arrays have kSubmenus places.
        if (!flag(t.hasSubmenus[i]) || !flag(t.severalAllowed[i]) || !flag(t.inUse[i]) || t.submenuCount[i] > kSubmenus)
            return false;
        for (int k = 0; k < kSubmenus; ++k)
            if (!flag(t.submenuChosen[i][k])) return false;
    }
    m = t;
    return true;
}

// A trial run on a throwaway record, in the form restoreFromBackup takes as its check.
bool menuReadable(const QByteArray& d) {
    MethodMenuSlots m;
    return readMenu(d, m);
}

// The device test window's bars hold these ranges, and the window sends a stored value to the
// perimeter as it stands; a value outside them is a damaged file. A short file keeps the earlier
// values, which are in range.
bool readTest(const QByteArray& d, ExamState& s) {
    ExamState t = s;  // only the file's fields differ from s
    // The result is ignored on purpose, because a short file is accepted here. The schedule byte
    // is not range-checked; ledTestDueAtStart answers false for values it does not know.
    decode(testLorvaneFields, d, t);
    auto in = [](int32_t v, int32_t max) { return v >= 0 && v <= max; };
    if (!in(t.lightLevel, kMaxLightLevel) || !in(t.centralPointValue, kMaxMarkValue) ||
        !in(t.smallCrossValue, kMaxMarkValue) || !in(t.largeCrossValue, kMaxMarkValue))
        return false;
    s = t;
    return true;
}

bool testReadable(const QByteArray& d) {
    ExamState s;
    return readTest(d, s);
}

constexpr qint64 kMaxDateText = 100;

}  // namespace

// "Lorvane.cfg" becomes "Lorvane.cpy"; a name without that ending keeps its own and gains .cpy.
QString backupName(const QString& cfgName) {
    QString n = cfgName;
    if (n.endsWith(QLatin1String(".cfg"), Qt::CaseInsensitive)) n.chop(4);
    return n + QStringLiteral(".cpy");
}

// Without a folder the bare name is used, which resolves against the current directory.
QString pathOf(const QString& name, const QString& folder) {
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void setWindowsSettingDefaults(ExamState& s, WindowsSetting& w) {
    s.layoutByte1 = 0;
    s.layoutByte2 = 255;
    w = WindowsSetting{};
}

ReadResult readWindowsSetting(ExamState& s, WindowsSetting& w, const QString& folder) {
    QString err;
    auto d = load(pathOf(kWindowsSetting, folder), err);
    // No defaults are set on this path: s and w stay as the caller passed them.
    if (!d)
        return result(kWindowsSetting, ReadStatus::NotRead, err,
                      QStringLiteral("Не удалось открыть файл 'WindowsSetting.cfg'"));
    // A short file still counts as Read, and the fields it lacks keep their earlier values.
    decode(windowsSettingFields, *d, s, w);
    return result(kWindowsSetting, ReadStatus::Read);
}

ReadResult readTimeSizeStimuls(ExamState& s, const QString& folder, int32_t* storedItem) {
    QString err;
    auto d = load(pathOf(kTimeSizeStimuls, folder), err);
    if (!d) return result(kTimeSizeStimuls, ReadStatus::NotRead, err);
    // Seeded with the caller's value, so a file too short to hold the item leaves it unchanged.
    int32_t item = storedItem ? *storedItem : 0;
    struct {
        int32_t userTimeMs;
    } read{s.userTimeMs};
    decode(timeSizeStimulsFields, *d, item, read);
    // The stimulus time window stores no other time; a stray one would light a stimulus for days.
    if (read.userTimeMs < 0 || read.userTimeMs > kMaxUserTimeMs)
        return result(kTimeSizeStimuls, ReadStatus::NotRead,
                      QStringLiteral("user time out of range: %1").arg(read.userTimeMs));
    if (storedItem) *storedItem = item;
    s.userTimeMs = read.userTimeMs;
    s.userTimeActive = 0;
    s.stimulusIndex = 2;
    // A stored 300 makes the user time active with a stimulus of 300 ms; 200 or less leaves it
    // inactive with 500 ms. The index stays at 2 either way.
    if (s.userTimeMs > 200) {
        s.userTimeActive = 1;
        s.stimulusMs = s.userTimeMs;
    } else {
        s.stimulusMs = 500;  // item 2, " 0.5"
    }
    return result(kTimeSizeStimuls, ReadStatus::Read);
}

ReadResult readTestLorvane(ExamState& s, const QString& folder) {
    QString err;
    if (auto d = load(pathOf(kTestLorvane, folder), err)) {
        if (readTest(*d, s)) return result(kTestLorvane, ReadStatus::Read);
        err = QStringLiteral("damaged: a value out of range");
    }
    // Reached when the file is missing, unreadable or out of range. The backup is tried with
    // testReadable before it replaces anything, so a damaged one does not overwrite the file.
    const RestoreResult rr = restoreFromBackup(kTestLorvane, folder, testReadable);
    if (!rr.ok()) return result(kTestLorvane, ReadStatus::Failed, rr.error, recoveryFailedMessage(rr));
    // Read again from disk, so that Restored also means the rewritten file can be opened and
    // passes the check. Unlike the menu, these values take effect without a restart.
    auto d = load(pathOf(kTestLorvane, folder), err);
    if (!d || !readTest(*d, s))
        return result(kTestLorvane, ReadStatus::Failed, err,
                      QStringLiteral("Не удалось открыть файл 'TestLorvane.cfg'"));
    return result(kTestLorvane, ReadStatus::Restored);
}

ReadResult readScrInfo(ExamState& s, const QString& folder) {
    QString err;
    if (auto d = load(pathOf(kScrInfo, folder), err)) {
        decode(scrInfoFields, *d, s);
        return result(kScrInfo, ReadStatus::Read);
    }
    // Only the display mode is reset; printReaction keeps its value and goes into the new file as
    // it stands.
    s.displayMode = 0;
    const WriteResult w = writeScrInfo(s, folder);
    // The status is Defaults even if the new file could not be written; the error text then says
    // why.
    return result(kScrInfo, ReadStatus::Defaults, w.ok ? QString() : w.error);
}

// Leaves deviceType and cfgSpare alone, so when readLorvane recreates the file it stores whatever
// s held for these two.
void setLorvaneDefaults(ExamState& s) {
    s.soundMode = 0;
    s.initialMode = 1;
    s.fixationMode = 0;
    s.fluctuationMode = 0;
    s.checkMode = 0;
    s.pointsMode = 1;
    s.colourMode = 0;
    s.brightness = 25;
}

ReadResult readLorvane(ExamState& s, const QString& folder) {
    QString err;
    if (auto d = load(pathOf(kLorvane, folder), err)) {
        decode(lorvaneFields, *d, s);
        return result(kLorvane, ReadStatus::Read);
    }
    setLorvaneDefaults(s);
    const WriteResult w = writeLorvane(s, folder);
    return result(kLorvane, ReadStatus::Defaults, w.ok ? QString() : w.error);
}

ReadResult readDefineEye(ExamState& s, const QString& folder) {
    QString err;
    if (auto d = load(pathOf(kDefineEye, folder), err)) {
        decode(defineEyeFields, *d, s);
        return result(kDefineEye, ReadStatus::Read);
    }
    s.eyeOrder = 0;
    const WriteResult w = writeDefineEye(s, folder);
    return result(kDefineEye, ReadStatus::Defaults, w.ok ? QString() : w.error);
}

// Day zero of the OLE Automation date count.
QDateTime zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

ReadResult readCurrentDate(QDateTime& lastRun, const QString& folder) {
    QString err;
    // Asking for one byte more than allowed tells a text that is too long from one of exactly 100
    // bytes, without loading a large file.
    auto d = load(pathOf(kCurrentDate, folder), err, kMaxDateText + 1);
    if (!d) return result(kCurrentDate, ReadStatus::NotRead, err);
    if (d->size() > kMaxDateText) return result(kCurrentDate, ReadStatus::NotRead, QStringLiteral("longer than 100 bytes"));
    const QString text = cp1251::decode(std::string_view(d->constData(), size_t(d->size()))).trimmed();
    // A format must match the whole text, so a date without a time falls through to the last one
    // and gets midnight. That mirrors currentDateText, which leaves the time out at midnight.
    for (const char* fmt : {"d.M.yyyy H:mm:ss", "d.M.yyyy H:mm", "d.M.yyyy"}) {
        const QDateTime t = QDateTime::fromString(text, QString::fromLatin1(fmt));
        if (t.isValid()) {
            lastRun = t;
            return result(kCurrentDate, ReadStatus::Read);
        }
    }
    return result(kCurrentDate, ReadStatus::NotRead, QStringLiteral("not a date: ") + text);
}

ReadResult readMenuMeasurment(MethodMenuSlots& m, const QString& folder) {
    QString err;
    if (auto d = load(pathOf(kMenuMeasurment, folder), err)) {
        // On success m is filled; on the other paths through this function it keeps its earlier
        // content, even when the file on disk has been restored.
        if (readMenu(*d, m)) return result(kMenuMeasurment, ReadStatus::Read);
        err = QStringLiteral("damaged: shorter than its layout or values out of range");
    }
    // Only a backup that reads: the restarted program would restore a damaged one again and again.
    const RestoreResult rr = restoreFromBackup(kMenuMeasurment, folder, menuReadable);
    if (!rr.ok()) return result(kMenuMeasurment, ReadStatus::Failed, rr.error, recoveryFailedMessage(rr));
    // The restored file is read by the restarted program.
    ReadResult r = result(kMenuMeasurment, ReadStatus::Restored, err,
                          QStringLiteral("Система меню восстановлена после сбоя"));
    // readStartupFiles passes this flag on as StartupFiles::restart.
    r.restart = true;
    return r;
}

ReadResult readActivMeasurment(ExamState& s, const QString& folder) {
    QString err;
    auto d = load(pathOf(kActivMeasurment, folder), err);
    // No backup is tried for this file here; the message asks the operator to choose the default
    // measurement again.
    if (!d)
        return result(kActivMeasurment, ReadStatus::NotRead, err,
                      QStringLiteral("Необходимо заново установить тип измерения по умолчанию"));
    decode(activMeasurmentFields, *d, s);
    return result(kActivMeasurment, ReadStatus::Read);
}

int readNumberComPort(const QString& folder) {
    // A missing or unreadable file, or a number that does not convert, counts as no port.
    QFile f(pathOf(kNumberComPort, folder));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray data = f.readAll();
    // The search runs on raw bytes, so the word is put into the file's own code page first.
    const std::string full = cp1251::encode(QStringLiteral("пол"));
    // Stays -1 until a matching line gives a number. With several such lines the last one counts,
    // but a number that does not convert ends the search with -1 at once.
    int result = -1;
    std::string line;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        // A line is examined when its CR is met; until then its bytes are collected.
        if (c != '\r') {
            line.push_back(c);
            continue;
        }
        ++i;  // the LF after CR, taken as read
        if (line.find(full) != std::string::npos) {
            const size_t eq = line.find('=');
            // Without an equals sign the rest is empty and is refused below as not a number.
            std::string rest = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            size_t b = 0, e = rest.size();
            while (b < e && uint8_t(rest[b]) <= ' ') ++b;
            while (e > b && uint8_t(rest[e - 1]) <= ' ') --e;
            rest = rest.substr(b, e - b);
            bool ok = !rest.empty();
            size_t k = (ok && (rest[0] == '+' || rest[0] == '-')) ? 1 : 0;
            // A sign with no digit after it is not a number.
            if (k == rest.size()) ok = false;
            const bool negative = ok && rest[0] == '-';
            // Negative numbers reach one further: "-2147483648" converts, "2147483648" does not.
            // The limit is tested after each digit, so v cannot overflow however long the text is.
            const long long limit = negative ? 2147483648LL : 2147483647LL;  // a 32-bit integer
            long long v = 0;
            for (; ok && k < rest.size(); ++k) {
                if (rest[k] < '0' || rest[k] > '9') ok = false;
                else if ((v = v * 10 + (rest[k] - '0')) > limit) ok = false;
            }
            if (!ok) return -1;
            result = int(negative ? -v : v);
        }
        line.clear();
    }
    return result;
}

// Runs all eight readers even if an early one fails; the results keep this order.
StartupFiles readStartupFiles(ExamState& s, MethodMenuSlots& m, const QString& folder) {
    StartupFiles out;
    out.results.push_back(readWindowsSetting(s, out.windows, folder));
    out.results.push_back(readTimeSizeStimuls(s, folder, &out.storedStimulusItem));
    out.results.push_back(readTestLorvane(s, folder));
    out.results.push_back(readScrInfo(s, folder));
    out.results.push_back(readLorvane(s, folder));
    // Looks at the last result, so it must directly follow readLorvane; the restart line below
    // depends on readMenuMeasurment in the same way.
    out.optionsLoaded = out.results.back().valuesLoaded();
    out.results.push_back(readDefineEye(s, folder));
    out.results.push_back(readCurrentDate(out.lastRun, folder));
    out.results.push_back(readMenuMeasurment(m, folder));
    out.restart = out.results.back().restart;
    return out;
}

QString WriteResult::message() const {
    if (ok) return {};
    QString t = QStringLiteral("Не удалось записать файл '%1'").arg(file);
    if (!error.isEmpty()) t += QStringLiteral(": ") + error;
    return t;
}

WriteResult writeWindowsSetting(const ExamState& s, const WindowsSetting& w, const QString& folder) {
    return write(kWindowsSetting, encode(windowsSettingFields, s, w), folder);
}

// The item comes from the caller, and s supplies the user time alone.
WriteResult writeTimeSizeStimuls(int32_t stimulusItem, const ExamState& s, const QString& folder) {
    return write(kTimeSizeStimuls, encode(timeSizeStimulsFields, stimulusItem, s), folder);
}

WriteResult writeTestLorvane(const ExamState& s, const QString& folder) {
    return write(kTestLorvane, encode(testLorvaneFields, s), folder);
}

WriteResult writeScrInfo(const ExamState& s, const QString& folder) {
    return write(kScrInfo, encode(scrInfoFields, s), folder);
}

WriteResult writeLorvane(const ExamState& s, const QString& folder) {
    return write(kLorvane, encode(lorvaneFields, s), folder);
}

WriteResult writeDefineEye(const ExamState& s, const QString& folder) {
    return write(kDefineEye, encode(defineEyeFields, s), folder);
}

// The run's choice in `chosen` is not written, while submenuChosen is.
WriteResult writeMenuMeasurment(const MethodMenuSlots& m, const QString& folder) {
    return write(kMenuMeasurment, encode(menuFields, m), folder);
}

WriteResult writeActivMeasurment(const ExamState& s, const QString& folder) {
    return write(kActivMeasurment, encode(activMeasurmentFields, s), folder);
}

QByteArray currentDateText(const QDateTime& when) {
    // The date alone at midnight, as the system's own date-and-time text has it.
    const QString fmt = when.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy H:mm:ss");
    // The formats yield digits and punctuation, such as "05.03.2024 9:07:03", which is far below
    // the 100 bytes readCurrentDate accepts.
    return when.toString(fmt).toLatin1();
}

WriteResult writeCurrentDate(const QDateTime& when, const QString& folder) {
    return write(kCurrentDate, currentDateText(when), folder);
}

bool sameCalendarDate(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

// Schedule 0 is due at every start, 1 when the last run was on another calendar date, and 2 on
// Tuesdays. Schedule 2 ignores the last run, so a second start on the same Tuesday is due again.
bool ledTestDueAtStart(uint8_t schedule, const QDateTime& lastRun, const QDateTime& now) {
    switch (schedule) {
    case 0: return true;
    case 1: return !sameCalendarDate(lastRun, now);
    case 2: return now.date().dayOfWeek() == Qt::Tuesday;
    default: return false;
    }
}

// Copies the backup over the file after a series of checks; the file itself is not touched before
// the save at the end. A null `usable` skips the content check.
RestoreResult restoreFromBackup(const QString& cfgName, const QString& folder, bool (*usable)(const QByteArray&)) {
    RestoreResult r;
    r.file = cfgName;
    const QString cpy = pathOf(backupName(cfgName), folder);
    // Asked separately so that a missing backup and an unreadable one get different messages.
    if (!QFile::exists(cpy)) {
        r.status = RestoreStatus::NoBackup;
        r.error = QStringLiteral("no file ") + backupName(cfgName);
        return r;
    }
    auto bytes = load(cpy, r.error);
    if (!bytes) {
        r.status = RestoreStatus::BackupUnreadable;
        return r;
    }
    if (usable && !usable(*bytes)) {
        r.status = RestoreStatus::BackupDamaged;
        r.error = backupName(cfgName) + QStringLiteral(" damaged");
        return r;
    }
    // The perimeter cannot be reached without the port file.
    if (bytes->isEmpty() && cfgName.compare(QLatin1String(kNumberComPort), Qt::CaseInsensitive) == 0) {
        r.status = RestoreStatus::EmptyBackupKept;
        return r;
    }
    // In place where the folder takes no new file (an operator of a shared installation).
    if (!save(pathOf(cfgName, folder), *bytes, r.error, true)) r.status = RestoreStatus::WriteFailed;
    return r;
}

// True for an empty list as well.
bool RestoreReport::allRestored() const {
    for (const auto& f : files)
        if (!f.ok()) return false;
    return true;
}

QString RestoreReport::message() const {
    QStringList lines;
    for (const auto& f : files)
        if (!f.ok()) lines << QStringLiteral("Не восстановлен файл '%1': %2").arg(f.file, restoreProblem(f));
    // Added whether or not files failed, because restored values on disk are not loaded into the
    // running program here.
    lines << QStringLiteral("Загрузите заново программу");
    return lines.join(QLatin1Char('\n'));
}

RestoreReport restoreAll(const QString& folder) {
    RestoreReport rep;
    // No content check is passed, so a backup is copied as it is. One failure does not stop the
    // rest; it is kept in the report.
    for (const char* name : kAllFiles) rep.files.push_back(restoreFromBackup(QString::fromLatin1(name), folder));
    return rep;
}

}  // namespace lv::cfg
