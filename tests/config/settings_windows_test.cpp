// The administration window and the two settings windows it opens: the brightness switch, the
// default-method lists, the stimulus time window with TimeSizeStimuls.cfg and the display options
// window with ScrInfo.cfg.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "config/ConfigFiles.h"
#include "main/windows/FormMain.h"
#include "main/windows/SettingsWindows.h"
#include "methods/windows/MethodWindows.h"
#include "platform/Dialogs.h"
#include "platform/windows/RadioGroup.h"

namespace {

// Fixture for the window tests. Each test gets its own temporary folder as the current directory,
// because the settings files are opened by relative name, and starts from freshly reset global
// records with a new main and administration window. Messages and modal dialogs go to the scripted
// object, so a test can inspect them without a user.
class SettingsFolder : public ::testing::Test {
protected:
    plat::ScriptedMessages msgs;
    QTemporaryDir dir;
    // Taken when the fixture is constructed, before SetUp changes the directory, so TearDown can
    // return to it.
    QString previousDir = QDir::currentPath();
    std::unique_ptr<lv::TFormMain> main;
    std::unique_ptr<lv::TFormAdmin> admin;

    void SetUp() override {
        plat::setMessages(&msgs);
        QDir::setCurrent(dir.path());
        // The records are global and outlive a test, so they are reset before either window is
        // built; otherwise values from the previous test would carry over.
        lv::records() = lv::Records{};
        main = std::make_unique<lv::TFormMain>();
        lv::FormMain = main.get();
        admin = std::make_unique<lv::TFormAdmin>();
        lv::FormAdmin = admin.get();
    }
    void TearDown() override {
        lv::FormAdmin = nullptr;
        // The administration window goes before the main window, the reverse of the order in which
        // SetUp built them.
        admin.reset();
        main.reset();
        lv::FormMain = nullptr;
        // The members are destroyed after TearDown, so the process has to leave the temporary
        // folder first; Windows refuses to delete a directory that is some process's current one.
        QDir::setCurrent(previousDir);
        plat::setMessages(nullptr);
    }
    lv::ExamState& state() { return lv::records().State; }
    // Reads a file from the current directory. The marker for a file that can't be opened keeps it
    // distinct from an empty one and matches none of the expected hex strings.
    static QByteArray file(const char* name) {
        QFile f(QString::fromLatin1(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(SettingsFolder, BrightnessSwitchReturnsTheTrackBarTo25) {
    auto& s = state();
    s.brightnessAtStart = 25;
    s.brightness = 25;
    // The same button works as a toggle: this click unlocks the track bar, and the second one
    // locks it and puts the starting value back.
    admin->SpeedButton3Click();
    EXPECT_EQ(s.brightnessChangeAllowed, 1);
    main->TrackBarBright->setValue(40);
    EXPECT_EQ(s.brightness, 40);
    EXPECT_EQ(main->LabelBright->text(), QStringLiteral("40"));
    admin->SpeedButton3Click();
    EXPECT_EQ(s.brightnessChangeAllowed, 0);
    EXPECT_EQ(main->TrackBarBright->value(), 25);
    EXPECT_EQ(main->LabelBright->text(), QStringLiteral("25"));
    EXPECT_EQ(s.brightness, 25);
    const int h = main->TrackBarBright->height(), T = main->TrackBarBright->y();
    // The label follows the track bar, and each product is cut to an integer separately. With h =
    // 100 and T = 40, a value of 25 gives 50 + 40 - 20 = 70.
    EXPECT_EQ(main->LabelBright->y(), int(h * 0.02 * 25) + T - int(T * 0.02 * 25));
    // Setting the value from code moves the bar even while it is locked, so the window has to put
    // it back to 25 itself.
    main->TrackBarBright->setValue(10);  // locked again
    EXPECT_EQ(main->TrackBarBright->value(), 25);
    EXPECT_EQ(s.brightness, 25);
}

TEST_F(SettingsFolder, DefaultMethodListsHoldEverySlot) {
    lv::TFormSetMeasurment chooser;
    lv::FormSetMeasurment = &chooser;
    auto& m = lv::records().Slots;
    m.name[0] = QStringLiteral("Макула");
    m.inUse[0] = 1;
    m.name[1] = QStringLiteral("Глаукома");
    m.inUse[1] = 1;
    m.hasSubmenus[1] = 1;
    m.submenuCount[1] = 2;
    m.submenuName[1][0] = QStringLiteral("Центр");
    m.submenuName[1][1] = QStringLiteral("Периферия");
    int shown = 0;
    msgs.onModal = [&](QDialog& d) {
        // The comparison binds tighter than +=, so the counter grows by one only when the dialog
        // shown is the chooser.
        shown += &d == &chooser;
        return 0;
    };
    admin->SpeedButton4Click();
    lv::FormSetMeasurment = nullptr;
    EXPECT_EQ(shown, 1);
    // An empty entry comes first. Slot 0 has no submenus and gives its bare name, while slot 1
    // gives one "name - submenu" entry for each of its two submenus.
    QStringList want{QString(), QStringLiteral("Макула"), QStringLiteral("Глаукома - Центр"),
                     QStringLiteral("Глаукома - Периферия")};
    for (int i = 2; i < lv::kMenuSlots; ++i) want << QString();  // slots out of use add their empty names
    for (QComboBox* c : {chooser.ComboBox1, chooser.ComboBox2}) {
        QStringList got;
        for (int i = 0; i < c->count(); ++i) got << c->itemText(i);
        EXPECT_EQ(got, want);
    }
}

TEST_F(SettingsFolder, StimulusTimeWindowShowsAndStoresTheUserTime) {
    lv::TFormTimeSize w;
    auto& group = *main->RadioGroupStimuls;
    // A selection other than the first shows, after the window closes, that rewriting the item
    // captions keeps the chosen index.
    group.setItemIndex(1);
    const QStringList shortened{QStringLiteral(" 0.1"), QStringLiteral(" 0.2 "), QStringLiteral(" 0.5"),
                                QStringLiteral(" 10")};

    // Opened and closed untouched with no stored time: an empty fifth item, 0 stored.
    state().userTimeMs = 0;
    w.FormActivate();
    EXPECT_EQ(w.CSpinEdit1->value(), 200);
    EXPECT_TRUE(w.FormDeactivate());
    EXPECT_EQ(group.items(), shortened + QStringList{QString()});
    EXPECT_EQ(group.itemIndex(), 1);
    // The last four bytes hold the time as a little-endian integer, here 0 although the spin box
    // displays 200: an untouched default isn't stored.
    EXPECT_EQ(file(lv::cfg::kTimeSizeStimuls).toHex(), QByteArray("0100000000000000"));
    EXPECT_EQ(state().userTimeActive, 0);

    // One step at a time up to 205: still five items, the last 0.205 s.
    for (int v = 201; v <= 205; ++v) w.CSpinEdit1->setValue(v);
    EXPECT_EQ(group.items(), shortened + QStringList{QStringLiteral("0.205")});
    EXPECT_EQ(state().userTimeMs, 205);

    w.CSpinEdit1->setValue(1500);
    EXPECT_TRUE(w.FormDeactivate());
    EXPECT_EQ(group.items().size(), 5);
    EXPECT_EQ(group.items().last(), QStringLiteral("1.500"));
    EXPECT_EQ(state().userTimeActive, 1);
    // The bytes dc 05 00 00 are 0x05dc, that is 1500 ms, shown in the group as 1.500 seconds.
    EXPECT_EQ(file(lv::cfg::kTimeSizeStimuls).toHex(), QByteArray("01000000dc050000"));

    // Another window opened: the stored time is shown again.
    lv::TFormTimeSize again;
    again.FormActivate();
    EXPECT_EQ(again.CSpinEdit1->value(), 1500);
}

TEST_F(SettingsFolder, DisplayOptionsWindowRewritesScrInfo) {
    lv::TFormQantityScr w;
    auto& s = state();
    // The stored text is the file in hex: one byte for displayMode, then one for printReaction, so
    // {1, 0} becomes 0100.
    struct Case {
        uint8_t displayMode, printReaction;
        const char* stored;
    } cases[] = {{0, 1, "0001"}, {1, 0, "0100"}, {7, 1, "0101"}};  // 7: no button on, stored as 1
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.displayMode));
        // A new window for each case keeps a button checked in the previous case from hiding the
        // one where no button is on.
        lv::TFormQantityScr fresh;
        s.displayMode = c.displayMode;
        s.printReaction = c.printReaction;
        fresh.FormActivate();
        EXPECT_TRUE(fresh.FormDeactivate());
        EXPECT_EQ(file(lv::cfg::kScrInfo).toHex(), QByteArray(c.stored));
        EXPECT_EQ(s.displayMode, c.displayMode == 7 ? 1 : c.displayMode);
        EXPECT_EQ(s.printReaction, c.printReaction);
    }

    // A file that cannot be written: reported, and the values stay as they were.
    s.displayMode = 0;
    s.printReaction = 1;
    w.FormActivate();
    // Both controls are set opposite to the state, so unchanged values afterwards prove that
    // nothing was copied when the write failed.
    w.RadioButton2->setChecked(true);
    w.CheckBox1->setChecked(false);
    // The cases above left a real file here. A directory of the same name makes opening it for
    // writing fail whatever the user's permissions.
    QFile::remove(lv::cfg::kScrInfo);
    ASSERT_TRUE(QDir().mkdir(lv::cfg::kScrInfo));
    EXPECT_FALSE(w.FormDeactivate());
    EXPECT_EQ(s.displayMode, 0);
    EXPECT_EQ(s.printReaction, 1);
    // Stops the test when no message was recorded, since back() must not be called on an empty
    // list.
    ASSERT_FALSE(msgs.texts().isEmpty());
    EXPECT_TRUE(msgs.texts().back().contains(QStringLiteral("ScrInfo.cfg")));
}

}  // namespace

namespace {

lv::MethodMenuSlots activeMenu() {
    lv::MethodMenuSlots m;
    m.name[0] = QStringLiteral("Макула");
    m.methodId[0] = 10;
    m.name[1] = QStringLiteral("Глаукома");
    m.methodId[1] = 11;
    m.submenuCount[1] = 3;
    m.submenuName[1][0] = QStringLiteral("Центр");
    m.submenuName[1][1] = QStringLiteral("Периферия");
    m.submenuName[1][2] = QStringLiteral("Скрининг");
    m.name[4] = QStringLiteral("Макула");  // the same name again: the later slot wins
    m.methodId[4] = 14;
    // Flags left from an earlier choice, in a slot that no case selects, so the test can see
    // whether they get cleared.
    m.chosen[7] = 1;
    m.submenuChosen[7][0] = 1;
    return m;
}

}  // namespace

// The default method applied at start-up from ActivMeasurment.cfg's texts.
TEST(ActiveMethod, SlotAndSubMethodFromTheStoredText) {
    // Mode 0 looks up text1 and mode 1 text2; the other text is ignored, as the fifth row shows.
    // Modes 5 and -1 select nothing, but 5 still clears the old flags while -1 leaves them.
    // "Глаукома - Скрининг" resolves to slot 1, submenu index 2; "Макула" matches slots 0 and 4
    // and ends with 4 and its id 14.
    struct Case {
        int8_t mode;
        QString text1, text2;
        int slot, methodId;
        QString caption;
        int chosenSlot, chosenSub;  // -1: no chosen flag set
        bool flagsCleared;
    } cases[] = {
        {0, QStringLiteral("Глаукома - Скрининг"), {}, 1, 11, QStringLiteral("Глаукома - Скрининг"), 1, 2, true},
        {1, QStringLiteral("Глаукома - Центр"), QStringLiteral("Макула"), 4, 14, QStringLiteral("Макула"), -1, -1, true},
        {0, QStringLiteral("Тотальная "), {}, 0, -1, QStringLiteral("прежний"), -1, -1, true},
        {0, QStringLiteral("Глаукома - Нет такого"), {}, 0, -1, QStringLiteral("прежний"), -1, -1, true},
        {0, {}, QStringLiteral("Макула"), 0, -1, QStringLiteral("прежний"), -1, -1, true},
        {5, QStringLiteral("Макула"), QStringLiteral("Макула"), 0, -1, QStringLiteral("прежний"), -1, -1, true},
        {-1, QStringLiteral("Макула"), QStringLiteral("Макула"), 0, -1, QStringLiteral("прежний"), -1, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SCOPED_TRACE(c.text1.toStdString());
        lv::ExamState s;
        // The id -1 and the old caption are markers: when the text matches nothing, both must come
        // through unchanged.
        s.currentMethodId = -1;
        s.currentMethodCaption = QStringLiteral("прежний");
        s.activeMode = c.mode;
        s.choiceText1 = c.text1;
        s.choiceText2 = c.text2;
        lv::MethodMenuSlots m = activeMenu();
        lv::ApplyActiveMethodChoice(s, m);
        EXPECT_EQ(s.currentSlot, c.slot);
        EXPECT_EQ(s.currentMethodId, c.methodId);
        EXPECT_EQ(s.currentMethodCaption, c.caption);
        for (int i = 0; i < lv::kMenuSlots; ++i) {
            // Only the row with mode -1 keeps the flags of slot 7. In the other rows a flag may be
            // set only at the chosen slot and submenu, for the first row chosen[1] and
            // submenuChosen[1][2].
            const bool leftOver = !c.flagsCleared && i == 7;
            EXPECT_EQ(m.chosen[i], (i == c.chosenSlot || leftOver) ? 1 : 0) << i;
            for (int k = 0; k < lv::kSubmenus; ++k)
                EXPECT_EQ(m.submenuChosen[i][k], ((i == c.chosenSlot && k == c.chosenSub) || (leftOver && k == 0)) ? 1 : 0)
                    << i << "/" << k;
        }
    }
}

namespace {

// Beside the administration window, at its top plus the top of the window's button in its panel.
TEST_F(SettingsFolder, WindowsOpenBesideTheAdministrationWindow) {
    admin->move(100, 50);
    // The width includes the window frame, because move() and pos() also refer to the frame's
    // corner.
    const int right = 100 + admin->frameGeometry().width();
    lv::TFormTimeSize time;
    lv::FormTimeSize = &time;
    QPoint shownAt;
    msgs.onModal = [&](QDialog& d) {
        // The position is caught while the dialog is being shown, so it must already be placed by
        // then.
        shownAt = d.pos();
        return 0;
    };
    admin->SpeedButton7Click();
    lv::FormTimeSize = nullptr;
    EXPECT_EQ(shownAt, QPoint(right, 50 + 320));
    // Moved away first, so that the next check proves FormActivate places the window itself and
    // doesn't rely on the button click.
    time.move(0, 0);
    time.FormActivate();
    EXPECT_EQ(time.pos(), QPoint(right, 50 + 320));
    lv::TFormQantityScr display;
    display.FormActivate();
    // Same left edge, but this window's button sits higher in the panel: 50 + 264 = 314 against
    // 370 for the time window.
    EXPECT_EQ(display.pos(), QPoint(right, 50 + 264));
}

}  // namespace
