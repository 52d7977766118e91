#pragma once
// The operators' group of a shared install (root's): its name, the group itself (created when
// missing) and the user who called the installer through sudo, who joins it.
#include <QString>

#include <optional>
#include <sys/types.h>

namespace lv::setup {

inline const QString kOperatorsGroup = QStringLiteral("lorvane");

// LORVANE_SETUP_GROUP when set, else "lorvane"; empty, with the reason in `problem`, when it is
// not a valid group name.
QString operatorsGroupName(QString* problem);

struct Caller {
    uid_t uid;
    gid_t gid;
    QString name;
    QString home;
};

// The user sudo ran the installer for (SUDO_UID), when that is not root.
std::optional<Caller> sudoCaller();

// The group's id; the group is created as a system group when missing. Throws InstallError.
gid_t ensureGroup(const QString& name);

// Adds `caller` to the group unless already in it; true when added. Throws InstallError.
bool joinGroup(const Caller& caller, const QString& group, gid_t gid);

}  // namespace lv::setup
