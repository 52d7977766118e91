#pragma once
// The real main window over a working folder made from the shipped one, in virtual time against
// the simulated perimeter: the fixture of the main-window tests. A test reaches the window as w,
// the clock as time.vc and the perimeter as sim.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "archive/ArchiveSave.h"
#include "main/windows/FormMain.h"
#include "platform/Process.h"
#include "tests/support/Workstation.h"
#include "tools/simulator/SimSerialLine.h"

namespace lvtest {

struct MainWindowOptions {
    enum Archive {
        NoArchive,       // the folder only
        ShippedArchive,  // a copy of the build's archive as the data source "Lorvane"
        EmptyArchive,    // an empty archive of the tests' own, reached through source
    };
    Archive archive = NoArchive;
    bool ledTestAtStart = true;  // false: the day's first start skips the LED test
};

class MainWindowRig : public ::testing::Test, public ScriptedServices {
public:
    VirtualTime time;
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    QString source;  // the empty archive's data source
    std::unique_ptr<lv::sim::SimPerimeter> sim;
    std::unique_ptr<lv::TFormMain> w;

    // The working folder made current, its archive, no records left from an earlier test.
    void enterFolder(const MainWindowOptions& o) {
        if (o.ledTestAtStart) {
            ASSERT_NO_FATAL_FAILURE(copyShippedFolder(dir.path()));
            QDir::setCurrent(dir.path());
        } else {
            ASSERT_NO_FATAL_FAILURE(enterWorkingFolder(dir.path()));
        }
        if (o.archive == MainWindowOptions::ShippedArchive) {
            ASSERT_NO_FATAL_FAILURE(useShippedArchive(dir.path()));
        }
        lv::records() = lv::Records{};
        if (o.archive == MainWindowOptions::EmptyArchive) {
            ASSERT_NO_FATAL_FAILURE(createArchive(dir.path(), source));
        }
    }
    // A new simulated perimeter on the line that the next opened port reaches.
    void connectPerimeter(const lv::sim::PatientConfig& patient = {}) {
        sim = std::make_unique<lv::sim::SimPerimeter>(time.vc, patient);
        plat::setSerialLineFactory(sim->lineFactory());
    }
    // The window as the program builds it at start-up.
    void create() {
        w = std::make_unique<lv::TFormMain>();
        lv::FormMain = w.get();
        if (!source.isEmpty()) w->Save->setDataSource(source);
        w->FormCreate();
    }
    void TearDown() override {
        w.reset();
        lv::FormMain = nullptr;
        plat::setSerialLineFactory(nullptr);
        sim.reset();
        QDir::setCurrent(previousDir);
    }
};

}  // namespace lvtest
