/*
 * Prepares the operators' group through groupadd and usermod, asking the account database first so
 * that a tool runs only when something has to change. TForm1::PrepareSharing calls ensureGroup
 * before joinGroup, which needs the group's id, and takes the user from sudoCaller.
 */
#include "setup/OperatorsGroup.h"

#include "setup/InstallSteps.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>

namespace lv::setup {

namespace {

const QStringList kSystemBin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                                QStringLiteral("/bin")};

// Runs a system tool with its arguments as given (no shell); the Russian reason on failure.
QString runTool(const QString& tool, const QStringList& args) {
    // Only the listed folders are searched, so PATH does not decide which tool runs.
    const QString exe = QStandardPaths::findExecutable(tool, kSystemBin);
    if (exe.isEmpty()) return QStringLiteral("нет программы %1").arg(tool);
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(exe, args);
    // False after 60 seconds, and also when the tool could not be started.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(2000);
        return QStringLiteral("программа %1 не завершилась").arg(tool);
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("программа %1 завершилась с кодом %2").arg(tool).arg(p.exitCode());
    return {};
}

}  // namespace

QString operatorsGroupName(QString* problem) {
    const QString name = qEnvironmentVariableIsSet("LORVANE_SETUP_GROUP") ? qEnvironmentVariable("LORVANE_SETUP_GROUP") : kOperatorsGroup;
    // The first character cannot be a hyphen: groupadd and usermod would read such a name as an
    // option.
    static const QRegularExpression valid(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
    if (!valid.match(name).hasMatch()) {
        if (problem) *problem = QStringLiteral("Недопустимое имя группы операторов «%1»").arg(name);
        return {};
    }
    return name;
}

std::optional<Caller> sudoCaller() {
    bool ok = false;
    // An unset or non-numeric SUDO_UID leaves `ok` false, which means no caller.
    const uint uid = qEnvironmentVariable("SUDO_UID").toUInt(&ok);
    if (!ok || uid == 0) return std::nullopt;
    const passwd* pw = ::getpwuid(uid_t(uid));
    if (!pw) return std::nullopt;
    // getpwuid's record is overwritten by later lookups, so its strings are copied.
    return Caller{pw->pw_uid, pw->pw_gid, QString::fromLocal8Bit(pw->pw_name), QString::fromLocal8Bit(pw->pw_dir)};
}

gid_t ensureGroup(const QString& name) {
    const QByteArray n = name.toLocal8Bit();
    if (const group* g = ::getgrnam(n.constData())) return g->gr_gid;
    const QString why = runTool(QStringLiteral("groupadd"), {QStringLiteral("--system"), name});
    // Looked up again because groupadd does not report the id it chose.
    const group* g = ::getgrnam(n.constData());
    if (!why.isEmpty() || !g) throw InstallError{QStringLiteral("Не удаётся создать группу операторов «%1»: %2").arg(name, why)};
    return g->gr_gid;
}

bool joinGroup(const Caller& caller, const QString& groupName, gid_t gid) {
    // A group's member list usually leaves out users who have it as their primary group, so that
    // is compared separately.
    if (caller.gid == gid) return false;
    if (const group* g = ::getgrgid(gid))
        for (char** m = g->gr_mem; m && *m; ++m)
            if (caller.name == QString::fromLocal8Bit(*m)) return false;
    // Without --append usermod would drop the user's other supplementary groups.
    const QString why = runTool(QStringLiteral("usermod"), {QStringLiteral("--append"), QStringLiteral("--groups"), groupName, caller.name});
    if (!why.isEmpty())
        throw InstallError{QStringLiteral("Не удаётся включить пользователя «%1» в группу «%2»: %3").arg(caller.name, groupName, why)};
    return true;
}

}  // namespace lv::setup
