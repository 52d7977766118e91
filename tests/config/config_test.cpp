// Configuration files: layouts byte for byte, defaults and recovery at start-up, short files,
// long texts, the restore from the backups and the shipped working folder.
#include "common/Cp1251.h"
#include "config/ConfigFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

using namespace lv::cfg;

namespace {

// Spaces and joined string literals do not matter to the result, so a literal may be split
// anywhere, even inside a four-byte value.
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// In this code page a Russian letter takes one byte, so a text's letter count is also its byte
// count in the files. The size is passed explicitly, so the copy does not depend on a terminating
// zero.
QByteArray cp(const QString& s) {
    const std::string b = cp1251::encode(s);
    return QByteArray(b.data(), qsizetype(b.size()));
}

// Gives a test its own temporary folder, which is deleted with its contents when the fixture goes
// away. Files written by one test are therefore not seen by another.
class Folder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString dir() const { return tmp.path(); }
    QString path(const QString& name) const { return QDir(dir()).filePath(name); }
    // Replaces the whole file, so a shorter content leaves no tail of the former one. The file is
    // closed when the helper returns, which makes the bytes visible to the reader called next. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    void put(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The marker text keeps an absent file apart from an empty one, which several tests must tell
    // apart.
    QByteArray get(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
};

// The set-up's values before any file is read.
lv::ExamState startState() {
    lv::ExamState s;
    s.printReaction = 1;
    s.currentMethodId = -1;
    s.activeMode = -1;
    // -1 stands for no choice here. Zero would not do, because the files also store 0 and positive
    // numbers as real values.
    s.choice1OD = s.choice2OD = s.choice1OS = s.choice2OS = -1;
    return s;
}

// Fills the nine slots with values that differ by slot and by layer, so that a reader which swaps
// two slots, two eyes or two layers is caught by expectSameMenu. The values stay within what
// readMenuMeasurment accepts: flags of 0 or 1 and at most five sub-methods.
lv::MethodMenuSlots sampleMenu() {
    lv::MethodMenuSlots m;
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        m.chosen[i] = 1;  // not stored
        m.hasSubmenus[i] = uint8_t(i % 2);
        // Runs 0, 1, 2, 3, 4, 5 and then 0, 1, 2, so both an empty list and a full list of five
        // occur.
        m.submenuCount[i] = uint8_t(i % 6);
        m.severalAllowed[i] = uint8_t(i == 3);
        m.name[i] = QStringLiteral("Метод %1").arg(i);
        m.inUse[i] = uint8_t(i < 7);
        m.buttonTop[i] = 100 + 30 * i;
        for (int k = 0; k < lv::kSubmenus; ++k) {
            m.submenuName[i][k] = k < i % 6 ? QStringLiteral("Подменю %1.%2").arg(i).arg(k) : QString();
            m.submenuChosen[i][k] = uint8_t(k == 2);
        }
        m.methodId[i] = 1000 + i;
        for (int k = 0; k < lv::kRefLayers; ++k) {
            // Slot 0 gets 0, 1, 2, 3, 4 and -1 for the right eye. The left eye gets -2, -3 and so
            // on, always below -1, so no left-eye value can be taken for a right-eye one.
            m.refsOD[i][k] = k == 5 ? -1 : 10 * i + k;
            m.refsOS[i][k] = -(100 * i + k) - 2;
        }
    }
    return m;
}

// Compares the stored fields one by one. The chosen flags are left out on purpose: they are not in
// the file, so a menu read back may differ from the written one there.
void expectSameMenu(const lv::MethodMenuSlots& a, const lv::MethodMenuSlots& b) {
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        EXPECT_EQ(a.hasSubmenus[i], b.hasSubmenus[i]);
        EXPECT_EQ(a.submenuCount[i], b.submenuCount[i]);
        EXPECT_EQ(a.severalAllowed[i], b.severalAllowed[i]);
        EXPECT_EQ(a.name[i], b.name[i]);
        EXPECT_EQ(a.inUse[i], b.inUse[i]);
        EXPECT_EQ(a.buttonTop[i], b.buttonTop[i]);
        EXPECT_EQ(a.methodId[i], b.methodId[i]);
        for (int k = 0; k < lv::kSubmenus; ++k) {
            EXPECT_EQ(a.submenuName[i][k], b.submenuName[i][k]);
            EXPECT_EQ(a.submenuChosen[i][k], b.submenuChosen[i][k]);
        }
        for (int k = 0; k < lv::kRefLayers; ++k) {
            EXPECT_EQ(a.refsOD[i][k], b.refsOD[i][k]) << i << "/" << k;
            EXPECT_EQ(a.refsOS[i][k], b.refsOS[i][k]) << i << "/" << k;
        }
    }
}

}  // namespace

// Each fixed-layout file: given bytes read into the records and written back give the same bytes.
TEST_F(Folder, EveryFileRoundTripsByteForByte) {
    // One byte for the mode, then four little-endian numbers, 12, -2, 13 and 256, make 17 bytes. A
    // length byte of 22 and its 22 letters follow, then a zero length for the empty second text:
    // 17 + 1 + 22 + 1 = 41.
    const QByteArray activ = hex("01") + hex("0c000000") + hex("feffffff") + hex("0d000000") + hex("00010000") +
                             QByteArray(1, char(22)) + cp(QStringLiteral("Глаукома - Центр 30° ё")) +
                             QByteArray(1, char(0));
    ASSERT_EQ(activ.size(), 17 + 1 + 22 + 1);
    struct Case {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {kWindowsSetting, hex("0207fe0102030405060708090a0b0c0d0e")},
        {kTimeSizeStimuls, hex("04000000dc050000")},
        {kTestLorvane, hex("02780000009411000058"
                           "1b000010270000")},
        {kScrInfo, hex("0100")},
        {kLorvane, hex("01000101010001190078563412")},
        {kDefineEye, hex("ff")},
        {kActivMeasurment, activ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        put(c.file, c.bytes);
        // A fresh record for each file, so what is written back can come only from the bytes just
        // read or from the starting values, not from the file before.
        lv::ExamState s = startState();
        WindowsSetting w;
        // An unlikely starting value, so that the 4 checked below must have come from the file.
        int32_t item = -7;
        const QString f = QString::fromLatin1(c.file);
        WriteResult wr;
        // The readers and writers take different arguments, hence the choice by name. Each branch
        // reads the file and then writes it over itself from the record, so a field that is lost
        // or misplaced shows as a changed byte.
        if (f == kWindowsSetting) {
            EXPECT_EQ(readWindowsSetting(s, w, dir()).status, ReadStatus::Read);
            wr = writeWindowsSetting(s, w, dir());
        } else if (f == kTimeSizeStimuls) {
            EXPECT_EQ(readTimeSizeStimuls(s, dir(), &item).status, ReadStatus::Read);
            EXPECT_EQ(item, 4);
            // The writer needs the item handed back to it as the file's first number; the record
            // alone is not passed in its place.
            wr = writeTimeSizeStimuls(item, s, dir());
        } else if (f == kTestLorvane) {
            EXPECT_EQ(readTestLorvane(s, dir()).status, ReadStatus::Read);
            wr = writeTestLorvane(s, dir());
        } else if (f == kScrInfo) {
            EXPECT_EQ(readScrInfo(s, dir()).status, ReadStatus::Read);
            wr = writeScrInfo(s, dir());
        } else if (f == kLorvane) {
            EXPECT_EQ(readLorvane(s, dir()).status, ReadStatus::Read);
            wr = writeLorvane(s, dir());
        } else if (f == kDefineEye) {
            EXPECT_EQ(readDefineEye(s, dir()).status, ReadStatus::Read);
            wr = writeDefineEye(s, dir());
        } else {
            EXPECT_EQ(readActivMeasurment(s, dir()).status, ReadStatus::Read);
            EXPECT_EQ(s.activeMode, 1);
            EXPECT_EQ(s.choice2OD, -2);
            EXPECT_EQ(s.choiceText1, QStringLiteral("Глаукома - Центр 30° ё"));
            wr = writeActivMeasurment(s, dir());
        }
        EXPECT_TRUE(wr.ok) << qPrintable(wr.error);
        // Compared as hex text, so that a failure prints readable bytes.
        EXPECT_EQ(get(c.file).toHex(), c.bytes.toHex());
    }
}

TEST_F(Folder, FieldsLandInTheirRecordFields) {
    // The pieces follow the fields: one byte for the schedule, then four-byte numbers with the low
    // byte first. 94 11 00 00 is 0x1194, which is 4500.
    put(kTestLorvane, hex("02" "78000000" "94110000" "581b0000" "10270000"));
    put(kLorvane, hex("01000101010001190078563412"));
    lv::ExamState s = startState();
    readTestLorvane(s, dir());
    readLorvane(s, dir());
    EXPECT_EQ(s.ledTestSchedule, 2);
    EXPECT_EQ(s.lightLevel, 120);
    EXPECT_EQ(s.centralPointValue, 4500);
    EXPECT_EQ(s.smallCrossValue, 7000);
    EXPECT_EQ(s.largeCrossValue, 10000);
    // Listed in the order of the bytes in the file, so the index printed on a failure is also the
    // offset of the wrong byte. The eighth byte, 0x19, is the brightness 25.
    const uint8_t modes[] = {s.soundMode, s.initialMode, s.fixationMode, s.fluctuationMode,
                             s.checkMode, s.pointsMode, s.colourMode, s.brightness, s.deviceType};
    const uint8_t want[] = {1, 0, 1, 1, 1, 0, 1, 25, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(modes[i], want[i]) << i;
    // The last four bytes, 78 56 34 12, read low byte first. A reader that took them in the order
    // written would give 0x78563412.
    EXPECT_EQ(s.cfgSpare, 0x12345678);

    put(kActivMeasurment, hex("ffffffffffffffffffffffffffffffffff0000"));
    // The fields are set to other values first, so the -1 and the empty text below must come from
    // the file and not from startState.
    s.activeMode = 0;
    s.choice1OS = 5;
    s.choiceText1 = QStringLiteral("прежний");
    readActivMeasurment(s, dir());
    EXPECT_EQ(s.activeMode, -1) << "the first byte is signed";
    EXPECT_EQ(s.choice1OS, -1);
    EXPECT_TRUE(s.choiceText1.isEmpty());
}

TEST_F(Folder, MenuFileLayoutAndRoundTrip) {
    const lv::MethodMenuSlots empty;
    ASSERT_TRUE(writeMenuMeasurment(empty, dir()).ok);
    // The size of a menu without texts. A slot takes 15 single bytes (four flags and counts, the
    // name's length, five sub-method name lengths and five sub-method flags) and 14 four-byte
    // numbers (button position, method and twelve references). That is 15 + 56 = 71 bytes, and 9 x
    // 71 = 639.
    EXPECT_EQ(get(kMenuMeasurment), QByteArray(639, '\0'));

    const lv::MethodMenuSlots m = sampleMenu();
    ASSERT_TRUE(writeMenuMeasurment(m, dir()).ok);
    const QByteArray bytes = get(kMenuMeasurment);
    // Texts add their encoded bytes to the fixed 639, because their length bytes are already
    // counted there.
    int texts = 0;
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        texts += int(cp(m.name[i]).size());
        for (int k = 0; k < lv::kSubmenus; ++k) texts += int(cp(m.submenuName[i][k]).size());
    }
    EXPECT_EQ(bytes.size(), 639 + texts);
    // In the reference block slot 0's six right-eye references come before its left-eye ones.
    const QByteArray od0 = hex("00000000" "01000000" "02000000" "03000000" "04000000" "ffffffff");
    const QByteArray os0 = hex("feffffff" "fdffffff");
    const qsizetype at = bytes.indexOf(od0);
    ASSERT_GE(at, 0);
    // Six four-byte references fill 24 bytes, so the left eye's first two, -2 and -3, must start
    // exactly there.
    EXPECT_EQ(bytes.mid(at + 24, 8), os0);

    lv::MethodMenuSlots back;
    // Set before the read, to show that reading leaves the chosen flags as they were and does not
    // clear them.
    back.chosen[4] = 1;
    EXPECT_EQ(readMenuMeasurment(back, dir()).status, ReadStatus::Read);
    expectSameMenu(back, m);
    for (int i = 0; i < lv::kMenuSlots; ++i) EXPECT_EQ(back.chosen[i], i == 4 ? 1 : 0) << "chosen is not in the file";
    ASSERT_TRUE(writeMenuMeasurment(back, dir()).ok);
    EXPECT_EQ(get(kMenuMeasurment), bytes);
}

// What the set-up finds after each file is missing: the defaults, the files created, the messages.
TEST_F(Folder, MissingFilesAtStartUp) {
    lv::ExamState s = startState();
    s.deviceType = 0;
    WindowsSetting w;
    // The defaults must be in place before the read: a missing WindowsSetting.cfg changes nothing
    // in the record, and the values checked below are the ones set here.
    setWindowsSettingDefaults(s, w);

    auto r = readWindowsSetting(s, w, dir());
    EXPECT_EQ(r.status, ReadStatus::NotRead);
    EXPECT_EQ(r.message, QStringLiteral("Не удалось открыть файл 'WindowsSetting.cfg'"));
    EXPECT_EQ(s.layoutByte1, 0);
    EXPECT_EQ(s.layoutByte2, 255);
    EXPECT_FALSE(exists(kWindowsSetting));

    r = readTimeSizeStimuls(s, dir());
    // Unlike the window settings, a missing stimulus file is passed over without a message. The
    // stimulus time stays at 0 and no file is created.
    EXPECT_EQ(r.status, ReadStatus::NotRead);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(s.stimulusMs, 0);
    EXPECT_FALSE(exists(kTimeSizeStimuls));

    r = readScrInfo(s, dir());
    EXPECT_EQ(r.status, ReadStatus::Defaults);
    // This reader creates its file: display mode 0, then the reaction printout switched on.
    EXPECT_EQ(get(kScrInfo), hex("0001"));

    r = readLorvane(s, dir());
    EXPECT_EQ(r.status, ReadStatus::Defaults);
    // Defaults count as loaded values although no file was there, because the record now holds a
    // complete set of options.
    EXPECT_TRUE(r.valuesLoaded());
    EXPECT_EQ(get(kLorvane), hex("00010000000100190000000000"));

    // Set to the other order first, so the 0 found afterwards shows that the default was really
    // put into the record.
    s.eyeOrder = 1;
    r = readDefineEye(s, dir());
    EXPECT_EQ(r.status, ReadStatus::Defaults);
    EXPECT_EQ(s.eyeOrder, 0);
    EXPECT_EQ(get(kDefineEye), hex("00"));

    r = readActivMeasurment(s, dir());
    EXPECT_EQ(r.status, ReadStatus::NotRead);
    // The message asks for the default measurement type to be set again. No default is made up and
    // no file is created, so the record keeps the -1 it started with.
    EXPECT_EQ(r.message, QStringLiteral("Необходимо заново установить тип измерения по умолчанию"));
    EXPECT_EQ(s.activeMode, -1);
    EXPECT_FALSE(exists(kActivMeasurment));
}

TEST_F(Folder, StimulusTimeFromTheFile) {
    // Columns: the stored time, whether it becomes active, and the time used. 200 and 0 are kept
    // out of use and 500 ms applies instead; 350 is taken, and so is 1500, the largest time
    // accepted.
    struct { int32_t userMs; uint8_t active; int32_t ms; } cases[] = {{200, 0, 500}, {350, 1, 350}, {0, 0, 500}, {1500, 1, 1500}};
    for (auto c : cases) {
        QByteArray b = hex("03000000");
        // Appends the number low byte first. The cast to unsigned comes before the shift, so
        // negative times in the next test are split into their two's complement bytes.
        for (int i = 0; i < 4; ++i) b.append(char(uint8_t(uint32_t(c.userMs) >> (8 * i))));
        put(kTimeSizeStimuls, b);
        lv::ExamState s = startState();
        s.stimulusIndex = 4;
        int32_t item = 0;
        EXPECT_EQ(readTimeSizeStimuls(s, dir(), &item).status, ReadStatus::Read);
        EXPECT_EQ(item, 3);
        // The file holds the item counted from one and the record an index counted from zero, so
        // item 3 becomes index 2. The 4 set above shows that the index was changed.
        EXPECT_EQ(s.stimulusIndex, 2);
        EXPECT_EQ(s.userTimeActive, c.active) << c.userMs;
        EXPECT_EQ(s.stimulusMs, c.ms) << c.userMs;
    }
}

// A stored time the stimulus time window cannot set is a failed read: none of the stimulus
// settings is made, without a message, and the file stays for the window to rewrite.
TEST_F(Folder, AStimulusTimeOutOfTheWindowsRangeIsNotTaken) {
    // 1501 is the first time past the accepted 1500. The others cover a negative number, a very
    // large one and the smallest 32-bit number.
    for (int32_t userMs : {1501, -1, 714000000, INT32_MIN}) {
        SCOPED_TRACE(userMs);
        QByteArray b = hex("03000000");
        for (int i = 0; i < 4; ++i) b.append(char(uint8_t(uint32_t(userMs) >> (8 * i))));
        put(kTimeSizeStimuls, b);
        lv::ExamState s = startState();
        s.stimulusIndex = 4;
        int32_t item = -7;
        const ReadResult r = readTimeSizeStimuls(s, dir(), &item);
        EXPECT_EQ(r.status, ReadStatus::NotRead);
        EXPECT_TRUE(r.message.isEmpty());
        // The caller's item must survive a refused file too. The checks below it show that nothing
        // is taken in part, even though the item in front of the bad time is a good one.
        EXPECT_EQ(item, -7);
        EXPECT_EQ(s.userTimeMs, 0);
        EXPECT_EQ(s.userTimeActive, 0);
        EXPECT_EQ(s.stimulusIndex, 4);
        EXPECT_EQ(s.stimulusMs, 0);
        EXPECT_EQ(get(kTimeSizeStimuls), b);
    }
}

// The two files recovered from their backups, with and without a backup.
TEST_F(Folder, RecoveryFromTheBackups) {
    // Schedule 3, light level 40, central point 5000, small cross 6000 and large cross 600, all
    // within the accepted ranges.
    const QByteArray test = hex("03" "28000000" "88130000" "70170000" "58020000");
    put("TestLorvane.cpy", test);
    lv::ExamState s = startState();
    auto r = readTestLorvane(s, dir());
    // No TestLorvane.cfg exists at this point. The reader copies the backup into place and reads
    // it in the same call, so both the file and the record hold the backup's values afterwards,
    // without a message.
    EXPECT_EQ(r.status, ReadStatus::Restored);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(get(kTestLorvane), test);
    EXPECT_EQ(s.ledTestSchedule, 3);
    EXPECT_EQ(s.largeCrossValue, 600);

    const lv::MethodMenuSlots m = sampleMenu();
    ASSERT_TRUE(writeMenuMeasurment(m, dir()).ok);
    // Renaming leaves a backup and no menu file, which is the state to recover from.
    ASSERT_TRUE(QFile::rename(path(kMenuMeasurment), path("MenuMeasurment.cpy")));
    lv::MethodMenuSlots menu;
    r = readMenuMeasurment(menu, dir());
    EXPECT_EQ(r.status, ReadStatus::Restored);
    // The menu differs from the device test file here: it is put back on disk, but the program has
    // to be started again to use it, so the slots in memory stay empty.
    EXPECT_TRUE(r.restart);
    EXPECT_EQ(r.message, QStringLiteral("Система меню восстановлена после сбоя"));
    EXPECT_EQ(get(kMenuMeasurment), get("MenuMeasurment.cpy"));
    EXPECT_TRUE(menu.name[0].isEmpty()) << "the restarted program reads the restored file";

    // No backup: nothing created, nothing changed, the file named.
    QTemporaryDir other;
    lv::ExamState t = startState();
    // A mark in the record, to show that a failed recovery leaves the values in memory alone.
    t.lightLevel = 77;
    r = readTestLorvane(t, other.path());
    EXPECT_EQ(r.status, ReadStatus::Failed);
    EXPECT_FALSE(r.valuesLoaded());
    EXPECT_TRUE(r.message.contains(QStringLiteral("TestLorvane.cfg")));
    EXPECT_TRUE(r.message.contains(QStringLiteral("TestLorvane.cpy")));
    EXPECT_EQ(t.lightLevel, 77);
    EXPECT_FALSE(QFile::exists(QDir(other.path()).filePath(kTestLorvane)));
    r = readMenuMeasurment(menu, other.path());
    EXPECT_EQ(r.status, ReadStatus::Failed);
    // No restart may be asked for when nothing was restored, as the next start would meet the same
    // state.
    EXPECT_FALSE(r.restart);
    EXPECT_TRUE(r.message.contains(QStringLiteral("MenuMeasurment.cfg")));
    EXPECT_FALSE(QFile::exists(QDir(other.path()).filePath(kMenuMeasurment)));
}

// A device test file with a value the device test window cannot hold is a failed read: put back
// from its backup and read again. The bounds themselves read, and the schedule is not judged.
TEST_F(Folder, ATestFileWithAValueOutOfItsRangeIsTakenFromItsBackup) {
    const QByteArray backup = hex("03" "28000000" "88130000" "70170000" "58020000");
    put("TestLorvane.cpy", backup);
    QByteArray noise(17, '\0');
    uint32_t x = 777;
    // A fixed generator in unsigned arithmetic, where overflow wraps in a defined way, so the
    // noise is the same on each run and a failure can be repeated.
    for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
    const struct {
        const char* what;
        QByteArray bytes;
        ReadStatus status;
    } cases[] = {
        {"light level 501", hex("00" "f5010000" "00000000" "00000000" "00000000"), ReadStatus::Restored},
        {"light level -1", hex("00" "ffffffff" "00000000" "00000000" "00000000"), ReadStatus::Restored},
        {"central point 10001", hex("00" "00000000" "11270000" "00000000" "00000000"), ReadStatus::Restored},
        {"small cross 714000000", hex("00" "00000000" "00000000" "80c68e2a" "00000000"), ReadStatus::Restored},
        {"large cross -2147483648", hex("00" "00000000" "00000000" "00000000" "00000080"), ReadStatus::Restored},
        {"random bytes", noise, ReadStatus::Restored},
        {"the bounds, schedule 255", hex("ff" "f4010000" "10270000" "00000000" "10270000"), ReadStatus::Read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because the case before may have left the file replaced by
        // the backup.
        put(kTestLorvane, c.bytes);
        lv::ExamState s = startState();
        const ReadResult r = readTestLorvane(s, dir());
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.message.isEmpty());
        if (c.status == ReadStatus::Restored) {
            EXPECT_EQ(get(kTestLorvane), backup);
            EXPECT_EQ(s.ledTestSchedule, 3);
            // 40, 6000 and 600 are the backup's numbers. Finding them in the record shows that the
            // file was read again after the copy, with no value left from the refused one.
            EXPECT_EQ(s.lightLevel, 40);
            EXPECT_EQ(s.smallCrossValue, 6000);
            EXPECT_EQ(s.largeCrossValue, 600);
        } else {
            EXPECT_EQ(get(kTestLorvane), c.bytes);
            // A schedule of 255 passes unchanged, while 500 for the light level and 10000 for the
            // crosses are the largest numbers that pass.
            EXPECT_EQ(s.ledTestSchedule, 255);
            EXPECT_EQ(s.lightLevel, 500);
            EXPECT_EQ(s.largeCrossValue, 10000);
        }
    }

    // A backup out of range is not copied, and nothing of either file is taken.
    put("TestLorvane.cpy", hex("03" "28000000" "88130000" "80c68e2a" "58020000"));
    // Five bytes: the schedule and a light level of 501, one over the limit. With the backup out
    // of range as well, neither file can supply the values.
    const QByteArray damaged = hex("00" "f5010000");
    put(kTestLorvane, damaged);
    lv::ExamState s = startState();
    s.lightLevel = 77;
    const ReadResult r = readTestLorvane(s, dir());
    EXPECT_EQ(r.status, ReadStatus::Failed);
    EXPECT_EQ(r.message, QStringLiteral("Не удалось восстановить файл 'TestLorvane.cfg': "
                                        "резервная копия 'TestLorvane.cpy' повреждена"));
    EXPECT_EQ(s.lightLevel, 77);
    EXPECT_EQ(s.smallCrossValue, 0);
    // The refused file stays on disk as it was; overwriting it with a backup that is out of range
    // too would gain nothing.
    EXPECT_EQ(get(kTestLorvane), damaged);
}

// A file shorter than its layout: the fields past its end keep their values, partial fields too.
TEST_F(Folder, ShortFilesKeepTheLaterFields) {
    lv::ExamState s = startState();
    s.lightLevel = 11;
    s.centralPointValue = 22;
    s.smallCrossValue = 33;
    s.largeCrossValue = 44;
    put(kTestLorvane, hex("02" "28000000" "8813"));  // schedule, light level, half a field
    EXPECT_EQ(readTestLorvane(s, dir()).status, ReadStatus::Read);
    EXPECT_EQ(s.ledTestSchedule, 2);
    EXPECT_EQ(s.lightLevel, 40);
    // Two of this field's four bytes were in the file. The field keeps 22 as a whole and is not
    // made up from half a number.
    EXPECT_EQ(s.centralPointValue, 22);
    EXPECT_EQ(s.largeCrossValue, 44);

    put(kScrInfo, hex("01"));
    EXPECT_EQ(readScrInfo(s, dir()).status, ReadStatus::Read);
    EXPECT_EQ(s.displayMode, 1);
    // The file ends after the display mode, so the reaction printout keeps the 1 from startState.
    EXPECT_EQ(s.printReaction, 1);
    EXPECT_EQ(get(kScrInfo), hex("01")) << "a short file is not rebuilt";

    s.choiceText1 = QStringLiteral("прежний");
    s.choiceText2 = QStringLiteral("второй");
    // The length byte announces ten letters but three follow. The four numbers before it are
    // complete and are taken; neither this text nor the one after it is.
    put(kActivMeasurment, hex("00" "05000000" "06000000" "07000000" "08000000" "0a") + cp(QStringLiteral("Мак")));
    EXPECT_EQ(readActivMeasurment(s, dir()).status, ReadStatus::Read);
    EXPECT_EQ(s.activeMode, 0);
    EXPECT_EQ(s.choice2OS, 8);
    EXPECT_EQ(s.choiceText1, QStringLiteral("прежний")) << "a text cut by the end is not taken";
    EXPECT_EQ(s.choiceText2, QStringLiteral("второй"));

    put(kLorvane, QByteArray());
    s.soundMode = 1;
    // An empty file is still a file that was read. It supplies no field, and it does not lead to
    // the defaults as a missing one does.
    EXPECT_EQ(readLorvane(s, dir()).status, ReadStatus::Read);
    EXPECT_EQ(s.soundMode, 1);
}

// A menu file cut short, or holding values the method menu never writes, is a failed read: it is
// restored from its backup for the restart and the slots stay as they were. Bytes after the
// layout are ignored.
TEST_F(Folder, ADamagedMenuFileIsRestoredFromItsBackup) {
    const lv::MethodMenuSlots good = sampleMenu();
    ASSERT_TRUE(writeMenuMeasurment(good, dir()).ok);
    const QByteArray whole = get(kMenuMeasurment);
    // The backup has to be stored before the table below is built, because building it overwrites
    // the menu file several times.
    put("MenuMeasurment.cpy", whole);
    // Makes a file with one bad value by changing a copy of the good menu and storing it with the
    // normal writer, which does not check the values. The rest of the layout stays right, so only
    // the changed field can be the reason for the refusal.
    auto written = [&](void (*damage)(lv::MethodMenuSlots&)) {
        lv::MethodMenuSlots m = good;
        damage(m);
        EXPECT_TRUE(writeMenuMeasurment(m, dir()).ok);
        return get(kMenuMeasurment);
    };
    QByteArray noise(2000, '\0');
    uint32_t x = 12345;
    for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"cut to 300 bytes", whole.left(300)},
        {"one byte short", whole.chopped(1)},
        {"a name running past the end", whole.left(40)},
        {"empty", QByteArray()},
        {"random bytes", noise},
        {"a sub-method flag of 2", written([](lv::MethodMenuSlots& m) { m.hasSubmenus[4] = 2; })},
        {"six sub-methods", written([](lv::MethodMenuSlots& m) { m.submenuCount[8] = 6; })},
        {"a choice flag of 2", written([](lv::MethodMenuSlots& m) { m.severalAllowed[0] = 2; })},
        {"an in-use flag of 255", written([](lv::MethodMenuSlots& m) { m.inUse[3] = 255; })},
        {"a chosen sub-method of 2", written([](lv::MethodMenuSlots& m) { m.submenuChosen[8][4] = 2; })},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        put(kMenuMeasurment, c.bytes);
        lv::MethodMenuSlots m;
        // Two marks, in the first and the last slot, so that a reader filling the slots before it
        // has checked the whole file would be caught.
        m.name[0] = QStringLiteral("старое");
        m.methodId[8] = 5;
        const ReadResult r = readMenuMeasurment(m, dir());
        EXPECT_EQ(r.status, ReadStatus::Restored);
        EXPECT_TRUE(r.restart);
        EXPECT_EQ(r.message, QStringLiteral("Система меню восстановлена после сбоя"));
        // The damaged file has been replaced by the backup byte for byte, although the slots in
        // memory are still the old ones until the restart.
        EXPECT_EQ(get(kMenuMeasurment), whole);
        EXPECT_EQ(m.name[0], QStringLiteral("старое")) << "nothing of the damaged file is taken";
        EXPECT_EQ(m.methodId[8], 5);
        EXPECT_EQ(m.hasSubmenus[0], 0);
    }

    put(kMenuMeasurment, whole + "tail");
    lv::MethodMenuSlots m;
    EXPECT_EQ(readMenuMeasurment(m, dir()).status, ReadStatus::Read);
    expectSameMenu(m, good);

    // A damaged backup is not copied: the restarted program would restore it again and again.
    for (bool cfgThere : {true, false}) {
        SCOPED_TRACE(cfgThere);
        put("MenuMeasurment.cpy", whole.left(300));
        QFile::remove(path(kMenuMeasurment));
        if (cfgThere) put(kMenuMeasurment, whole.left(200));
        lv::MethodMenuSlots kept;
        kept.name[0] = QStringLiteral("старое");
        const ReadResult r = readMenuMeasurment(kept, dir());
        EXPECT_EQ(r.status, ReadStatus::Failed);
        EXPECT_FALSE(r.restart);
        EXPECT_EQ(r.message, QStringLiteral("Не удалось восстановить файл 'MenuMeasurment.cfg': "
                                            "резервная копия 'MenuMeasurment.cpy' повреждена"));
        // The menu file is left as found: the short one is not overwritten, and the absent one is
        // not created from the bad backup.
        EXPECT_EQ(get(kMenuMeasurment), cfgThere ? whole.left(200) : QByteArray("<missing>"));
        EXPECT_EQ(kept.name[0], QStringLiteral("старое"));
    }
}

TEST_F(Folder, TextsOver255BytesAreCut) {
    lv::ExamState s = startState();
    s.choiceText1 = QString(300, QChar(0x0416));  // 'Ж'
    s.choiceText2 = QStringLiteral("второй");
    s.choice1OD = 9;
    ASSERT_TRUE(writeActivMeasurment(s, dir()).ok);
    const QByteArray b = get(kActivMeasurment);
    // 17 bytes of mode and numbers, a length byte, the 255 letters that a length byte can count,
    // then another length byte and the six letters of the second text. The other 45 letters of the
    // first text are dropped.
    EXPECT_EQ(b.size(), 17 + 1 + 255 + 1 + 6);
    // The length comes right after the 17 fixed bytes. The cast is needed because a signed char
    // would show 255 as -1.
    EXPECT_EQ(uint8_t(b[17]), 255);
    lv::ExamState t = startState();
    readActivMeasurment(t, dir());
    EXPECT_EQ(t.choiceText1, QString(255, QChar(0x0416)));
    EXPECT_EQ(t.choiceText2, QStringLiteral("второй")) << "the field after the long text is intact";
    EXPECT_EQ(t.choice1OD, 9);

    lv::MethodMenuSlots m;
    m.name[0] = QString(400, QLatin1Char('a'));
    m.methodId[8] = 77;
    ASSERT_TRUE(writeMenuMeasurment(m, dir()).ok);
    EXPECT_EQ(get(kMenuMeasurment).size(), 639 + 255);
    lv::MethodMenuSlots back;
    readMenuMeasurment(back, dir());
    EXPECT_EQ(back.name[0].size(), 255);
    // The last slot's method, stored after the long name. It would be wrong if the length byte and
    // the number of letters written did not agree.
    EXPECT_EQ(back.methodId[8], 77);
}

TEST_F(Folder, CurrentDateReadWrittenAndCompared) {
    QDateTime last = zeroDate();
    // A missing file leaves the caller's date alone, so the zero date passed in is what comes
    // back.
    EXPECT_EQ(readCurrentDate(last, dir()).status, ReadStatus::NotRead);
    EXPECT_EQ(last, zeroDate());
    EXPECT_EQ(zeroDate().date().dayOfWeek(), Qt::Saturday);

    const QDateTime when(QDate(2026, 3, 5), QTime(9, 5, 3));
    ASSERT_TRUE(writeCurrentDate(when, dir()).ok);
    // Day and month have two digits but the hour has no leading zero, so a reader must accept
    // hours of one digit.
    EXPECT_EQ(get(kCurrentDate), QByteArray("05.03.2026 9:05:03"));
    EXPECT_EQ(readCurrentDate(last, dir()).status, ReadStatus::Read);
    EXPECT_EQ(last, when);

    // A date alone means midnight, the seconds may be left out and a line end is ignored. Words,
    // an impossible day and an overlong file of 101 bytes are refused.
    struct { QByteArray text; bool ok; QDateTime value; } cases[] = {
        {"30.12.1899", true, zeroDate()},
        {"1.2.2025 23:59\r\n", true, QDateTime(QDate(2025, 2, 1), QTime(23, 59))},
        {"31.12.2026 10:00:00", true, QDateTime(QDate(2026, 12, 31), QTime(10, 0))},
        {"вчера", false, {}},
        {"32.01.2026", false, {}},
        {QByteArray(101, '1'), false, {}},
    };
    for (const auto& c : cases) {
        put(kCurrentDate, c.text);
        // Starts from a valid date that differs from those in the table, so a refused text must
        // leave exactly this value behind.
        QDateTime got = when;
        const auto r = readCurrentDate(got, dir());
        EXPECT_EQ(r.status, c.ok ? ReadStatus::Read : ReadStatus::NotRead) << c.text.constData();
        EXPECT_TRUE(r.message.isEmpty());
        EXPECT_EQ(got, c.ok ? c.value : when) << c.text.constData();
    }
}

// The port number as the installer writes it, and what counts as no port.
TEST_F(Folder, PortNumberFile) {
    // Builds the two-line file with the number for the full device in the first line. The second
    // line always says 1, so a result of 3 or 4 shows that the reader picked the right line.
    auto portFile = [](const QString& full) {
        return cp(QStringLiteral("Номер порта для полного Лорвейна = ") + full +
                  QStringLiteral("\r\nНомер порта для сокращённого Лорвейна = 1\r\n"));
    };
    // When two lines match, the later one counts: 5 and then 7 gives 7. If the line with 7 lacks
    // its CR it is not read, and the 5 stands. -1 means no port.
    const struct { QByteArray file; int expected; } cases[] = {
        {portFile("3"), 3},
        {portFile(" 4 "), 4},
        {cp(QStringLiteral("полный = 5\r\nполный = 7\r\n")), 7},
        {cp(QStringLiteral("полный = 5\r\nполный = 7")), 5},  // a last line without CR is not read
        {cp(QStringLiteral("полный = 5\nx\n")), -1},           // LF-only line ends
        {"", -1},
        {portFile("x"), -1},                                  // not a number
        {cp(QStringLiteral("полный 5\r\n")), -1},             // no "="
        {portFile("260"), 260},
        {portFile("2147483647"), 2147483647},  // any 32-bit number; the device link keeps its low byte
        {portFile("2147483648"), -1},
    };
    for (const auto& c : cases) {
        put(kNumberComPort, c.file);
        EXPECT_EQ(readNumberComPort(dir()), c.expected) << c.file.toStdString();
    }
    QFile::remove(path(kNumberComPort));
    // A missing file gives the same answer as one without a usable number.
    EXPECT_EQ(readNumberComPort(dir()), -1);
}

TEST(LedSchedule, CalendarDatesNotWeekdays) {
    const QDateTime tue(QDate(2026, 12, 29), QTime(8, 0));   // a Tuesday
    // Later in the day than the "now" of 8:00, so a comparison of full times instead of dates
    // would give a different answer.
    const QDateTime sameDay(QDate(2026, 12, 29), QTime(23, 59));
    const QDateTime weekBefore(QDate(2026, 12, 22), QTime(8, 0));
    const QDateTime wed(QDate(2026, 12, 30), QTime(0, 1));
    // Schedule 0 is due even on the day of the last test. Schedule 1 is due as soon as the date
    // changes: Tuesday 8:00 to Wednesday 0:01 is enough, though only about 16 hours pass. Schedule
    // 2 is due on the Tuesday and not on the Wednesday, whatever the last date in these rows. 3
    // and 9 are not due.
    struct { uint8_t schedule; QDateTime last, now; bool due; } cases[] = {
        {0, sameDay, tue, true},
        {1, sameDay, tue, false},
        {1, weekBefore, tue, true},  // same weekday, another date
        {1, zeroDate(), tue, true},
        {1, tue, wed, true},
        {2, sameDay, tue, true},
        {2, weekBefore, wed, false},
        {3, weekBefore, tue, false},
        {9, weekBefore, tue, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ledTestDueAtStart(c.schedule, c.last, c.now), c.due)
            << int(c.schedule) << " " << qPrintable(c.last.toString()) << " " << qPrintable(c.now.toString());
}

namespace {
// The folder's path is set by the build as a macro, so the tests do not depend on the directory
// they are started from.
const QString kWork = QStringLiteral(LORVANE_WORK_DIR);
}

// The shipped working folder: defaults byte for byte, each backup identical to its file.
TEST(ShippedFolder, DefaultsAndBackups) {
    ASSERT_TRUE(QDir(kWork).exists()) << qPrintable(kWork);
    auto read = [](const QString& name) {
        QFile f(QDir(kWork).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray port = cp(QStringLiteral("Номер порта для полного Лорвейна = 1\r\n"
                                              "Номер порта для сокращённого Лорвейна = 1\r\n"));
    // A check on the expected text itself: 38 bytes for the first line and 43 for the second, line
    // ends included.
    EXPECT_EQ(port.size(), 81);
    // The default method: the first slot's method (its point sets 1 and 2) as the default type.
    const QByteArray central = cp(QStringLiteral("Центральное поле зрения"));
    // Mode 0, then 1 and -1 for the right eye and 2 and -1 for the left. The length byte is taken
    // from the encoded name, 23 letters, and the last zero is the empty second text.
    const QByteArray activ = hex("00" "01000000" "ffffffff" "02000000" "ffffffff") + char(central.size()) + central + hex("00");
    // An empty entry means that the file must be there with no bytes in it; an absent file reads
    // as the marker text and fails.
    const struct { const char* file; QByteArray bytes; } want[] = {
        {kActivMeasurment, activ},
        {kCurrentDate, QByteArray("30.12.1899")},
        {kDefineEye, hex("00")},
        {kMeasurment, {}},
        {kNumberComPort, port},
        {kLorvane, hex("00010000000100190000000000")},
        {kPointEyeOD, {}},
        {kPointEyeOS, {}},
        {kScrInfo, hex("0001")},
        {kTestLorvane, hex("01" "28000000" "88130000" "88130000" "88130000")},
        {kTimeActivMeasurment, {}},
        {kTimeSizeStimuls, hex("0200000000000000")},
        {kWindowsSetting, hex("0100ff0001000100010001000100010001")},
    };
    EXPECT_EQ(readNumberComPort(kWork), 1);
    for (const auto& w : want) {
        EXPECT_EQ(read(w.file).toHex(), w.bytes.toHex()) << w.file;
        EXPECT_EQ(read(backupName(w.file)), read(w.file)) << w.file;
    }
    // The menu names the nine shipped methods on the nine buttons.
    EXPECT_EQ(read(backupName(kMenuMeasurment)), read(kMenuMeasurment));
    lv::MethodMenuSlots menu;
    // Status Read matters here: a damaged menu would be put back from its backup and reported as
    // Restored, so this also shows that the shipped file was accepted as it stands.
    ASSERT_EQ(readMenuMeasurment(menu, kWork).status, ReadStatus::Read);
    const QStringList names = {"Центральное поле зрения", "Периферическое поле зрения", "Тотальная ", "Макула", "Глаукома",
                               "Меридианы", "Гемианопсия", "Специальный скрининг", "Глаукотест"};
    for (int i = 0; i < lv::kMenuSlots; ++i) {
        EXPECT_EQ(menu.name[i], names[i]) << i;
        EXPECT_EQ(menu.inUse[i], 1) << i;
        EXPECT_EQ(menu.methodId[i], i + 1) << i;
    }
    for (const char* wav : {"Starting.wav", "Finished.wav", "Windows XP - динь.wav",
                            "Windows XP - всплывающее сообщение.wav", "Windows XP - критическая ошибка.wav"}) {
        const QByteArray b = read(QString::fromUtf8(wav));
        // Checks the container's mark and, from byte 8, the form type with the first chunk's name,
        // which a plain WAV file has there.
        EXPECT_TRUE(b.startsWith("RIFF") && b.mid(8, 8) == "WAVEfmt ") << wav;
        // The usual header takes 44 bytes, so more than 2000 bytes must follow it. A file with a
        // header and no sound would fail.
        EXPECT_GT(b.size(), 44 + 2000) << wav;
    }
}

// Started with only the backups and the port file: which files the reads create, and how.
TEST_F(Folder, StartUpInAFolderOfBackupsOnly) {
    // Only the backups are copied, under their backup names, so a file found without that ending
    // later on was created by the reads.
    for (const char* name : kAllFiles) {
        QFile::copy(QDir(kWork).filePath(backupName(name)), path(backupName(name)));
    }
    QFile::copy(QDir(kWork).filePath(kNumberComPort), path(kNumberComPort));
    lv::ExamState s = startState();
    lv::MethodMenuSlots m;
    const StartupFiles st = readStartupFiles(s, m, dir());
    ASSERT_EQ(st.results.size(), 8u);
    // In the order of the reads. Having a backup is not enough to be restored: the device test
    // file and the menu are put back, three files are created from defaults, and the window
    // settings, stimulus and date files are left absent.
    const ReadStatus want[] = {ReadStatus::NotRead,  ReadStatus::NotRead,  ReadStatus::Restored, ReadStatus::Defaults,
                               ReadStatus::Defaults, ReadStatus::Defaults, ReadStatus::NotRead,  ReadStatus::Restored};
    const char* order[] = {kWindowsSetting, kTimeSizeStimuls, kTestLorvane, kScrInfo,
                           kLorvane,        kDefineEye,       kCurrentDate, kMenuMeasurment};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(st.results[i].file, QString::fromLatin1(order[i]));
        EXPECT_EQ(st.results[i].status, want[i]) << order[i];
    }
    // Caused by the menu alone; the device test file was restored too, but its values were already
    // taken in the same start.
    EXPECT_TRUE(st.restart);
    EXPECT_TRUE(st.optionsLoaded);
    EXPECT_EQ(st.lastRun, zeroDate());
    EXPECT_EQ(get(kTestLorvane), get("TestLorvane.cpy"));
    EXPECT_EQ(get(kMenuMeasurment), get("MenuMeasurment.cpy"));
    EXPECT_EQ(get(kScrInfo), hex("0001"));
    EXPECT_EQ(get(kLorvane), hex("00010000000100190000000000"));
    EXPECT_EQ(get(kDefineEye), hex("00"));
    for (const char* none : {kWindowsSetting, kTimeSizeStimuls, kCurrentDate, kActivMeasurment}) EXPECT_FALSE(exists(none)) << none;
    EXPECT_EQ(s.ledTestSchedule, 1);
    // 40 is the shipped backup's light level, so the restored values reached the record.
    EXPECT_EQ(s.lightLevel, 40);

    // The restarted program then reads the restored menu without a message.
    lv::MethodMenuSlots again;
    // A second start in the same folder, with empty slots as in a new process.
    const StartupFiles second = readStartupFiles(s, again, dir());
    EXPECT_EQ(second.results.back().status, ReadStatus::Read);
    EXPECT_FALSE(second.restart);
}

// The administration window's restore of the whole set.
TEST_F(Folder, RestoreOfTheSet) {
    for (const char* name : kAllFiles) {
        // The contents carry the file's own name, so a backup copied to the wrong file would be
        // noticed.
        put(backupName(name), QByteArray("backup of ") + name);
        put(name, QByteArray("changed ") + name);
    }
    RestoreReport rep = restoreAll(dir());
    ASSERT_EQ(rep.files.size(), 14u);
    EXPECT_TRUE(rep.allRestored());
    EXPECT_EQ(rep.message(), QStringLiteral("Загрузите заново программу"));
    for (const char* name : kAllFiles) EXPECT_EQ(get(name), get(backupName(name))) << name;

    // A missing backup destroys nothing and is named; the files after it are still restored.
    for (const char* name : kAllFiles) put(name, QByteArray("changed ") + name);
    // Two different obstacles: one backup is gone and the other is there but empty. Both files
    // must keep their changed contents.
    QFile::remove(path("DefineEye.cpy"));
    put("NumberComPort.cpy", QByteArray());
    rep = restoreAll(dir());
    EXPECT_FALSE(rep.allRestored());
    EXPECT_EQ(get(kDefineEye), QByteArray("changed DefineEye.cfg"));
    EXPECT_EQ(get(kNumberComPort), QByteArray("changed NumberComPort.cfg")) << "the port file is never emptied";
    // The report follows the order of kAllFiles, so the positions 2 and 5 must be adjusted if that
    // list changes.
    EXPECT_EQ(rep.files[2].status, RestoreStatus::NoBackup);
    EXPECT_EQ(rep.files[5].status, RestoreStatus::EmptyBackupKept);
    for (const char* name : kAllFiles) {
        const QString n = QString::fromLatin1(name);
        if (n != kDefineEye && n != kNumberComPort) {
            EXPECT_EQ(get(name), get(backupName(name))) << name;
        }
    }
    const QString msg = rep.message();
    EXPECT_TRUE(msg.contains(QStringLiteral("'DefineEye.cfg'"))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QStringLiteral("'NumberComPort.cfg'"))) << qPrintable(msg);
    EXPECT_TRUE(msg.endsWith(QStringLiteral("Загрузите заново программу")));
    // Two line breaks make three lines: one for each of the two files not restored, then the
    // request to start the program again.
    EXPECT_EQ(msg.count(QLatin1Char('\n')), 2);

    // A missing file with its backup present is created; an empty backup of another file is copied.
    QFile::remove(path(kLorvane));
    put("Measurment.cpy", QByteArray());
    EXPECT_TRUE(restoreFromBackup(kLorvane, dir()).ok());
    EXPECT_EQ(get(kLorvane), QByteArray("backup of Lorvane.cfg"));
    EXPECT_TRUE(restoreFromBackup(kMeasurment, dir()).ok());
    EXPECT_EQ(get(kMeasurment), QByteArray());
}

// A folder that takes no new file (an operator of an installation by root): the damaged file is
// rewritten in place from its backup.
TEST_F(Folder, RestoreRewritesInPlaceWhereTheFolderTakesNoNewFile) {
    // Root can create files in a folder whatever its mode, so the situation could not be set up.
    if (::geteuid() == 0) GTEST_SKIP() << "folder modes do not bind root";
    put("Lorvane.cfg", hex("02"));
    put("Lorvane.cpy", QByteArray("backup of Lorvane.cfg"));
    // Takes away the right to write in the folder, which prevents new files and renaming. The
    // files inside keep their own modes and can still be rewritten. Both files must exist before
    // this line.
    QFile::setPermissions(dir(), QFile::ReadOwner | QFile::ExeOwner);
    const RestoreResult r = restoreFromBackup(kLorvane, dir());
    // Given back before the checks, whatever the result, because the temporary folder could not be
    // emptied otherwise.
    QFile::setPermissions(dir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(get(kLorvane), QByteArray("backup of Lorvane.cfg"));
}

// A file that cannot be replaced: the write reports it and the old contents stay.
TEST_F(Folder, WriteFailuresAreReported) {
    // A folder of that name can neither be opened for writing nor replaced by a file, so the write
    // fails for root as well.
    ASSERT_TRUE(QDir(dir()).mkdir(kLorvane));  // a folder in the file's place
    lv::ExamState s = startState();
    const WriteResult w = writeLorvane(s, dir());
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.message().startsWith(QStringLiteral("Не удалось записать файл 'Lorvane.cfg'"))) << qPrintable(w.message());

    put("Lorvane.cpy", hex("01"));
    const RestoreResult r = restoreFromBackup(kLorvane, dir());
    // The backup is readable here; the failure lies in writing the target, and the status tells
    // this apart from a missing backup.
    EXPECT_EQ(r.status, RestoreStatus::WriteFailed);
    EXPECT_TRUE(QFileInfo(path(kLorvane)).isDir());

    // An unreadable Lorvane.cfg at start-up: defaults in memory although the file cannot be created.
    const ReadResult rr = readLorvane(s, dir());
    EXPECT_EQ(rr.status, ReadStatus::Defaults);
    // The status tells that the options are usable and the error text that the file could not be
    // created. A caller looking at the status alone would not learn of the second.
    EXPECT_FALSE(rr.error.isEmpty());
    EXPECT_EQ(s.initialMode, 1);
    EXPECT_EQ(s.brightness, 25);
}
