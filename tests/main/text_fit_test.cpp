// Every window of the workstation, opened offscreen with the program's fonts and language, has
// room for its captions, and its groups' frames and titles stay clear of the boxes and buttons
// they hold (tests/support/TextFit.h). The catalogue windows and a quick button are looked at
// with long method names too, and where they sit and how their grids and device-type choice are laid out.
// LORVANE_TEXTFIT_SHOTS=folder also writes each window as a PNG there.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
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
#include "methods/MethodTables.h"
#include "platform/Db.h"
#include "platform/windows/RadioGroup.h"
#include "platform/Dialogs.h"
#include "platform/windows/Interface.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/TextFit.h"
#include "tests/support/MainWindowRig.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

using lvtest::TextFit;

// The windows as the program's start-up creates them.
class Windows : public lvtest::MainWindowRig {
public:
    int shown_ = 0;

    void SetUp() override {
        plat::prepareInterface();
        ASSERT_NO_FATAL_FAILURE(enterFolder({.archive = lvtest::MainWindowOptions::ShippedArchive}));
        connectPerimeter();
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
        MainWindowRig::TearDown();
    }

    QStringList look(QWidget* w, bool close = true) {
        w->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Painted once: a line edit places its text as it paints.
        const QPixmap shot = w->grab();
        const QString shots = qEnvironmentVariable("LORVANE_TEXTFIT_SHOTS");
        if (!shots.isEmpty()) {
            const QString file = w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
            shot.save(QDir(shots).filePath(QStringLiteral("%1 %2.png").arg(++shown_).arg(file)));
        }
        QStringList cuts = TextFit(w, true).check();
        if (close) w->hide();
        return cuts;
    }

    // Stores a plain method of one point under the name, as the generator would.
    void storeMethod(const QString& name) {
        plat::Db db(QStringLiteral("Lorvane"));
        lv::MethodToSave m;
        m.name = name;
        m.od[0][1] = m.os[0][79] = 1;
        m.createDate = QStringLiteral("31.12.2026");
        QString error;
        ASSERT_TRUE(lv::saveMethod(db, m, &error)) << error.toStdString();
    }

    // The row of a catalogue list that holds the name, brought into view.
    static QModelIndex rowOf(lv::MethodGrid& grid, const QString& name) {
        for (size_t r = 0; r < grid.rows().size(); ++r)
            if (grid.rows()[r].NAME_MENU.toString() == name) {
                const QModelIndex i = grid.table->model()->index(int(r), 0);
                grid.table->scrollTo(i);
                return i;
            }
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }
};

const QString kLongName =
    QStringLiteral("Проверочная методика периферии и центрального поля зрения для контроля после лечения");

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

// The method menu, the open and delete windows, the generator and the default method with a long
// method name: the lists show it whole, the edits from its start.
TEST_F(Windows, TheCatalogueWindowsShowALongMethodName) {
    lv::CreateWindows();
    time.vc.advance(2500);
    ASSERT_NO_FATAL_FAILURE(storeMethod(kLongName));
    QStringList cuts;

    // Put on the second quick button: its slot clicked, the method double-clicked in the list.
    lv::TFormColveMenu& menu = *lv::FormColveMenu;
    menu.show();
    QTest::mouseClick(menu.Edit[1], Qt::LeftButton);
    const QModelIndex row = rowOf(*menu.DBGridMenu, kLongName);
    const QPoint at = menu.DBGridMenu->table->visualRect(row).center();
    QTest::mouseClick(menu.DBGridMenu->table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(menu.DBGridMenu->table->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(menu.Edit[1]->text(), kLongName);
    menu.Edit[1]->clearFocus();
    cuts += look(&menu);

    // Loaded into the generator from the open window with "Извлечь".
    lv::FormCreateMeasurment->show();
    lv::TFormMeasurmentIns& ins = *lv::FormMeasurmentIns;
    ins.show();
    QTest::mouseClick(ins.DBGrid1->table->viewport(), Qt::LeftButton, {},
                      ins.DBGrid1->table->visualRect(rowOf(*ins.DBGrid1, kLongName)).center());
    QTest::mouseClick(ins.SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(lv::FormCreateMeasurment->Edit1->text(), kLongName);
    cuts += look(&ins);
    cuts += look(lv::FormCreateMeasurment);
    cuts += look(lv::FormMeasurmentDelete);

    // Picked as the default method from the list.
    lv::TFormSetMeasurment& choice = *lv::FormSetMeasurment;
    choice.SetChoiceLists({QString(), kLongName}, {QString()});
    choice.show();
    QTest::mouseClick(choice.ComboBox1, Qt::LeftButton);
    QTest::keyClick(choice.ComboBox1, Qt::Key_Down);  // the empty entry
    QTest::keyClick(choice.ComboBox1, Qt::Key_Down);
    ASSERT_EQ(choice.ComboBox1->currentText(), kLongName);
    cuts += look(&choice);

    EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
}

// A long name put on a quick button by the method menu: the button shows its start and "…" in a
// font still readable, the menu reopened and closed again keeps the whole name in the slot, and
// the button chooses the method under its whole name.
TEST_F(Windows, AQuickButtonShowsTheStartOfALongName) {
    lv::CreateWindows();
    time.vc.advance(2500);
    ASSERT_NO_FATAL_FAILURE(storeMethod(kLongName));
    lv::TFormColveMenu& menu = *lv::FormColveMenu;
    lv::TFormMain& main = *lv::FormMain;
    main.show();
    for (int round = 0; round < 2; ++round) {
        menu.show();
        if (round == 0) {
            QTest::mouseClick(menu.Edit[1], Qt::LeftButton);
            const QPoint at = menu.DBGridMenu->table->visualRect(rowOf(*menu.DBGridMenu, kLongName)).center();
            QTest::mouseClick(menu.DBGridMenu->table->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(menu.DBGridMenu->table->viewport(), Qt::LeftButton, {}, at);
        }
        EXPECT_EQ(menu.Edit[1]->text(), kLongName) << "round " << round;
        QTest::mouseClick(menu.SpeedButton1, Qt::LeftButton);  // "Закрыть"
        EXPECT_EQ(lv::records().Slots.name[1], kLongName) << "round " << round;
    }
    QToolButton* b = main.btnSpeedButton[1];
    const QString shown = b->text();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(kLongName.startsWith(shown.chopped(1).trimmed())) << shown.toStdString();
    EXPECT_GE(shown.size(), 20) << shown.toStdString();
    EXPECT_GE(b->font().pointSizeF(), 8);
    const QStringList cuts = look(&main, false);
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();

    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(lv::records().State.currentMethodCaption, kLongName);
}

// The default method's refusal of an entry of more than 255 bytes, in the message box the operator
// sees: an entry of one unbroken run of letters does not push the text out of the box.
TEST_F(Windows, TheMessageRefusingALongDefaultMethodFitsItsBox) {
    lv::CreateWindows();
    time.vc.advance(2500);
    const QString entry = QString(200, QChar(u'М')) + QStringLiteral(" - ") + QString(53, QChar(u'п'));
    lv::TFormSetMeasurment& w = *lv::FormSetMeasurment;
    w.SetChoiceLists({QString(), entry}, {QString()});
    w.show();
    QTest::mouseClick(w.ComboBox1, Qt::LeftButton);
    QTest::keyClick(w.ComboBox1, Qt::Key_Down);  // the empty entry
    QTest::keyClick(w.ComboBox1, Qt::Key_Down);
    ASSERT_TRUE(w.ComboBox1->currentText() == entry);

    plat::setMessages(nullptr);  // the real message box
    QStringList cuts;
    QString text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        text = box->text();
        cuts = look(box, false);
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    });
    poll.start(10);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);  // "Принять"
    plat::setMessages(&msgs);
    EXPECT_TRUE(text.contains(QStringLiteral("255"))) << text.toStdString();
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join('\n').toStdString();
    EXPECT_TRUE(w.isVisible()) << "the entry stays to be changed";
}

// The grids of the method menu, the open and the delete window: titles in bold, the first column
// at the grid's left edge; the generator's two device types side by side, each taken by a click.
TEST_F(Windows, TheCatalogueWindowsAreLaidOutAsDesigned) {
    lv::CreateWindows();
    time.vc.advance(2500);
    lv::FormCreateMeasurment->show();
    const std::pair<QDialog*, lv::MethodGrid*> grids[] = {{lv::FormColveMenu, lv::FormColveMenu->DBGridMenu.get()},
                                                          {lv::FormMeasurmentIns, lv::FormMeasurmentIns->DBGrid1.get()},
                                                          {lv::FormMeasurmentDelete, lv::FormMeasurmentDelete->DBGrid1.get()}};
    for (const auto& [window, grid] : grids) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        window->show();
        QHeaderView* h = grid->table->horizontalHeader();
        EXPECT_LE(h->geometry().left(), grid->table->frameWidth()) << "no row-number column before the first";
        // The title as the grid draws it has clearly more ink than the same text in the same
        // font without bold, drawn black on white.
        auto ink = [](const QImage& img) {
            int dark = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 96;
            return dark;
        };
        const QRect section(h->sectionViewportPosition(0), 0, h->sectionSize(0), h->height());
        const int drawn = ink(h->grab(section).toImage());
        QImage plain(section.size(), QImage::Format_RGB32);
        plain.fill(Qt::white);
        {
            QPainter p(&plain);
            QFont f = h->font();
            f.setBold(false);
            p.setFont(f);
            p.drawText(plain.rect(), Qt::AlignCenter, h->model()->headerData(0, Qt::Horizontal).toString());
        }
        const int regular = ink(plain);
        EXPECT_GT(drawn, regular * 5 / 4) << "ink of the title: " << drawn << " as drawn, " << regular << " without bold";
        window->hide();
    }

    plat::RadioGroup* type = lv::FormCreateMeasurment->RadioGroup2;
    QRadioButton* full = type->button(0);
    QRadioButton* small = type->button(1);
    EXPECT_EQ(full->text(), "Полный");
    EXPECT_EQ(small->text(), "Малый");
    EXPECT_EQ(full->geometry().top(), small->geometry().top()) << "one row";
    EXPECT_GE(small->geometry().left(), full->geometry().right()) << "two columns";
    QTest::mouseClick(small, Qt::LeftButton);
    EXPECT_EQ(lv::FormCreateMeasurment->EditedType(), lv::kGenShort);
    QTest::mouseClick(full, Qt::LeftButton);
    EXPECT_EQ(lv::FormCreateMeasurment->EditedType(), lv::kGenFull);
}

// The sub-method choosers open centred on the main window, every time they open in a run.
TEST_F(Windows, TheChoosersOpenOnTheMainWindow) {
    lv::CreateWindows();
    time.vc.advance(2500);
    lv::TFormMain& main = *lv::FormMain;
    main.show();
    main.move(150, 60);
    std::vector<QPoint> centres;
    msgs.onModal = [&](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        centres.push_back(d.frameGeometry().center());
        d.reject();
        return d.result();
    };
    // "Меридианы" (one of four) twice, then "Специальный скрининг" (any of four).
    for (int slot : {5, 5, 7}) QTest::mouseClick(main.btnSpeedButton[size_t(slot)], Qt::LeftButton);
    ASSERT_EQ(centres.size(), 3u);
    const QPoint want = main.frameGeometry().center();
    // Within the few pixels of a frame the window system adds after the window is placed.
    for (const QPoint& c : centres)
        EXPECT_LE((c - want).manhattanLength(), 8) << c.x() << "," << c.y() << " for " << want.x() << "," << want.y();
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
