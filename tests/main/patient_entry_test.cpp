// The patient group: the change handlers, "Новый" and the patient list's "Принять".
#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

#include "main/windows/PatientEntry.h"
#include "platform/Dialogs.h"

namespace {

// Drives lv::PatientEntry through real Qt edits and check boxes and compares the outcome with the
// shared records. SetUp installs the scripted messages, resets the records and then builds the
// entry over the widgets, so a test starts from empty widgets and a fresh record. From there a
// change in a widget reaches r.LivePatient through the entry's handlers, while the entry's own
// methods also write back into the widgets. Tests read the result from r, from msgs for what the
// operator was told, and from calls for what the entry asked of its host.
class PatientGroup : public ::testing::Test {
public:
    plat::ScriptedMessages msgs;
    // A reference to the object lv::records() hands out, not a copy: the tests and the entry work
    // on the same data, and that data outlives a single test.
    lv::Records& r = lv::records();
    QLineEdit family, name, parent, birthday, card, conclusionOD, conclusionOS;
    QCheckBox male, female;
    std::vector<std::string> calls;
    // Declared last so that it is destroyed first, while the widgets it points to and the calls
    // vector its callbacks write to still exist.
    std::unique_ptr<lv::PatientEntry> entry;

    void SetUp() override {
        plat::setMessages(&msgs);
        // Assigns into the existing object, so r stays valid and nothing from the previous test
        // remains.
        r = lv::Records{};
        lv::PatientEntryHost host;
        host.RedrawChart = [this] { calls.push_back("RedrawChart"); };
        // The flag becomes part of the recorded text, so one comparison of calls checks the order
        // and the argument together.
        host.DrawPointMarkers = [this](bool withResults) {
            calls.push_back(withResults ? "DrawPointMarkers(true)" : "DrawPointMarkers(false)");
        };
        entry = std::make_unique<lv::PatientEntry>(
            lv::PatientWidgets{&family, &name, &parent, &birthday, &male, &female, &card, &conclusionOD, &conclusionOS}, r,
            std::move(host));
    }
    // Takes the pointer back before msgs is destroyed along with the fixture.
    void TearDown() override { plat::setMessages(nullptr); }

    // Inserts one character at a time so that textChanged fires for each prefix, as it does under
    // an operator's hands; setText would fire once for the whole text.
    void type(QLineEdit& e, const QString& text) {
        e.clear();
        for (QChar c : text) e.insert(QString(c));
    }
    // A patient with everything filled in, both eyes examined on both device types.
    void fillEverything() {
        // Setting the widgets also fills r.LivePatient, through the change handlers.
        family.setText("Иванов");
        name.setText("Иван");
        parent.setText("Петрович");
        birthday.setText("1950");
        card.setText("К-17");
        conclusionOD.setText("Норма");
        conclusionOS.setText("Скотома");
        male.setChecked(true);
        auto& s = r.State;
        s.odComplete = s.osComplete = 1;
        s.fixChecksOD = 12; s.fixLossesOD = 3; s.fixChecksOS = 9; s.fixLossesOS = 1;
        s.startLevelOD = 17; s.startLevelOS = 21;
        s.blindSpotOD = 122; s.blindSpotOS = 44;
        s.initialLevelOD[0] = s.initialLevelOS[0] = 25;
        // Entries 1 to 8 become 11 to 18, all nonzero, so an entry missed by a reset shows up.
        for (int i = 1; i <= 8; ++i) s.fluctuation[i] = uint8_t(10 + i);
        s.currentMethodId = 7;
        s.currentMethodCaption = "Макула";
        s.currentEye = lv::kEyeOD;
        for (auto* set : {&r.Data.StoredResultsFullOD, &r.Data.StoredResultsFullOS, &r.Data.StoredResultsShortOD,
                          &r.Data.StoredResultsShortOS, &r.Data.ResultsOD}) {
            // The single 1 lands in examined and the single 2 in resultClass; the later checks use
            // these to tell an untouched point from a reset one.
            for (auto& p : *set) p = lv::PointResult{1, 0, 0, 2, 0, 0, 0, 300};
        }
        r.Data.MethodMaskOD[5].included = 1;
    }
};

TEST_F(PatientGroup, BirthYearTakesOneToFourDigitsAndRefusesAnythingElse) {
    std::vector<int> seen;
    // Qt runs slots in the order they were connected. This one comes after the entry's handler and
    // so reads the year already stored for the current text.
    QObject::connect(&birthday, &QLineEdit::textChanged, [&] { seen.push_back(r.LivePatient.birthYear); });
    type(birthday, "1950");
    EXPECT_EQ(seen, (std::vector<int>{1, 19, 195, 1950}));
    EXPECT_TRUE(msgs.shown.empty());

    // Each refused text shows the message once and keeps the last valid year.
    const char* refused[] = {"19a", "12345", "40000", " 19", "19 ", "-5", "+5", "1.5", "١٩٥٠"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Puts a known valid year back before each text. The refused text is then set whole: typed
        // singly, "12345" would pass through 1234 and store that instead of keeping 1950.
        birthday.setText("1950");
        msgs.shown.clear();
        birthday.setText(QString::fromUtf8(text));
        ASSERT_EQ(msgs.texts(), QStringList{"Используйте только цифры"});
        EXPECT_EQ(r.LivePatient.birthYear, 1950);
        EXPECT_EQ(birthday.text(), QString::fromUtf8(text)) << "the operator's text stays to be mended";
    }
    // Leading zeros count as digits but do not make the number octal: 0042 is 42, not 34.
    birthday.setText("0042");
    EXPECT_EQ(r.LivePatient.birthYear, 42);
    birthday.clear();
    EXPECT_EQ(r.LivePatient.birthYear, 0);
}

TEST_F(PatientGroup, EveryEditFollowsItsTextAndAnEmptiedEditEmptiesItsField) {
    // QString::trimmed() alone would stop at \x01, which is not white space, and leave the blank
    // before it in place.
    family.setText(" \t Иванов \x01");
    name.setText(" Иван ");
    parent.setText(" Петрович ");
    card.setText(" 17 ");
    conclusionOD.setText(" Норма ");
    conclusionOS.setText(" Скотома ");
    auto& p = r.LivePatient;
    EXPECT_EQ(p.surname, "Иванов") << "the surname without blanks and control characters around it";
    EXPECT_EQ(p.firstName, " Иван ");
    EXPECT_EQ(p.patronymic, " Петрович ");
    EXPECT_EQ(p.cardNumber, " 17 ");
    EXPECT_EQ(p.conclusionOD, " Норма ");
    EXPECT_EQ(p.conclusionOS, " Скотома ");

    for (QLineEdit* e : {&family, &name, &parent, &card, &conclusionOD, &conclusionOS}) e->clear();
    EXPECT_EQ(p.surname, "");
    EXPECT_EQ(p.firstName, "");
    EXPECT_EQ(p.patronymic, "");
    EXPECT_EQ(p.cardNumber, "");
    EXPECT_EQ(p.conclusionOD, "");
    EXPECT_EQ(p.conclusionOS, "");

    family.setText("   ");
    EXPECT_EQ(p.surname, "") << "blanks alone are no surname";
}

TEST_F(PatientGroup, SexFollowsTheTickedBoxAndIsEmptyWithNone) {
    EXPECT_EQ(r.LivePatient.sex, "");
    male.setChecked(true);
    EXPECT_EQ(r.LivePatient.sex, "М");
    // Ticking one box unticks the other, which is a change of its own; the stored sex must still
    // end as "Ж" and not as empty.
    female.setChecked(true);
    EXPECT_FALSE(male.isChecked());
    EXPECT_TRUE(female.isChecked());
    EXPECT_EQ(r.LivePatient.sex, "Ж");
    female.setChecked(false);
    EXPECT_FALSE(male.isChecked());
    EXPECT_EQ(r.LivePatient.sex, "") << "neither box ticked";
    // click() emits clicked as well as toggled, while setChecked() emits only toggled, so both
    // ways of changing a box are covered.
    male.click();  // the operator's click
    EXPECT_EQ(r.LivePatient.sex, "М");
    male.click();
    EXPECT_EQ(r.LivePatient.sex, "");
}

TEST_F(PatientGroup, NewClearsThePatientTheCountersAndTheStoredResultsOfTheDeviceType) {
    for (uint8_t type : {lv::kDeviceFull, lv::kDeviceShort}) {
        SCOPED_TRACE(int(type));
        fillEverything();
        // Both result sets were just refilled, so the second pass does not see what the first one
        // reset.
        r.State.deviceType = type;
        calls.clear();
        ASSERT_TRUE(entry->SpeedButton18Click());

        for (QLineEdit* e : {&family, &name, &parent, &birthday, &card, &conclusionOD, &conclusionOS})
            EXPECT_TRUE(e->text().isEmpty());
        EXPECT_FALSE(male.isChecked());
        EXPECT_FALSE(female.isChecked());
        const auto& p = r.LivePatient;
        EXPECT_EQ(p.sex, "") << "no sex, not \"0\"";
        EXPECT_EQ(p.birthYear, 0);
        EXPECT_TRUE(p.surname.isEmpty() && p.firstName.isEmpty() && p.patronymic.isEmpty() && p.cardNumber.isEmpty() &&
                    p.conclusionOD.isEmpty() && p.conclusionOS.isEmpty());
        const auto& s = r.State;
        EXPECT_EQ(s.odComplete + s.osComplete, 0);
        EXPECT_EQ(s.fixChecksOD + s.fixLossesOD + s.fixChecksOS + s.fixLossesOS, 0);
        EXPECT_EQ(s.startLevelOD + s.startLevelOS, 0);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(s.fluctuation[i], 0) << "fluctuation entry " << i;

        const auto& d = r.Data;
        // Relies on kDeviceFull being nonzero and kDeviceShort being zero.
        const auto& resetOD = type ? d.StoredResultsFullOD : d.StoredResultsShortOD;
        const auto& resetOS = type ? d.StoredResultsFullOS : d.StoredResultsShortOS;
        const auto& keptOD = type ? d.StoredResultsShortOD : d.StoredResultsFullOD;
        for (int i = 0; i < lv::kPoints; ++i) {
            for (const auto* set : {&resetOD, &resetOS}) {
                const auto& e = (*set)[size_t(i)];
                // The reset writes fixed values rather than zeros: a point filled with class 2
                // ends as presented 1, kClassAbsolute and 2000.
                ASSERT_EQ(e.presented, 1);
                ASSERT_EQ(e.resultClass, lv::kClassAbsolute);
                ASSERT_EQ(e.reactionTime, 2000);
                ASSERT_EQ(e.examined, 1) << "examined is not touched";
            }
            ASSERT_EQ(keptOD[size_t(i)].resultClass, 2) << "the other device type keeps its results";
            ASSERT_EQ(d.ResultsOD[size_t(i)].resultClass, 2) << "the working results stay";
        }
        // What a new patient does not touch.
        EXPECT_EQ(s.currentMethodId, 7);
        EXPECT_EQ(s.currentMethodCaption, "Макула");
        EXPECT_EQ(s.currentEye, lv::kEyeOD);
        EXPECT_EQ(s.blindSpotOD, 122);
        EXPECT_EQ(s.initialLevelOD[0], 25);
        EXPECT_EQ(d.MethodMaskOD[5].included, 1);
        // Exactly one call of each, in this order; a repeated redraw would fail too.
        EXPECT_EQ(calls, (std::vector<std::string>{"RedrawChart", "DrawPointMarkers(false)"}));
        EXPECT_TRUE(msgs.shown.empty());
    }
}

TEST_F(PatientGroup, TakesAStoredPatientIntoTheEditsAndBothBoxes) {
    // The sex is a QVariant because a NULL column comes as an invalid one, which is a different
    // case from an unknown text such as "0".
    struct Case {
        const char* what;
        QVariant sex;
        bool maleBefore, femaleBefore;
        bool male, female;
        const char* stored;
    } cases[] = {
        {"М over Ж", QString("М"), false, true, true, false, "М"},
        {"Ж over М", QString("Ж"), true, false, false, true, "Ж"},
        {"М again", QString("М"), true, false, true, false, "М"},
        {"NULL over М", QVariant(), true, false, false, false, ""},
        {"unknown over Ж", QString("0"), false, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillEverything();
        // fillEverything ticks male, so the starting boxes have to be set after it.
        male.setChecked(c.maleBefore);
        female.setChecked(c.femaleBefore);
        lv::ArchivePatientRow row{QString(" Петров "), QString("Пётр"), QVariant(), qlonglong(1961), c.sex, QVariant()};
        ASSERT_TRUE(entry->TakeArchivePatient(row));
        EXPECT_EQ(male.isChecked(), c.male);
        EXPECT_EQ(female.isChecked(), c.female);
        const auto& p = r.LivePatient;
        EXPECT_EQ(p.sex, QString::fromUtf8(c.stored));
        // The edit shows the stored surname with its blanks, while the record gets it trimmed by
        // the same rule as typed text.
        EXPECT_EQ(family.text(), " Петров ");
        EXPECT_EQ(p.surname, "Петров");
        EXPECT_EQ(p.firstName, "Пётр");
        EXPECT_EQ(p.patronymic, "") << "a NULL patronymic leaves nothing of the last patient";
        EXPECT_EQ(p.cardNumber, "");
        EXPECT_EQ(p.birthYear, 1961);
        EXPECT_EQ(conclusionOD.text(), "Норма") << "the conclusions are not the list's";
    }
    lv::ArchivePatientRow noYear{QString("Сидоров"), QString("Сидор"), QString("Сидорович"), QVariant(), QString("М"),
                                 QString("5")};
    // The year 1961 from the last case is still in the edit here, so a NULL year has to empty it
    // actively.
    entry->TakeArchivePatient(noYear);
    EXPECT_EQ(birthday.text(), "");
    EXPECT_EQ(r.LivePatient.birthYear, 0);
    EXPECT_EQ(r.LivePatient.cardNumber, "5");
    // msgs is not cleared in this test, so this covers all the rows above, the one without a year
    // included.
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(PatientGroup, NewAndTheArchivePatientWaitWhileAnExaminationRuns) {
    fillEverything();
    r.State.link.examRunning = 1;
    // A copy, so it keeps the old values whatever the two refused calls do to the record.
    const lv::PatientRecord before = r.LivePatient;
    EXPECT_FALSE(entry->SpeedButton18Click());
    EXPECT_FALSE(entry->TakeArchivePatient({QString("Петров"), QString("Пётр"), QVariant(), 1961, QString("Ж"), QVariant()}));
    EXPECT_EQ(r.LivePatient.surname, before.surname);
    EXPECT_EQ(r.LivePatient.sex, "М");
    EXPECT_EQ(r.State.fixChecksOD, 12);
    EXPECT_EQ(r.Data.StoredResultsFullOD[0].resultClass, 2);
    // calls has not been cleared since SetUp, so this also shows that filling the edits and boxes
    // asks for no redraw.
    EXPECT_TRUE(calls.empty());
}

}  // namespace
