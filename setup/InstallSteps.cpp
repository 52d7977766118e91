/*
 * Checks the folders chosen for an install, creates them, copies files and writes the port file,
 * the shortcut and the menu entry. New files go through StagedFiles: staging writes each under a
 * temporary name beside its target, and commit() renames them, so a failure while staging leaves
 * the targets untouched. A folder must exist before anything is staged into it, because the
 * temporary files are made there. Steps that fail throw InstallError, while the checks answer with
 * a return value. In a shared install folders and written files also pass to a group.
 */
#include "setup/InstallSteps.h"

#include "setup/Cp1251Encoder.h"
#include "setup/FileErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lv::setup {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

[[noreturn]] void fail(const QString& what, const QString& path, int error, Access access, const QString& folder = {}) {
    throw InstallError{QStringLiteral("%1 «%2»: %3").arg(what, path, causeText(error, access, folder))};
}

// A descriptor closed however the step ends.
struct Fd {
    // A negative number means there is nothing to close. finish() sets it to -1 when it closes the
    // descriptor itself; copying is forbidden because two owners would close one number twice.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads exactly n bytes unless the file ends first; the count read, -1 on an error.
qint64 readFully(int fd, char* data, qint64 n) {
    qint64 got = 0;
    // read() may return less than asked, so the loop goes on from where it stopped, and a call
    // broken by a signal is repeated. If 10 bytes are wanted and the file holds 6, a later read
    // gives 0 and the result is 6.
    while (got < n) {
        const ssize_t r = ::read(fd, data + got, size_t(n - got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += r;
    }
    return got;
}

bool writeFully(int fd, const char* data, qint64 n) {
    // A write may take only part of the data: when 4096 of 10000 bytes go out, the next round
    // sends the other 5904. A result of 0 counts as failure, which keeps the loop from spinning.
    while (n > 0) {
        const ssize_t w = ::write(fd, data, size_t(n));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= w;
    }
    return true;
}

// Creates `path` and every missing folder above it, each new one with `mode` whatever the umask.
void makePath(const QString& path, mode_t mode = 0755) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        const QString parent = at.isEmpty() ? QStringLiteral("/") : at;
        at += QLatin1Char('/') + part;
        const QByteArray p = native(at);
        struct stat st {};
        if (::stat(p.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) fail(QStringLiteral("Не удаётся создать папку"), at, EEXIST, Access::Write);
            continue;
        }
        if (::mkdir(p.constData(), mode) != 0) {
            // errno is saved first since the stat() below may change it. EEXIST with a folder in
            // place means that something else created it after the first stat(), which is as good
            // as creating it here.
            const int e = errno;
            if (e == EEXIST && ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            fail(QStringLiteral("Не удаётся создать папку"), at, e, Access::Write, parent);
        }
        ::chmod(p.constData(), mode);
    }
}

// A folder of the workstation's files in a shared install: the group's, group-writable, and
// what is created in it the group's as well.
void shareFolder(const QString& path, gid_t group) {
    Fd d(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (d.fd < 0) fail(QStringLiteral("Не удаётся открыть папку"), path, errno, Access::Read);
    // uid_t(-1) leaves the user as it is. 02775 is 0775 plus the set-group-ID bit, through which
    // new entries inherit the folder's group.
    if (::fchown(d.fd, uid_t(-1), group) != 0 || ::fchmod(d.fd, 02775) != 0)
        fail(QStringLiteral("Не удаётся передать группе папку"), path, errno, Access::Write);
}

// One file of the workstation's in a shared install. Links, files with other names (hard
// links) and anything but a plain file are left as they are.
void shareFile(const QString& path, gid_t group, bool create) {
    const QByteArray p = native(path);
    // O_NONBLOCK keeps the open from waiting when the name turns out to be a pipe. The file type
    // and the link count are checked afterwards on the open descriptor.
    int fd = ::open(p.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0664);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOENT) return;
        fail(QStringLiteral("Не удаётся открыть файл"), path, errno, Access::Read);
    }
    Fd f(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return;
    if (::fchown(fd, uid_t(-1), group) != 0 || ::fchmod(fd, 0664) != 0)
        fail(QStringLiteral("Не удаётся передать группе файл"), path, errno, Access::Write);
}

// SQLite's integrity check of the file, read only. A file SQLite finds malformed fails; one it cannot
// judge now (locked by a workstation, unreadable, or with a journal of an unfinished save that
// the workstation rolls back when it opens the archive) passes, so it is kept untouched.
bool passesIntegrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool healthy = true;
    // Errors of opening, preparing and stepping all end up in rc and are judged together below.
    // healthy starts as true, so an error other than the two tested there leaves the file
    // accepted.
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            // One row "ok" when nothing is wrong, a row for each fault otherwise.
            if (rc == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                healthy = text && std::strcmp(text, "ok") == 0 && sqlite3_step(st) == SQLITE_DONE;
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
    }
    // An extended code carries the primary one in its low byte: 267 & 0xFF is 11, which is
    // SQLITE_CORRUPT.
    const int primary = rc & 0xFF;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) healthy = false;
    sqlite3_close(db);
    return healthy;
}

bool isWrittenName(const QString& name) {
    return name.endsWith(QLatin1String(".cfg"), Qt::CaseInsensitive) || name.endsWith(QLatin1String(".cpy"), Qt::CaseInsensitive) ||
           name == kMarkerName;
}

}  // namespace

QString checkFolder(const QString& raw, QString* problem) {
    auto refuse = [&](const QString& why) {
        if (problem) *problem = QStringLiteral("Недопустимая папка «%1»: %2").arg(raw, why);
        return QString();
    };
    if (raw.isEmpty()) return refuse(QStringLiteral("пустое имя"));
    // desktopEntry() puts the folder into a text of one key per line and escapes no line break, so
    // a newline in the name would cut its line in two.
    for (QChar c : raw)
        if (c.category() == QChar::Other_Control) return refuse(QStringLiteral("управляющий символ в имени"));
    if (!QDir::isAbsolutePath(raw)) return refuse(QStringLiteral("путь не от корня"));
    // cleanPath() works on the text alone, without looking at the disk. The root test comes after
    // it, so "/opt/.." is refused as "/".
    const QString clean = QDir::cleanPath(raw);
    if (clean == QLatin1String("/") || clean.startsWith(QLatin1String("/.."))) return refuse(QStringLiteral("корневая папка"));
    // The limit counts encoded bytes, not letters: 128 Cyrillic letters take 256 bytes in UTF-8
    // and are refused.
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (native(part).size() > 255) return refuse(QStringLiteral("имя «%1» длиннее 255 байт").arg(part));
    return clean;
}

QString checkProgramFolder(const QString& raw, QString* problem) {
    const QString clean = checkFolder(raw, problem);
    if (!clean.isEmpty() && native(clean).size() > kMaxProgramFolderBytes) {
        if (problem)
            *problem = QStringLiteral("Недопустимая папка «%1»: путь длиннее %2 байт (буква кириллицы занимает два байта)")
                           .arg(raw)
                           .arg(kMaxProgramFolderBytes);
        return {};
    }
    return clean;
}

FileRole roleInProgramFolder(const QString& name) {
    if (name == kProgramName) return FileRole::Program;
    return isWrittenName(name) ? FileRole::Written : FileRole::Plain;
}

mode_t modeOf(FileRole role, const Sharing& sharing) {
    switch (role) {
    case FileRole::Program: return 0755;
    case FileRole::Written: return sharing.shared ? 0664 : 0644;
    case FileRole::Plain: break;
    }
    return 0644;
}

Owner ownerOf(FileRole role, const Sharing& sharing) {
    if (role == FileRole::Written && sharing.shared) return {uid_t(-1), sharing.group};
    return {};
}

void createFolders(const Folders& folders, const Sharing& sharing) {
    makePath(folders.recovery());
    if (sharing.shared)
        for (const QString& f : {folders.data(), folders.recovery()}) shareFolder(f, sharing.group);
}

StagedFiles::~StagedFiles() {
    // An entry that still has a temporary name was never renamed: its staging or the commit broke
    // off, or commit() was not called.
    for (const Entry& e : entries_)
        if (!e.temp.isEmpty()) ::unlink(e.temp.constData());
}

namespace {

// A new temporary file beside `target`, its name in `temp`.
int createBeside(const QString& target, QByteArray* temp) {
    // rename() cannot put a file over a folder, so this is found out before any bytes are copied.
    // lstat() does not follow links, so a link to a folder passes and is later replaced itself.
    struct stat st {};
    if (::lstat(native(target).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        fail(QStringLiteral("Не удаётся заменить файл"), target, EISDIR, Access::Write);
    *temp = native(folderOf(target) + QStringLiteral("/.") + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp() replaces the six X in temp itself, so the caller gets the real name. The file
    // lies in the target's folder because rename() does not work across file systems.
    const int fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("Не удаётся создать файл"), target, errno, Access::Write, folderOf(target));
    return fd;
}

void writeOut(Fd& out, const char* data, qint64 n, const QString& target) {
    if (!writeFully(out.fd, data, n)) fail(QStringLiteral("Ошибка записи файла"), target, errno, Access::Write, folderOf(target));
}

// Modes and owner, then the bytes on the disk before the file may take the target's name.
void finish(Fd& out, mode_t mode, Owner owner, const QString& target) {
    const bool chown = owner.uid != uid_t(-1) || owner.gid != gid_t(-1);
    if (::fchmod(out.fd, mode) != 0 || (chown && ::fchown(out.fd, owner.uid, owner.gid) != 0))
        fail(QStringLiteral("Не удаётся задать права файла"), target, errno, Access::Write);
    if (::fsync(out.fd) != 0) fail(QStringLiteral("Ошибка записи файла"), target, errno, Access::Write, folderOf(target));
    const int fd = out.fd;
    // Cleared before close(), so that the Fd destructor does not close the number again when the
    // failure below throws. The result of close() matters, as some file systems report a write
    // error only there.
    out.fd = -1;
    if (::close(fd) != 0) fail(QStringLiteral("Ошибка записи файла"), target, errno, Access::Write, folderOf(target));
}

}  // namespace

void StagedFiles::stage(const QString& source, const QString& target, mode_t mode, Owner owner, const CopyProgress& progress) {
    const QString name = QFileInfo(target).fileName();
    Fd in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) fail(QStringLiteral("Не удаётся открыть файл"), source, errno, Access::Read);
    if (!S_ISREG(st.st_mode)) fail(QStringLiteral("Не удаётся открыть файл"), source, EISDIR, Access::Read);
    const qint64 size = st.st_size;
    if (progress) progress(name, 0, size);

    QByteArray temp;
    Fd out(createBeside(target, &temp));
    // Recorded before the first byte is written, so the destructor removes the temporary file if
    // anything below throws.
    entries_.push_back({temp, native(target), target});
    QByteArray buffer(kCopyPiece, Qt::Uninitialized);
    for (qint64 pos = 0; pos != size;) {
        const qint64 want = qMin(size - pos, kCopyPiece);
        const qint64 got = readFully(in.fd, buffer.data(), want);
        if (got < 0) fail(QStringLiteral("Не удаётся прочитать файл"), source, errno, Access::Read);
        if (got != want) throw InstallError{QStringLiteral("Не удаётся прочитать файл «%1»: он стал короче при чтении").arg(source)};
        writeOut(out, buffer.constData(), got, target);
        pos += got;
        if (progress) progress(name, pos, size);
    }
    finish(out, mode, owner, target);
}

void StagedFiles::stageBytes(const QByteArray& bytes, const QString& target, mode_t mode, Owner owner) {
    QByteArray temp;
    Fd out(createBeside(target, &temp));
    entries_.push_back({temp, native(target), target});
    writeOut(out, bytes.constData(), bytes.size(), target);
    finish(out, mode, owner, target);
}

void StagedFiles::commit() {
    QSet<QString> folders;
    // Renames run in staging order. If one fails, the targets renamed before it keep their new
    // content, and the destructor removes the temporary files of the rest.
    for (Entry& e : entries_) {
        // rename() replaces a link at the target itself, never the file it points to.
        if (std::rename(e.temp.constData(), e.target.constData()) != 0)
            fail(QStringLiteral("Не удаётся заменить файл"), e.name, errno, Access::Write, folderOf(e.name));
        e.temp.clear();
        folders.insert(folderOf(e.name));
    }
    // The new names on the disk too.
    for (const QString& f : folders) {
        Fd d(::open(native(f).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (d.fd >= 0) ::fsync(d.fd);
    }
    entries_.clear();
}

QStringList folderFiles(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return {};
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    // A listed name is a bare file name, so a target stays inside its folder.
    names.removeIf([](const QString& n) { return n.contains(QLatin1Char('/')); });
    return names;
}

bool copyFolder(const QString& sourceDir, const QString& targetDir, const CopyProgress& progress, bool keepExisting) {
    if (!QFileInfo(sourceDir).isDir()) return false;
    // Everything is staged before the one commit, so a source that cannot be read halfway through
    // the list changes no target.
    StagedFiles staged;
    for (const QString& name : folderFiles(sourceDir)) {
        const QString target = targetDir + QLatin1Char('/') + name;
        if (keepExisting && QFileInfo::exists(target)) continue;
        staged.stage(sourceDir + QLatin1Char('/') + name, target, modeOf(roleInProgramFolder(name), {}), {}, progress);
    }
    staged.commit();
    return true;
}

void writeFileReplacing(const QString& path, const QByteArray& bytes, mode_t mode, Owner owner) {
    StagedFiles staged;
    staged.stageBytes(bytes, path, mode, owner);
    staged.commit();
}

bool isArchiveFile(const QString& path) {
    Fd f(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Only a missing file is a plain no here. One that cannot be opened is answered with yes, as
    // in passesIntegrityCheck(), because nothing is known against it.
    if (f.fd < 0) return errno != ENOENT;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return true;
    if (!S_ISREG(st.st_mode)) return false;
    unsigned char header[100];
    if (readFully(f.fd, reinterpret_cast<char*>(header), sizeof header) != qint64(sizeof header)) return false;
    if (std::memcmp(header, "SQLite format 3\0", 16) != 0) return false;
    // The page size is big-endian: bytes 0x10 0x00 give 4096. 65536 does not fit in two bytes and
    // is stored as 1.
    const unsigned raw = unsigned(header[16]) << 8 | header[17];
    const qint64 page = raw == 1 ? 65536 : raw;
    // A power of two has a single bit set: 4096 & 4095 is 0, while 1000 & 999 is 992.
    if (page < 512 || (page & (page - 1)) != 0) return false;
    if (st.st_size % page != 0) return false;
    // Whole pages may still be missing or broken: SQLite's own check reads every page.
    return passesIntegrityCheck(path);
}

QString moveAside(const QString& file, const QString& recovery) {
    const QFileInfo fi(file);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target;
    // The first try has no number, the next ones add -2, -3 and so on until the name is free, so a
    // second move within the same second does not overwrite the first. lstat() also sees a link
    // that leads nowhere.
    for (int n = 1;; ++n) {
        target = QStringLiteral("%1/%2-%3%4.%5")
                     .arg(recovery, fi.completeBaseName(), stamp, n == 1 ? QString() : QStringLiteral("-%1").arg(n), fi.suffix());
        struct stat st {};
        if (::lstat(native(target).constData(), &st) != 0) break;
    }
    if (std::rename(native(file).constData(), native(target).constData()) != 0)
        fail(QStringLiteral("Не удаётся перенести в папку «%1» файл").arg(recovery), file, errno, Access::Write, fi.absolutePath());
    // A journal belongs to its database: it goes along.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        // SQLite finds these files by the database's full name plus the suffix, so they are
        // renamed to match the new name.
        const QByteArray from = native(file + QLatin1String(suffix));
        struct stat st {};
        if (::lstat(from.constData(), &st) == 0) std::rename(from.constData(), native(target + QLatin1String(suffix)).constData());
    }
    return target;
}

void shareWrittenFiles(const Folders& folders, const Sharing& sharing) {
    if (!sharing.shared) return;
    const QDir::Filters plain = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    for (const QString& name : QDir(folders.program).entryList(plain))
        if (isWrittenName(name) && !name.startsWith(QLatin1Char('.'))) shareFile(folders.program + QLatin1Char('/') + name, sharing.group, false);
    // The workstation truncates its marker file at every start.
    shareFile(folders.program + QLatin1Char('/') + kMarkerName, sharing.group, true);
    for (const QString& name : QDir(folders.data()).entryList(plain)) shareFile(folders.data() + QLatin1Char('/') + name, sharing.group, false);
}

QByteArray portFileBytes(int portItem, int spinValue) {
    Q_ASSERT(spinValue >= 0 && spinValue <= 9);
    // Items 0 to 3 give the digits 1 to 4; any other item takes the spin value. Item 1 with spin
    // value 5 gives 2 and 5, item 4 gives 5 and 5.
    const char d1 = portItem >= 0 && portItem <= 3 ? char('1' + portItem) : char('0' + spinValue);
    const char d2 = char('0' + spinValue);
    const QString text = QStringLiteral("Номер порта для полного Лорвейна = ") + QLatin1Char(d1) + QStringLiteral("\r\n") +
                         QStringLiteral("Номер порта для сокращённого Лорвейна = ") + QLatin1Char(d2) + QStringLiteral("\r\n");
    // The dereference relies on every character above having a byte in Windows-1251, as these
    // Cyrillic letters, digits and ASCII signs do. A character outside it would leave the optional
    // empty.
    return *encodeCp1251(text);
}

void writePortFile(const QString& programFolder, const QByteArray& bytes, const Sharing& sharing) {
    // Both files are staged before either is renamed, so a full disk is met while the old pair is
    // still in place.
    StagedFiles staged;
    const mode_t mode = modeOf(FileRole::Written, sharing);
    const Owner owner = ownerOf(FileRole::Written, sharing);
    staged.stageBytes(bytes, programFolder + QLatin1Char('/') + kPortFileName, mode, owner);
    // The backup the workstation restores its port file from.
    staged.stageBytes(bytes, programFolder + QLatin1Char('/') + kPortBackupName, mode, owner);
    staged.commit();
}

QString desktopFolder(const QString& home, const QString& configHome) {
    if (home.isEmpty()) return {};
    // The desktop as the user's folder settings name it (XDG_DESKTOP_DIR in user-dirs.dirs, a
    // shell-quoted path that may start with $HOME), else ~/Desktop.
    const QString config = configHome.isEmpty() ? home + QStringLiteral("/.config") : configHome;
    QFile f(config + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(QStringLiteral("XDG_DESKTOP_DIR="))) continue;
            // sizeof counts the closing zero too: 17 - 1 leaves the 16 characters of the key and
            // its equals sign.
            QString value = line.mid(int(sizeof("XDG_DESKTOP_DIR=")) - 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            // With home "/home/u" the value "$HOME/Desk" becomes "/home/u/Desk".
            if (value.startsWith(QStringLiteral("$HOME"))) value = home + value.mid(5);
            if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
        }
    }
    return home + QStringLiteral("/Desktop");
}

QString desktopFolder() { return desktopFolder(qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")); }

namespace {
// A value of a desktop entry: backslashes doubled (the entry's own escape).
QString entryValue(QString s) { return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); }

// One quoted argument of the Exec key.
QString execArgument(const QString& arg) {
    // A quoted argument needs a backslash before the four characters tested first, and a percent
    // sign is doubled since a single one starts a field code.
    QString q;
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) q += QLatin1Char('\\');
        if (c == QLatin1Char('%')) q += QLatin1Char('%');
        q += c;
    }
    return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace

QByteArray desktopEntry(const QString& programFolder) {
    // Exec is escaped twice, first as an argument and then as an entry value: a dollar sign
    // becomes \$ and then \\$. Path is no command line and gets the second step only. The
    // two-argument arg() fills both places in one pass, so percent signs in the folder are not
    // read as places.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=ЛОРВЕЙН\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Terminal=false\n")
                             .arg(entryValue(execArgument(programFolder + QLatin1Char('/') + kProgramName)), entryValue(programFolder));
    return text.toUtf8();
}

// The added key lands in the same group because the entry ends with a line break and has no other
// group.
QByteArray menuEntry(const QString& programFolder) { return desktopEntry(programFolder) + "Categories=Science;MedicalSoftware;\n"; }

void writeShortcut(const QString& desktop, const QString& programFolder, Owner owner) {
    // Desktops start only entries marked executable.
    writeFileReplacing(desktop + QLatin1Char('/') + kShortcutName, desktopEntry(programFolder), 0755, owner);
}

QString applicationsFolder() {
    // The default holds when the variable is unset or lists no absolute path. From
    // "share:/usr/share/:/opt" the first absolute one is taken, giving "/usr/share/applications".
    QString base = QStringLiteral("/usr/local/share");
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(d)) {
            base = QDir::cleanPath(d);
            break;
        }
    return base + QStringLiteral("/applications");
}

void writeMenuEntry(const QString& applications, const QString& programFolder) {
    makePath(applications);
    writeFileReplacing(applications + QLatin1Char('/') + kMenuEntryName, menuEntry(programFolder), 0644);
}

}  // namespace lv::setup
