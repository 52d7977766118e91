#include "setup/InstallSteps.h"

#include "setup/Cp1251Encoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lv::setup {

namespace {

QString nativeError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A temporary file in the target's folder that becomes the target by rename, so a failed write
// leaves the old file whole and no half-written one.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target) : target_(target) {
        const QFileInfo fi(target);
        tmp_.setFileTemplate(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
        if (!tmp_.open())
            throw InstallError{QStringLiteral("Не удаётся создать файл «%1»: %2").arg(target, tmp_.errorString())};
    }
    void write(const char* data, qint64 n) {
        if (tmp_.write(data, n) != n)
            throw InstallError{QStringLiteral("Ошибка записи файла «%1»: %2").arg(target_, tmp_.errorString())};
    }
    void commit(QFileDevice::Permissions perms) {
        if (!tmp_.flush() || ::fsync(tmp_.handle()) != 0)
            throw InstallError{QStringLiteral("Ошибка записи файла «%1»: %2").arg(target_, tmp_.errorString())};
        tmp_.setPermissions(perms);
        const QByteArray from = QFile::encodeName(tmp_.fileName()), to = QFile::encodeName(target_);
        tmp_.close();
        // rename() replaces a link at the target itself, never the file it points to.
        if (std::rename(from.constData(), to.constData()) != 0)
            throw InstallError{QStringLiteral("Не удаётся создать файл «%1»: %2").arg(target_, nativeError())};
        tmp_.setAutoRemove(false);
    }

private:
    QString target_;
    QTemporaryFile tmp_;
};

constexpr auto kPlainPerms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

}  // namespace

QString checkFolder(const QString& raw, QString* problem) {
    auto refuse = [&](const QString& why) {
        if (problem) *problem = QStringLiteral("Недопустимая папка «%1»: %2").arg(raw, why);
        return QString();
    };
    if (raw.isEmpty()) return refuse(QStringLiteral("пустое имя"));
    for (QChar c : raw)
        if (c.category() == QChar::Other_Control) return refuse(QStringLiteral("управляющий символ в имени"));
    if (!QDir::isAbsolutePath(raw)) return refuse(QStringLiteral("путь не от корня"));
    const QString clean = QDir::cleanPath(raw);
    if (clean == QLatin1String("/") || clean.startsWith(QLatin1String("/.."))) return refuse(QStringLiteral("корневая папка"));
    return clean;
}

bool createFolders(const Folders& folders) { return QDir().mkpath(folders.recovery()); }

void copyFile(const QString& source, const QString& target, const CopyProgress& progress) {
    const QString name = QFileInfo(source).fileName();
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw InstallError{QStringLiteral("Не удаётся открыть файл «%1»: %2").arg(source, in.errorString())};
    const qint64 size = in.size();
    if (progress) progress(name, 0, size);
    ReplacingFile out(target);
    QByteArray buffer(kCopyPiece, Qt::Uninitialized);
    qint64 pos = 0;
    while (pos != size) {
        const qint64 want = qMin(size - pos, kCopyPiece);
        const qint64 got = in.read(buffer.data(), want);
        if (got != want)
            throw InstallError{QStringLiteral("Ошибка чтения файла «%1»: %2").arg(source, in.errorString())};
        out.write(buffer.constData(), got);
        pos += got;
        if (progress) progress(name, pos, size);
    }
    out.commit(in.permissions());
}

bool copyFolder(const QString& sourceDir, const QString& targetDir, const CopyProgress& progress, bool keepExisting,
                const QStringList& keep) {
    QDir dir(sourceDir);
    if (!QFileInfo(sourceDir).isDir()) return false;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        // A listed name is a bare file name, so the target stays inside targetDir.
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) continue;
        const QString target = targetDir + QLatin1Char('/') + name;
        if ((keepExisting || keep.contains(name)) && QFileInfo::exists(target)) continue;
        copyFile(dir.filePath(name), target, progress);
    }
    return true;
}

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
    ReplacingFile out(path);
    out.write(bytes.constData(), bytes.size());
    out.commit(kPlainPerms);
}

QByteArray portFileBytes(int portItem, int spinValue) {
    Q_ASSERT(spinValue >= 0 && spinValue <= 9);
    const char d1 = portItem >= 0 && portItem <= 3 ? char('1' + portItem) : char('0' + spinValue);
    const char d2 = char('0' + spinValue);
    const QString text = QStringLiteral("Номер порта для полного Лорвейна = ") + QLatin1Char(d1) + QStringLiteral("\r\n") +
                         QStringLiteral("Номер порта для сокращённого Лорвейна = ") + QLatin1Char(d2) + QStringLiteral("\r\n");
    return *encodeCp1251(text);
}

void writePortFile(const QString& programFolder, const QByteArray& bytes) {
    writeFileReplacing(programFolder + QLatin1Char('/') + kPortFileName, bytes);
    // The backup the workstation restores its port file from.
    writeFileReplacing(programFolder + QLatin1Char('/') + kPortBackupName, bytes);
}

QString desktopFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) return {};
    // The desktop as the user's folder settings name it (XDG_DESKTOP_DIR in user-dirs.dirs, a
    // shell-quoted path that may start with $HOME), else ~/Desktop.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = home + QStringLiteral("/.config");
    QFile f(config + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (!line.startsWith(QStringLiteral("XDG_DESKTOP_DIR="))) continue;
            QString value = line.mid(int(sizeof("XDG_DESKTOP_DIR=")) - 1).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            if (value.startsWith(QStringLiteral("$HOME"))) value = home + value.mid(5);
            if (QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
        }
    }
    return home + QStringLiteral("/Desktop");
}

namespace {
// A value of a desktop entry: backslashes doubled (the entry's own escape).
QString entryValue(QString s) { return s.replace(QLatin1Char('\\'), QStringLiteral("\\\\")); }

// One quoted argument of the Exec key.
QString execArgument(const QString& arg) {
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
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=ЛОРВЕЙН\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Terminal=false\n")
                             .arg(entryValue(execArgument(programFolder + QLatin1Char('/') + kProgramName)), entryValue(programFolder));
    return text.toUtf8();
}

void writeShortcut(const QString& desktop, const QString& programFolder) {
    ReplacingFile out(desktop + QLatin1Char('/') + kShortcutName);
    const QByteArray bytes = desktopEntry(programFolder);
    out.write(bytes.constData(), bytes.size());
    // Desktops start only entries marked executable.
    out.commit(kPlainPerms | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

}  // namespace lv::setup
