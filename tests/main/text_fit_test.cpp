// Every window of the workstation, opened offscreen with the program's fonts and language, has
// room for its captions (tests/support/TextFit.h). LORVANE_TEXTFIT_SHOTS=folder also writes each
// window as a PNG there.
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "archive/windows/ArchiveWindows.h"
#include "device/windows/FormSizePoint.h"
#include "device/windows/FormTestLorvane.h"
#include "main/windows/FormMain.h"
#include "main/windows/SettingsWindows.h"
#include "main/Startup.h"
#include "methods/windows/FormCreateMeasurment.h"
#include "methods/windows/MethodWindows.h"
#include "methods/windows/SubMethodChoosers.h"
#include "platform/Dialogs.h"
#include "platform/Interface.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/TextFit.h"
#include "tests/support/Workstation.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

using lvtest::TextFit;

class Windows : public ::testing::Test, public lvtest::ScriptedServices {
public:
    lvtest::VirtualTime time;
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    std::unique_ptr<lv::sim::SimPerimeter> sim;
    int shown_ = 0;

    void SetUp() override {
        plat::prepareInterface();
        lvtest::copyShippedFolder(dir.path());
        lvtest::useShippedArchive(dir.path());
        QDir::setCurrent(dir.path());
        lv::records() = lv::Records{};
        sim = std::make_unique<lv::sim::SimPerimeter>(time.vc);
        plat::setSerialLineFactory(sim->lineFactory());
        // Modal windows opened by another window are checked on their own.
        msgs.onModal = [](QDialog&) { return 0; };
    }
    void TearDown() override {
        auto drop = [](auto*& w) {
            delete w;
            w = nullptr;
        };
        drop(lv::FormSizePoint), drop(lv::FormStat), drop(lv::FormPatientData), drop(lv::FormMeasurmentIns);
        drop(lv::FormMeasurmentDelete), drop(lv::FormCreateMeasurment), drop(lv::FormSetMeasurFix);
        drop(lv::FormSetMeasurment), drop(lv::FormColveMenu), drop(lv::FormMenuMeasurment), drop(lv::FormOrder);
        drop(lv::FormQantityScr), drop(lv::FormTestLorvane), drop(lv::FormTimeSize), drop(lv::FormAdmin);
        drop(lv::FormArc);
        delete lv::FormMain;
        plat::setSerialLineFactory(nullptr);
        QDir::setCurrent(previousDir);
    }

    QStringList look(QWidget* w) {
        w->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("LORVANE_TEXTFIT_SHOTS");
        if (!shots.isEmpty()) {
            const QString file = w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
            w->grab().save(QDir(shots).filePath(QStringLiteral("%1 %2.png").arg(++shown_).arg(file)));
        }
        QStringList cuts = TextFit(w).check();
        w->hide();
        return cuts;
    }
};

TEST_F(Windows, EveryCaptionFitsItsControl) {
    lv::CreateWindows();
    time.vc.advance(2500);
    ASSERT_NE(lv::FormMain, nullptr);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Tahoma"))).family(), QStringLiteral("Tahoma"))
        << "the Tahoma of fonts-wine is registered";

    QStringList cuts = look(lv::FormMain);
    auto& r = lv::records();
    // The choosers as the shipped menu opens them: the meridians one at a time, the quadrants together.
    r.State.currentSlot = 5;
    r.State.currentMethodCaption = r.Slots.name[5];
    cuts += look(lv::FormMenuMeasurment);
    r.State.currentSlot = 7;
    r.State.currentMethodCaption = r.Slots.name[7];
    cuts += look(lv::FormSetMeasurFix);
    // The generator with its sub-method column shown.
    lv::FormCreateMeasurment->show();
    lv::FormCreateMeasurment->CheckBox1->setChecked(true);
    cuts += look(lv::FormCreateMeasurment);
    for (QWidget* w : std::initializer_list<QWidget*>{
             lv::FormAdmin, lv::FormTimeSize, lv::FormQantityScr, lv::FormOrder, lv::FormColveMenu,
             lv::FormSetMeasurment, lv::FormMeasurmentIns, lv::FormMeasurmentDelete, lv::FormArc,
             lv::FormPatientData, lv::FormStat, lv::FormTestLorvane, lv::FormSizePoint})
        cuts += look(w);

    EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
}

// Qt's own texts and the calendar in Russian, and dates as day.month.year, on any machine.
TEST_F(Windows, QtsOwnTextsTheCalendarAndDatesAreRussian) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat), "31.12.2026");

    lv::TFormStat stat;
    stat.show();
    stat.MonthCalendar1->setSelectedDate(QDate(2026, 12, 31));
    auto* month = stat.MonthCalendar1->findChild<QToolButton*>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "Декабрь");
    QTest::mouseClick(stat.MonthCalendar1->findChild<QToolButton*>("qt_calendar_nextmonth"), Qt::LeftButton);
    EXPECT_EQ(month->text(), "Январь") << "capital after a change of page";
    EXPECT_EQ(month->menu()->actions().first()->text(), "Январь");
    auto* view = stat.MonthCalendar1->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), "пн");
}

}  // namespace
