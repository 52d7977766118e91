#pragma once
// The installer's file steps: the program folders, the copy of the distribution's folders, the
// port number file and the desktop entries. The file steps throw InstallError on failure.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>
#include <vector>

namespace lv::setup {

struct InstallError {
    QString message;
};

inline const QString kDefaultProgramFolder = QStringLiteral("/opt/lorvane");
inline const QString kProgramName = QStringLiteral("lorvane");
inline const QString kPortFileName = QStringLiteral("NumberComPort.cfg");
inline const QString kPortBackupName = QStringLiteral("NumberComPort.cpy");
inline const QString kArchiveName = QStringLiteral("Lorvane.db");
inline const QString kMarkerName = QStringLiteral("Lorvane.oi");
inline const QString kShortcutName = QStringLiteral("ЛОРВЕЙН.desktop");
inline const QString kMenuEntryName = QStringLiteral("lorvane.desktop");
inline constexpr qint64 kCopyPiece = 50000;
// The SQLite ODBC driver takes at most 504 bytes of the archive's path from the data source, and
// the path adds "/Data/Lorvane.db" to the program folder.
inline constexpr int kMaxProgramFolderBytes = 504 - 16;

// A folder from the operator or the command line, made absolute and clean; empty, with the reason
// in `problem`, when it is relative, the root, holds control characters or is too long.
QString checkFolder(const QString& raw, QString* problem);
// The same for the program folder, which also has to fit the data source.
QString checkProgramFolder(const QString& raw, QString* problem);

struct Folders {
    QString program;
    QString data() const { return program + QStringLiteral("/Data"); }
    QString recovery() const { return data() + QStringLiteral("/Recovery"); }
    QString databaseFile() const { return data() + QLatin1Char('/') + kArchiveName; }
};

// Who may write what the workstation writes. A shared install (root's) gives those files to the
// operators' group, group-writable; otherwise every file is the installing user's.
struct Sharing {
    bool shared = false;
    gid_t group = gid_t(-1);
};

// The modes of a new file: the program 755, the rest 644, the workstation's own files 664 in a
// shared install.
enum class FileRole { Program, Plain, Written };
FileRole roleInProgramFolder(const QString& name);
mode_t modeOf(FileRole role, const Sharing& sharing);

// Creates program/Data/Recovery and every missing folder above it (755; Data and Recovery the
// group's and group-writable, new files there the group's, in a shared install).
void createFolders(const Folders& folders, const Sharing& sharing = {});

// Called before the first piece (position 0) and after every piece of a file.
using CopyProgress = std::function<void(const QString& name, qint64 position, qint64 size)>;

// The owner and group a file is given; -1 leaves the one it gets.
struct Owner {
    uid_t uid = uid_t(-1);
    gid_t gid = gid_t(-1);
};
Owner ownerOf(FileRole role, const Sharing& sharing);

// Files copied beside their targets under temporary names, put in place all together by
// commit(); what is not committed is removed, so a failed copy leaves the old files whole.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // Copies `source` in pieces of at most kCopyPiece bytes.
    void stage(const QString& source, const QString& target, mode_t mode, Owner owner = {}, const CopyProgress& progress = {});
    void stageBytes(const QByteArray& bytes, const QString& target, mode_t mode, Owner owner = {});
    // Renames every staged file over its target (a link at the target is replaced, never followed).
    void commit();

private:
    struct Entry {
        QByteArray temp, target;
        QString name;
    };
    std::vector<Entry> entries_;
};

// The working folder's files that name the archive's methods: kept with a kept archive.
inline const QStringList kMethodMenuFiles = {QStringLiteral("MenuMeasurment.cfg"), QStringLiteral("MenuMeasurment.cpy"),
                                             QStringLiteral("ActivMeasurment.cfg"), QStringLiteral("ActivMeasurment.cpy")};

// The plain files of a folder (sub-folders are left), by name; nothing when it is not a folder.
QStringList folderFiles(const QString& folder);

// Copies every plain file of `sourceDir` into `targetDir` through StagedFiles: all or none.
// False, copying nothing, when `sourceDir` is not a folder. With keepExisting, a file already in
// targetDir is left as it is.
bool copyFolder(const QString& sourceDir, const QString& targetDir, const CopyProgress& progress = {},
                bool keepExisting = false);

// Writes `bytes` as `path` through a temporary file beside it.
void writeFileReplacing(const QString& path, const QByteArray& bytes, mode_t mode = 0644, Owner owner = {});

// True when `path` holds an SQLite database that SQLite's own check finds whole; false for an
// empty file, a malformed database or anything else. A file that cannot be judged now (unreadable,
// locked, or with the journal of an unfinished save) counts as one: it is not touched.
bool isArchiveFile(const QString& path);
// Moves `file` and its journal files into `recovery` under a name with the time; the new path.
QString moveAside(const QString& file, const QString& recovery);

// In a shared install: the workstation's .cfg/.cpy files and its marker file (created when
// missing) in the program folder, and every file of the Data folder, become the group's and
// group-writable. Links are left alone.
void shareWrittenFiles(const Folders& folders, const Sharing& sharing);

// The 81 bytes of NumberComPort.cfg: `portItem` 0..3 for COM1..COM4, 4 for another port, whose
// number 0..9 is `spinValue`.
QByteArray portFileBytes(int portItem, int spinValue);
// NumberComPort.cfg and its backup NumberComPort.cpy, the same bytes.
void writePortFile(const QString& programFolder, const QByteArray& bytes, const Sharing& sharing = {});

// A user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop; empty without a home.
QString desktopFolder(const QString& home, const QString& configHome);
// The desktop of the user running the installer (HOME, XDG_CONFIG_HOME).
QString desktopFolder();
// The freedesktop entry that starts the program in its folder (UTF-8, as such entries are).
QByteArray desktopEntry(const QString& programFolder);
// The same entry for the system's application menu, with its category.
QByteArray menuEntry(const QString& programFolder);
// The entry on `desktop`, given to `owner` when set (root putting it on another user's desktop).
void writeShortcut(const QString& desktop, const QString& programFolder, Owner owner = {});
// The system's folder of menu entries: the first of XDG_DATA_DIRS, else /usr/local/share, with
// "/applications".
QString applicationsFolder();
void writeMenuEntry(const QString& applications, const QString& programFolder);

}  // namespace lv::setup
