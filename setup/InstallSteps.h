#pragma once
// The installer's file steps: the program folders, the copy of the distribution's folders, the
// port number file and the desktop shortcut. The file steps throw InstallError on failure.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace lv::setup {

struct InstallError {
    QString message;
};

inline const QString kDefaultProgramFolder = QStringLiteral("/opt/lorvane");
inline const QString kProgramName = QStringLiteral("lorvane");
inline const QString kPortFileName = QStringLiteral("NumberComPort.cfg");
inline const QString kPortBackupName = QStringLiteral("NumberComPort.cpy");
inline const QString kShortcutName = QStringLiteral("ЛОРВЕЙН.desktop");
inline constexpr qint64 kCopyPiece = 50000;

// A folder from the operator or the command line, made absolute and clean; empty, with the reason
// in `problem`, when it is relative, the root or holds control characters.
QString checkFolder(const QString& raw, QString* problem);

struct Folders {
    QString program;
    QString data() const { return program + QStringLiteral("/Data"); }
    QString recovery() const { return data() + QStringLiteral("/Recovery"); }
    QString databaseFile() const { return data() + QStringLiteral("/Lorvane.db"); }
};

// Creates program/Data/Recovery and every missing folder above it; false when it could not.
bool createFolders(const Folders& folders);

// Called before the first piece (position 0) and after every piece of a file.
using CopyProgress = std::function<void(const QString& name, qint64 position, qint64 size)>;

// Copies every plain file of `sourceDir` (sub-folders are left) into `targetDir`, each in pieces of
// at most kCopyPiece bytes through a temporary file that replaces the target only when complete.
// False, copying nothing, when `sourceDir` is not a folder.
// With keepExisting, a file already in targetDir is left as it is (the clinic's archive on a
// reinstall); so is one of the names in `keep`.
bool copyFolder(const QString& sourceDir, const QString& targetDir, const CopyProgress& progress = {},
                bool keepExisting = false, const QStringList& keep = {});

// The working folder's files that name the archive's methods: kept with a kept archive.
inline const QStringList kMethodMenuFiles = {QStringLiteral("MenuMeasurment.cfg"), QStringLiteral("MenuMeasurment.cpy"),
                                             QStringLiteral("ActivMeasurment.cfg"), QStringLiteral("ActivMeasurment.cpy")};
void copyFile(const QString& source, const QString& target, const CopyProgress& progress = {});

// Writes `bytes` as `path` through a temporary file beside it; permissions as given.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

// The 81 bytes of NumberComPort.cfg: `portItem` 0..3 for COM1..COM4, 4 for another port, whose
// number 0..9 is `spinValue`.
QByteArray portFileBytes(int portItem, int spinValue);
// NumberComPort.cfg and its backup NumberComPort.cpy, the same bytes.
void writePortFile(const QString& programFolder, const QByteArray& bytes);

// The operator's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop; empty when there
// is no home.
QString desktopFolder();
// The freedesktop entry that starts the program in its folder (UTF-8, as such entries are).
QByteArray desktopEntry(const QString& programFolder);
void writeShortcut(const QString& desktop, const QString& programFolder);

}  // namespace lv::setup
