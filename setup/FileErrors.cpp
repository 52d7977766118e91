/*
 * Turns a system error number into a short Russian phrase that a caller can put after the name of
 * the file, choosing by the error and, for a few errors, by the access wanted and the folder.
 */
#include "setup/FileErrors.h"

#include <cerrno>

namespace lv::setup {

QString causeText(int error, Access access, const QString& folder) {
    const bool named = !folder.isEmpty();
    switch (error) {
    case EACCES:
    case EPERM:
        // For reading, the folder is not named even if one was passed.
        if (access == Access::Read) return QStringLiteral("нет прав на чтение");
        return named ? QStringLiteral("нет прав на запись в папку «%1»").arg(folder) : QStringLiteral("нет прав на запись");
    // A missing folder is blamed only when the caller named one: creating a file gives ENOENT when
    // its folder is absent.
    case ENOENT: return named ? QStringLiteral("нет папки «%1»").arg(folder) : QStringLiteral("файл не найден");
    case ENOTDIR: return QStringLiteral("в пути файл стоит на месте папки");
    case EISDIR: return QStringLiteral("на этом месте находится папка");
    case EEXIST: return QStringLiteral("на этом месте находится файл");
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске нет места");
    case EROFS: return QStringLiteral("диск только для чтения");
    case EIO: return QStringLiteral("сбой чтения или записи диска");
    case ELOOP: return QStringLiteral("слишком много символических ссылок в пути");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("файл занят");
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    case EXDEV: return QStringLiteral("файл на другом диске");
    default: return QStringLiteral("системная ошибка %1").arg(error);
    }
}

}  // namespace lv::setup
