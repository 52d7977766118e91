// The installer program: lorvane-setup [--target FOLDER] [DISTRIBUTION]
#include "setup/OperatorsGroup.h"
#include "setup/SetupMessages.h"
#include "setup/SetupWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <unistd.h>

using namespace lv::setup;

// Turns the command line into SetupOptions and opens the installer window, or reports a problem in
// a dialog and ends with code 2. The checks are chained: the source is looked at only once the
// program folder passed, and the group, needed only for root, only once the source passed, so the
// first problem found is the one shown. A failed check leaves programFolder or sourceRoot empty,
// and that is what the test before the window goes by. Once the window is up, exitRequested
// carries the exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("target"), QStringLiteral("Program folder (default %1).").arg(kDefaultProgramFolder),
                      QStringLiteral("folder"), kDefaultProgramFolder});
    parser.addPositionalArgument(QStringLiteral("distribution"),
                                 QStringLiteral("Folder holding \"Work\" and \"Data\" (default: the installer's own folder)."));
    parser.process(app);

    QString problem;
    SetupOptions options;
    options.programFolder = checkProgramFolder(parser.value(QStringLiteral("target")), &problem);
    const QStringList rest = parser.positionalArguments();
    const QString source = rest.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(rest.first()).absoluteFilePath();
    if (!options.programFolder.isEmpty()) {
        options.sourceRoot = checkFolder(source, &problem);
        if (!options.sourceRoot.isEmpty() && !QFileInfo(options.sourceRoot).isDir()) {
            problem = QStringLiteral("Не найдена папка установки «%1»").arg(options.sourceRoot);
            options.sourceRoot.clear();
        }
    }
    // Root installs for the operators' group.
    options.shared = ::geteuid() == 0;
    if (options.shared && !options.sourceRoot.isEmpty()) {
        options.group = operatorsGroupName(&problem);
        if (options.group.isEmpty()) options.sourceRoot.clear();
    }
    if (options.programFolder.isEmpty() || options.sourceRoot.isEmpty() || rest.size() > 1) {
        // With two positional arguments and no failed check, problem is still empty, so the help
        // text is shown instead.
        showMessage(problem.isEmpty() ? parser.helpText() : problem, QStringLiteral("Ошибка"), MessageIcon::Error);
        return 2;
    }

    TForm1 form(options);
    QObject::connect(&form, &TForm1::exitRequested, &app, [](int code) { QCoreApplication::exit(code); });
    form.show();
    return app.exec();
}
