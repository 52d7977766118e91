// The nine method buttons and the two sub-method choosers they open.
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "main/windows/MethodButtons.h"
#include "methods/windows/SubMethodChoosers.h"
#include "platform/Dialogs.h"

namespace {

// Presses method buttons and checks which slot and method become current and which sub-method
// flags are set. The fixture fills some menu slots, gives MethodButtons one bare tool button per
// slot and lets a script stand in for the operator. A click on a slot with sub-methods opens a
// chooser, which ScriptedMessages hands to onModal; the script works it, and the dialog's result
// decides between recording the choice and leaving everything as it was. The constants are slot
// indices, not counts: kOneOfThree is slot 3 and kOneOfFive slot 6.
constexpr int kPlain = 0, kOneOfThree = 3, kSeveralOfFive = 4, kSeveralOfThree = 5, kOneOfFive = 6;

class MethodGroup : public ::testing::Test {
public:
    plat::ScriptedMessages msgs;
    // A reference to the records the whole program shares, so what one test leaves there would
    // reach the next unless SetUp resets it.
    lv::Records& r = lv::records();
    // Declared before buttons, so destroyed after it: MethodButtons is given raw pointers to these
    // widgets.
    std::array<std::unique_ptr<QToolButton>, lv::kMenuSlots> owned;
    std::unique_ptr<lv::MethodButtons> buttons;
    std::unique_ptr<lv::TFormMenuMeasurment> one;
    std::unique_ptr<lv::TFormSetMeasurFix> several;
    // The host callbacks in the order they came, which lets a test check the order as well as the
    // calls.
    std::vector<std::string> calls;
    QStringList titles;  // the chooser's title while shown

    void SetUp() override {
        plat::setMessages(&msgs);
        // Assigns through the reference: the shared object gets new contents and stays the same
        // object. It must come before the slots are filled.
        r = lv::Records{};
        auto& m = r.Slots;
        // Fills one slot with method id 10 * (i + 1), so slots 3, 4, 5 and 6 hold 40, 50, 60 and
        // 70. Sub-methods are named after the slot and counted from 1: item 1 of "Макула" is
        // "Макула/2".
        auto slot = [&](int i, const QString& name, int count, int severalAllowed) {
            m.name[i] = name;
            m.inUse[i] = 1;
            m.methodId[i] = 10 * (i + 1);
            m.hasSubmenus[i] = count ? 1 : 0;
            m.submenuCount[i] = uint8_t(count);
            m.severalAllowed[i] = uint8_t(severalAllowed);
            for (int k = 0; k < count; ++k) m.submenuName[i][k] = QStringLiteral("%1/%2").arg(name).arg(k + 1);
        };
        slot(kPlain, "Центральное поле зрения", 0, 0);
        slot(kOneOfThree, "Макула", 3, 0);
        slot(kSeveralOfFive, "Глаукома", 5, 1);
        slot(kSeveralOfThree, "Меридианы", 3, 1);
        slot(kOneOfFive, "Гемианопсия", 5, 0);
        std::array<QToolButton*, lv::kMenuSlots> raw{};
        for (int i = 0; i < lv::kMenuSlots; ++i) {
            owned[size_t(i)] = std::make_unique<QToolButton>();
            raw[size_t(i)] = owned[size_t(i)].get();
        }
        one = std::make_unique<lv::TFormMenuMeasurment>();
        several = std::make_unique<lv::TFormSetMeasurFix>();
        // MethodButtons finds its choosers through these globals; pointing them at the fixture's
        // own windows lets a test look at a chooser after it has closed.
        lv::FormMenuMeasurment = one.get();
        lv::FormSetMeasurFix = several.get();
        // The reset callback notes the caption as it stands at the call. The expected
        // "ResetCurrentEye:Макула" therefore also proves that the new caption was set before the
        // eye was reset.
        buttons = std::make_unique<lv::MethodButtons>(
            raw, r,
            lv::MethodButtonsHost{[this] { calls.push_back("ResetCurrentEye:" + r.State.currentMethodCaption.toStdString()); },
                                  [this] { calls.push_back("DrawMethodCaption"); }});
        // A method in use before the test presses anything.
        r.State.currentSlot = kPlain;
        r.State.currentMethodId = 10;
        r.State.currentMethodCaption = m.name[kPlain];
    }
    // Runs before the members are destroyed, so no global is left pointing at a chooser or message
    // object that is gone.
    void TearDown() override {
        lv::FormMenuMeasurment = nullptr;
        lv::FormSetMeasurFix = nullptr;
        plat::setMessages(nullptr);
    }
    // The chooser as the operator sees it: shown, then whatever act does, then closed by its
    // close box if act left it open.
    template <class Chooser>
    void script(std::function<void(Chooser&)> act) {
        // Captures act by value because the handler runs at a later click, when script() has long
        // returned. A new script replaces the one before it.
        msgs.onModal = [this, act](QDialog& d) {
            auto* c = dynamic_cast<Chooser*>(&d);
            EXPECT_NE(c, nullptr) << "the wrong chooser opened";
            if (!c) return int(QDialog::Rejected);
            // One chooser may be shown several times in a test, so an earlier acceptance is
            // cleared before the script acts.
            d.setResult(QDialog::Rejected);
            d.show();
            titles << d.windowTitle();
            act(*c);
            // Closing a visible QDialog rejects it, so a script that does nothing counts as a
            // cancel.
            if (d.isVisible()) d.close();
            return d.result();
        };
    }
    // Copies the slot's row of flags as integers, one per possible sub-method, so a failed
    // comparison prints numbers.
    std::vector<int> flags(int slot) const {
        return {r.Slots.submenuChosen[slot], r.Slots.submenuChosen[slot] + lv::kSubmenus};
    }
    // Of use only from inside a script: once the chooser is closed, isVisible() is false for its
    // buttons too.
    std::vector<int> shownItems(lv::TFormMenuMeasurment& c) {
        std::vector<int> v;
        for (int k = 0; k < lv::kSubmenus; ++k) v.push_back(c.SpeedButton[size_t(k)]->isVisible());
        return v;
    }
};

TEST_F(MethodGroup, RefreshGivesTheButtonsTheSlotsNamesAndHidesUnusedSlots) {
    // This slot was in use after the set-up, while slot 1 was never filled; both must end up
    // hidden.
    r.Slots.inUse[kOneOfThree] = 0;
    buttons->RefreshMeasurementButtons();
    EXPECT_EQ(owned[kPlain]->text(), "Центральное поле зрения");
    EXPECT_EQ(owned[kSeveralOfFive]->text(), "Глаукома");
    EXPECT_FALSE(owned[kPlain]->isHidden());
    EXPECT_TRUE(owned[kOneOfThree]->isHidden());
    EXPECT_TRUE(owned[1]->isHidden());
}

TEST_F(MethodGroup, APlainMethodIsChosenAtOnce) {
    r.Slots.hasSubmenus[1] = 0;
    r.Slots.name[1] = "Периферическое поле зрения";
    r.Slots.methodId[1] = 20;
    owned[1]->click();
    EXPECT_TRUE(msgs.modalTitles.empty()) << "no chooser";
    EXPECT_EQ(r.State.currentMethodId, 20);
    EXPECT_EQ(r.State.currentSlot, 1);
    // A plain method resets the eye without the DrawMethodCaption call that follows a choice made
    // in a chooser.
    EXPECT_EQ(calls, (std::vector<std::string>{"ResetCurrentEye:Периферическое поле зрения"}));
}

TEST_F(MethodGroup, OneOfThreeShowsThreeButtonsAndRecordsThePressedOne) {
    // Leaves marks in another slot, so that the zeros expected there later show they were cleared
    // and not merely never set.
    r.Slots.chosen[kSeveralOfFive] = 1;
    r.Slots.submenuChosen[kSeveralOfFive][0] = r.Slots.submenuChosen[kSeveralOfFive][4] = 1;
    int heightShown = 0;
    std::vector<int> items;
    // Capturing locals by reference is fine here: the script runs within the click below, before
    // that call returns.
    script<lv::TFormMenuMeasurment>([&](lv::TFormMenuMeasurment& c) {
        heightShown = c.height();
        items = shownItems(c);
        EXPECT_EQ(c.SpeedButton[1]->text(), "Макула/2");
        c.SpeedButton[1]->click();
    });
    owned[kOneOfThree]->click();
    EXPECT_EQ(titles, QStringList{"Макула"});
    EXPECT_EQ(items, (std::vector<int>{1, 1, 1, 0, 0}));
    // Three items instead of five take 50 off the height. It must be given back on closing, or the
    // next slot with five items would open too low.
    EXPECT_EQ(heightShown, lv::TFormMenuMeasurment::kDesignedHeight - 50);
    EXPECT_EQ(one->height(), lv::TFormMenuMeasurment::kDesignedHeight) << "its designed height once closed";
    EXPECT_EQ(flags(kOneOfThree), (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(flags(kSeveralOfFive), (std::vector<int>{0, 0, 0, 0, 0})) << "a choice clears every other slot";
    EXPECT_EQ(r.Slots.chosen[kOneOfThree], 1);
    EXPECT_EQ(r.Slots.chosen[kSeveralOfFive], 0);
    EXPECT_EQ(r.State.currentMethodId, 40);
    EXPECT_EQ(r.State.currentSlot, kOneOfThree);
    EXPECT_EQ(r.State.currentMethodCaption, "Макула");
    EXPECT_EQ(calls, (std::vector<std::string>{"ResetCurrentEye:Макула", "DrawMethodCaption"}));

    // Five sub-methods: every button, the designed height.
    script<lv::TFormMenuMeasurment>([&](lv::TFormMenuMeasurment& c) {
        heightShown = c.height();
        items = shownItems(c);
        c.SpeedButton5Click();
    });
    // The second choice also clears the flag the first one set in slot 3, so sub-methods stay
    // marked in one slot at a time.
    owned[kOneOfFive]->click();
    EXPECT_EQ(items, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(heightShown, lv::TFormMenuMeasurment::kDesignedHeight);
    EXPECT_EQ(flags(kOneOfFive), (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(flags(kOneOfThree), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(MethodGroup, CancellingEitherChooserKeepsTheMethodInUse) {
    // The method in use: the second sub-method of the one-of-three slot.
    script<lv::TFormMenuMeasurment>([](lv::TFormMenuMeasurment& c) { c.SpeedButton2Click(); });
    owned[kOneOfThree]->click();
    // Choosing the starting method made callbacks of its own; without this the check for no calls
    // would fail in every case.
    calls.clear();
    const auto before = flags(kOneOfThree);

    struct Case {
        const char* what;
        int slot;
        // Installs the case's script just before its click, since msgs holds one handler at a
        // time.
        std::function<void()> arm;
    } cases[] = {
        {"one of five, close box", kOneOfFive,
         [&] { script<lv::TFormMenuMeasurment>([](lv::TFormMenuMeasurment&) {}); }},
        {"one of five, Esc", kOneOfFive,
         [&] { script<lv::TFormMenuMeasurment>([](lv::TFormMenuMeasurment& c) { c.reject(); }); }},
        {"several, close box with boxes ticked", kSeveralOfFive, [&] {
             // A tick lives in the window only; without the confirming button it must not reach
             // the slot's flags.
             script<lv::TFormSetMeasurFix>([](lv::TFormSetMeasurFix& c) { c.CheckBox[0]->setChecked(true); });
         }},
        {"window never shown", kSeveralOfThree, [&] { msgs.onModal = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arm();
        owned[size_t(c.slot)]->click();
        // With no handler nothing is shown and no title is added, so titles.back() would still be
        // that of the case before.
        if (msgs.onModal) {
            EXPECT_EQ(titles.back(), r.Slots.name[c.slot]) << "the chooser showed the new slot's name";
        }
        EXPECT_EQ(r.State.currentSlot, kOneOfThree);
        EXPECT_EQ(r.State.currentMethodCaption, "Макула");
        EXPECT_EQ(r.State.currentMethodId, 40);
        EXPECT_EQ(flags(kOneOfThree), before);
        // The slot that was opened and cancelled gets no flags, and the method in use keeps the
        // ones it had.
        EXPECT_EQ(flags(c.slot), (std::vector<int>{0, 0, 0, 0, 0}));
        EXPECT_EQ(r.Slots.chosen[kOneOfThree], 1);
        EXPECT_TRUE(calls.empty()) << "the eye keeps its results and points";
        EXPECT_EQ(one->height(), lv::TFormMenuMeasurment::kDesignedHeight);
    }
}

TEST_F(MethodGroup, SeveralOfFiveRecordsTheTickedBoxesOfTheShownOnes) {
    std::vector<int> shown;
    script<lv::TFormSetMeasurFix>([&](lv::TFormSetMeasurFix& c) {
        shown.clear();
        for (auto* b : c.CheckBox) shown.push_back(b->isVisible());
        c.CheckBox[0]->setChecked(true);
        c.CheckBox[2]->setChecked(true);
        c.CheckBox[4]->setChecked(true);
        // The confirming button copies the ticks into the flags: boxes 0, 2 and 4 give 1, 0, 1, 0,
        // 1.
        c.SpeedButton1->click();
    });
    owned[kSeveralOfFive]->click();
    EXPECT_EQ(titles, QStringList{"Глаукома"});
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(flags(kSeveralOfFive), (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(r.Slots.chosen[kSeveralOfFive], 1);
    EXPECT_EQ(r.State.currentMethodId, 50);
    EXPECT_EQ(several->height(), lv::TFormSetMeasurFix::kDesignedHeight);
    EXPECT_EQ(calls, (std::vector<std::string>{"ResetCurrentEye:Глаукома", "DrawMethodCaption"}));

    // For a slot of three the ticks stay, box 5 is hidden and gives no flag.
    std::vector<int> ticks;
    script<lv::TFormSetMeasurFix>([&](lv::TFormSetMeasurFix& c) {
        shown.clear();
        ticks.clear();
        for (auto* b : c.CheckBox) {
            shown.push_back(b->isVisible());
            ticks.push_back(b->isChecked());
        }
        EXPECT_EQ(c.CheckBox[1]->text(), "Меридианы/2");
        c.SpeedButton1Click();
    });
    owned[kSeveralOfThree]->click();
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 0, 0}));
    // The chooser is the same window as before, so it opens with the ticks of the last slot. Box 4
    // is still ticked though hidden, and recording must stop at the slot's count of three: the
    // flags become 1, 0, 1, 0, 0.
    EXPECT_EQ(ticks, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(flags(kSeveralOfThree), (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(flags(kSeveralOfFive), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(r.State.currentMethodId, 60);

    // Confirmed with nothing ticked: no flag, the slot not chosen, its method set all the same.
    script<lv::TFormSetMeasurFix>([](lv::TFormSetMeasurFix& c) {
        // The ticks outlast the closing, so they are removed by hand, the hidden boxes included,
        // as slot 4 shows all five again.
        for (auto* b : c.CheckBox) b->setChecked(false);
        c.SpeedButton1Click();
    });
    owned[kSeveralOfFive]->click();
    EXPECT_EQ(flags(kSeveralOfFive), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(flags(kSeveralOfThree), (std::vector<int>{0, 0, 0, 0, 0}));
    // chosen follows the flags and not the confirmation: it is 0 here, although the current slot
    // and method do change.
    EXPECT_EQ(r.Slots.chosen[kSeveralOfFive], 0);
    EXPECT_EQ(r.State.currentMethodId, 50);
    EXPECT_EQ(r.State.currentSlot, kSeveralOfFive);
}

TEST_F(MethodGroup, OnlyAMarkOfOneOpensTheCheckBoxes) {
    // A damaged menu file may hold any byte: only 1 means several at once.
    struct Case {
        int severalAllowed;
        bool checkBoxes;
    } cases[] = {{0, false}, {1, true}, {2, false}, {255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.severalAllowed);
        r.Slots.severalAllowed[kOneOfThree] = uint8_t(c.severalAllowed);
        bool sawBoxes = false, sawButtons = false;
        // Set directly and not through script(), which would report the other chooser as a
        // failure; here the handler only notes which type came. It rejects each time, so no case
        // changes the records for the next.
        msgs.onModal = [&](QDialog& d) {
            sawBoxes = dynamic_cast<lv::TFormSetMeasurFix*>(&d) != nullptr;
            sawButtons = dynamic_cast<lv::TFormMenuMeasurment*>(&d) != nullptr;
            return int(QDialog::Rejected);
        };
        owned[kOneOfThree]->click();
        EXPECT_EQ(sawBoxes, c.checkBoxes);
        EXPECT_EQ(sawButtons, !c.checkBoxes);
    }
}

// With both globals null, MethodButtons has to supply a chooser itself. The script still reaches
// it, because it recognises the window by type and not by address.
TEST_F(MethodGroup, ChoosersOfTheirOwnWhenTheStartUpMadeNone) {
    lv::FormMenuMeasurment = nullptr;
    lv::FormSetMeasurFix = nullptr;
    script<lv::TFormMenuMeasurment>([](lv::TFormMenuMeasurment& c) { c.SpeedButton3Click(); });
    owned[kOneOfThree]->click();
    EXPECT_EQ(flags(kOneOfThree), (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(r.State.currentMethodId, 40);
}

TEST_F(MethodGroup, ADamagedSlotCountShowsNoMoreThanFiveItems) {
    // A slot has room for five sub-method names, so a count of 9 must be held to five before names
    // or buttons are indexed by it.
    r.Slots.submenuCount[kOneOfThree] = 9;
    std::vector<int> items;
    // Only looks and leaves the window to the close box, so the bad count is tested for display
    // and not for recording.
    script<lv::TFormMenuMeasurment>([&](lv::TFormMenuMeasurment& c) { items = shownItems(c); });
    owned[kOneOfThree]->click();
    EXPECT_EQ(items, (std::vector<int>{1, 1, 1, 1, 1}));
}

}  // namespace
