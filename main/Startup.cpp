#include "main/Startup.h"

#include <QApplication>
#include <QDialog>
#include <exception>

#include "archive/windows/ArchiveWindows.h"
#include "device/windows/FormSizePoint.h"
#include "device/windows/FormTestLorvane.h"
#include "main/windows/FormMain.h"
#include "main/windows/SettingsWindows.h"
#include "methods/windows/FormCreateMeasurment.h"
#include "methods/windows/MethodWindows.h"
#include "platform/windows/Application.h"
#include "platform/Dialogs.h"
#include "platform/Process.h"
#include "platform/windows/MessageBoxes.h"

namespace lv {

void CreateWindows() {
    FormMain = new TFormMain();
    // An error in the set-up is reported and the other windows are still created.
    try {
        FormMain->FormCreate();
    } catch (const plat::ProcessExit&) {
        throw;
    } catch (const std::exception& e) {
        plat::showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        plat::showErrorBox(QString());
    }
    auto& r = records();
    FormArc = new TFormArc();
    FormAdmin = new TFormAdmin(FormMain);  // centred on the main window
    FormTimeSize = new TFormTimeSize();
    FormTestLorvane = new TFormTestLorvane(r.State, [](uint8_t b) {
        if (FormMain) FormMain->Link.Send(b);
    });
    FormQantityScr = new TFormQantityScr();
    FormOrder = new TFormOrder();
    FormMenuMeasurment = new TFormMenuMeasurment();
    FormColveMenu = new TFormColveMenu();
    FormSetMeasurment = new TFormSetMeasurment();
    FormSetMeasurFix = new TFormSetMeasurFix();
    FormCreateMeasurment = new TFormCreateMeasurment();
    FormMeasurmentDelete = new TFormMeasurmentDelete();
    FormMeasurmentIns = new TFormMeasurmentIns();
    FormPatientData = new TFormPatientData();
    FormStat = new TFormStat();
    FormSizePoint = new TFormSizePoint(r.State, [](int type) {
        if (FormMain) FormMain->Link.SendFixationMark(type);
    });
    FormSizePoint->SetCentreOn(FormMain);
}

void ShutDownOnTermination() {
    if (FormMain) {
        FormMain->CloseOpenWindows();
        FormMain->FormDestroy();
    }
    plat::exitNow(1);
}

int RunWorkstation(int argc, char** argv) {
    // A termination request before the windows exist finds nothing to write: code 1 at once.
    plat::catchTermination(1);
    plat::rememberArguments(argc, argv);
    plat::setApplicationTitle(QStringLiteral("Lorvane"));
    const bool first = plat::acquireInstanceLock("OneOnly");
    plat::Application app(argc, argv);
    plat::useMessageBoxes();
    if (!first) {
        plat::showMessage(QStringLiteral("Другой экземпляр приложения уже работает!"));
        return 1;
    }
    try {
        // Also a termination during the start-up's messages shuts down properly.
        plat::onTermination([] { ShutDownOnTermination(); });
        CreateWindows();
        FormMain->show();
        app.exec();
    } catch (const std::exception& e) {
        plat::showErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        plat::showErrorBox(QString());
    }
    // The main window's destruction: the shut-down routine, then the process ends with code 1.
    if (FormMain) FormMain->FormDestroy();
    plat::exitNow(1);
}

}  // namespace lv
