// The catalogue windows: the method menu, the generator's grid, editing and save, the open and
// delete windows, the default-method and eye order windows; and the generator rendered to PNG.
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "config/ConfigFiles.h"
#include "main/windows/FormMain.h"
#include <QToolButton>
#include "methods/MethodSlots.h"
#include "methods/windows/GeneratorImage.h"
#include "methods/windows/FormCreateMeasurment.h"
#include "methods/windows/MethodWindows.h"
#include "platform/windows/RadioGroup.h"
#include "tests/methods/MethodsFixture.h"

namespace {

using lvtest::flagsOf;
using lvtest::Points;
using lvtest::pointsOf;

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison never
// takes a missing file for an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ---- the generator's grid ----

TEST(GeneratorGrid, FrameAndPositionsOfA400Image) {
    // The centre is half of each side, rounded down: 391 gives 195 and 289 gives 144. In both
    // images checked here the radius is half the shorter side less 24: 200 - 24 = 176 and 144 - 24
    // = 120.
    const lv::ChartGeometry g = lv::GeneratorGrid::frameFor(400, 400);
    EXPECT_EQ(g.centreX, 200);
    EXPECT_EQ(g.centreY, 200);
    EXPECT_EQ(g.radius, 176);
    EXPECT_EQ(g.referenceDiameter, 348);
    // Diameters in pixels, from the outermost ring inwards.
    const int want[22] = {335, 327, 320, 311, 303, 285, 267, 249, 227, 176, 147,
                          136, 121, 105, 91,  83,  75,  64,  60,  48,  33,  10};
    for (int k = 0; k < 22; ++k) EXPECT_EQ(g.rings[size_t(k)].diameter, want[k]) << k;
    const lv::ChartGeometry wide = lv::GeneratorGrid::frameFor(391, 289);
    EXPECT_EQ(wide.centreX, 195);
    EXPECT_EQ(wide.centreY, 144);
    EXPECT_EQ(wide.radius, 120);

    lv::GeneratorGrid grid;
    // build fills the positions, boxes and availability for both types from one frame. A
    // position's index is 78 * quadrant + number, with the quadrants in the order upper left,
    // upper right, lower right, lower left; number 1 is therefore found at 1, 79, 157 and 235.
    grid.build(g);
    for (int type : {lv::kGenFull, lv::kGenShort}) {
        const auto& p = grid.positions[size_t(type)];
        EXPECT_EQ(p[1], (lv::PixelPoint{194, 194}));
        // The right and lower quadrants are reflections of the upper left one: a coordinate v
        // becomes 2 * 200 - v - 3, so 194 turns into 203.
        EXPECT_EQ(p[79], (lv::PixelPoint{203, 194}));
        EXPECT_EQ(p[157], (lv::PixelPoint{203, 203}));
        EXPECT_EQ(p[235], (lv::PixelPoint{194, 203}));
        EXPECT_EQ(p[0], (lv::PixelPoint{182, 194}));
    }
    // Full type only: 43 and 44 of the lower quadrants are 9 pixels higher.
    const auto& full = grid.positions[lv::kGenFull];
    // 199 is number 43 of the lower right quadrant, and 78 + 43 is the same number in the upper
    // right. With y for the upper one, the full type's expression comes to 388 - y and the short
    // type's to 397 - y, which is the difference of 9.
    EXPECT_EQ(full[199].y, full[78 + 43].y + 3 + 2 * (200 - full[78 + 43].y - 3) - 9);
    EXPECT_EQ(grid.positions[lv::kGenShort][199].y, 2 * 200 - grid.positions[lv::kGenShort][78 + 43].y - 3);
    // The box reaches 5 pixels to each side of its position: 194 - 5 = 189, with a width of 10.
    EXPECT_EQ(grid.boxes[lv::kGenFull][1].left, 189);
    EXPECT_EQ(grid.boxes[lv::kGenFull][1].width, 10);
}

// The two types have different numbers of positions, but within a type both eyes have equally
// many, because the left eye's table is the right eye's mirrored.
TEST(GeneratorGrid, EachTypeAndEyeHasItsPositions) {
    lv::GeneratorGrid grid;
    grid.build(lv::GeneratorGrid::frameFor(400, 400));
    for (int eye : {lv::kGenOD, lv::kGenOS}) {
        EXPECT_EQ(grid.availableCount(lv::kGenFull, eye), 189);
        EXPECT_EQ(grid.availableCount(lv::kGenShort, eye), 207);
    }
    // mirrorIndex exchanges the left and right quadrants and keeps the number within the quadrant.
    // Walking over all indexes checks the whole table, where the counts alone could hide two
    // errors that cancel out.
    for (int type : {lv::kGenFull, lv::kGenShort})
        for (int i = 0; i < lv::kPoints; ++i)
            ASSERT_EQ(grid.available[size_t(type)][lv::kGenOS][size_t(lv::mirrorIndex(i))],
                      grid.available[size_t(type)][lv::kGenOD][size_t(i)]) << type << " " << i;
    // q is the quadrant, 0 to 3 in the order upper left, upper right, lower right, lower left, and
    // p the number within it.
    auto at = [&](int type, int eye, int q, int p) { return grid.available[size_t(type)][size_t(eye)][size_t(78 * q + p)]; };
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOD, 2, 52), 1);  // 52: lower right for OD
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOD, 3, 52), 0);
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOS, 3, 52), 1);
    EXPECT_EQ(at(lv::kGenShort, lv::kGenOD, 2, 52), 0);
    EXPECT_EQ(at(lv::kGenShort, lv::kGenOD, 1, 77), 1);  // 77: short type, upper right for OD
    EXPECT_EQ(at(lv::kGenShort, lv::kGenOS, 0, 77), 1);
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOD, 1, 77), 0);
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOD, 0, 8), 0);
    EXPECT_EQ(at(lv::kGenFull, lv::kGenOD, 1, 8), 1);
}

// ---- the windows against a private archive ----

class Catalogue : public lvtest::MethodArchive {
public:
    // ins and del keep a plain pointer to gen, so gen has to be created before them and destroyed
    // after them.
    std::unique_ptr<lv::TFormCreateMeasurment> gen;
    std::unique_ptr<lv::TFormMeasurmentIns> ins;
    std::unique_ptr<lv::TFormMeasurmentDelete> del;

    // The base SetUp runs first, before anything inherited from the archive fixture is used. The
    // window is 400 by 400 at a scale of 1, so the pixel coordinates in the tests below agree with
    // frameFor(400, 400).
    void SetUp() override {
        lvtest::MethodArchive::SetUp();
        lv::records().ScreenScale = 1.0f;
        gen = std::make_unique<lv::TFormCreateMeasurment>();
        gen->DataSource = source;
        gen->resize(400, 400);
        ins = std::make_unique<lv::TFormMeasurmentIns>();
        ins->DataSource = source;
        ins->Generator = gen.get();
        del = std::make_unique<lv::TFormMeasurmentDelete>();
        del->DataSource = source;
        del->Generator = gen.get();
    }
    // The windows go in the reverse order of their creation, and the archive they work on goes
    // last.
    void TearDown() override {
        del.reset();
        ins.reset();
        gen.reset();
        lvtest::MethodArchive::TearDown();
    }
    // The double-click handler gets no coordinates and works on what the last mouse move found, so
    // the move has to come first.
    void hoverAndToggle(int x, int y) {
        gen->ImageMeasurmentMouseMove(x, y);
        gen->ImageMeasurmentDblClick();
    }
    // Returns a copy of the flags, so call it again after a change; an earlier result does not
    // follow the window.
    lv::PointFlags layer(int type, int eye, int l) { return gen->Layers[size_t(type)][size_t(eye)][size_t(l)]; }
};

// The name and the point set beforehand show that activation clears them. It also takes the type
// from the shared exam state, starts on the left eye and layer 0, and widens the window beside the
// image: 400 + 133 + 20 = 553.
TEST_F(Catalogue, ActivationStartsCleanOnTheDeviceType) {
    gen->Edit1->setText("старое");
    gen->Layers[0][0][0][5] = 1;
    lv::records().State.deviceType = lv::kDeviceShort;
    gen->FormActivate();
    EXPECT_EQ(gen->ImageMeasurment->image.size(), QSize(400, 400));
    EXPECT_EQ(gen->width(), 400 + 133 + 20);
    EXPECT_EQ(gen->height(), 430);
    EXPECT_EQ(gen->Edit1->text(), "");
    EXPECT_EQ(gen->EditedType(), lv::kGenShort);
    EXPECT_EQ(gen->GeneratorEye, lv::kGenOS);
    EXPECT_EQ(gen->EditedLayer(), 0);
    EXPECT_TRUE(pointsOf(layer(0, 0, 0)).empty());
    gen->FormDeactivate();
    // Deactivation takes the extra 153 pixels off again, which brings back the 400 that the next
    // activation starts from.
    EXPECT_EQ(gen->width(), 400);
    // "Наличие меню" selects layer 1.
    gen->FormActivate();
    gen->CheckBox1->setChecked(true);
    EXPECT_EQ(gen->EditedLayer(), 1);
    // The window itself has not been shown, so isVisible would be false whatever the panel's
    // state; isVisibleTo asks whether the panel would show along with its window.
    EXPECT_TRUE(gen->Panel3->isVisibleTo(gen.get()));
}

TEST_F(Catalogue, ADoubleClickTogglesEveryBoxAtTheLastHoverWithItsMirror) {
    gen->FormActivate();
    // Without an earlier mouse move there is no position to toggle, and the click must leave all
    // layers empty.
    gen->ImageMeasurmentDblClick();  // nothing hovered yet
    for (auto& t : gen->Layers)
        for (auto& e : t)
            for (auto& l : e) ASSERT_TRUE(pointsOf(l).empty());

    gen->SpeedButton5Click();  // OD
    // Position 1 has its box from x = 189 and position 79 from x = 198, each 10 wide, so x = 198
    // lies in both. One click sets both points on the right eye and their mirrors on the left,
    // which are the same two numbers exchanged.
    hoverAndToggle(198, 194);  // in the boxes of position 1 upper left and upper right
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOD, 0)), (Points{1, 79}));
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOS, 0)), (Points{79, 1}));
    gen->ImageMeasurmentMouseMove(5, 5);  // away from every point: the last hover is kept
    EXPECT_FALSE(gen->HandCursor);
    // The kept hover still names 1 and 79, so this click takes the same two points away again,
    // although the pointer is elsewhere.
    gen->ImageMeasurmentDblClick();
    EXPECT_TRUE(pointsOf(layer(lv::kGenFull, lv::kGenOD, 0)).empty());

    // Position 52 in the lower left: OD lacks it, OS has it.
    const lv::PixelPoint p52 = gen->Grid.positions[lv::kGenFull][3 * 78 + 52];
    gen->ImageMeasurmentMouseMove(p52.x, p52.y);
    EXPECT_FALSE(gen->HandCursor);
    gen->SpeedButton6Click();
    // The pointer is moved again after the change of eye, because a move looks up the positions of
    // the eye being edited.
    gen->ImageMeasurmentMouseMove(p52.x, p52.y);
    EXPECT_TRUE(gen->HandCursor);

    // Layer 3 of the sub-methods: only that layer changes, on both eyes.
    gen->SpeedButton5Click();
    gen->CheckBox1->setChecked(true);
    // Item indexes count from 0 and sub-method layers from 1, so index 2 edits layer 3.
    gen->RadioGroup1->setItemIndex(2);
    // Position 100 is number 22 of the upper right quadrant (78 + 22). Its mirror is number 22 of
    // the upper left, so the left eye gets 22.
    const lv::PixelPoint p = gen->Grid.positions[lv::kGenFull][100];
    hoverAndToggle(p.x, p.y);
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOD, 3)), (Points{100}));
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOS, 3)), (Points{22}));
    for (int l : {0, 1, 2, 4, 5}) EXPECT_TRUE(pointsOf(layer(lv::kGenFull, lv::kGenOD, l)).empty()) << l;
    EXPECT_EQ(gen->ImageMeasurment->image.pixelColor(p.x, p.y), QColor(0, 128, 0)) << "drawn green";
    // There was no move in between, so the click meets position 100 again and clears the point in
    // both eyes.
    gen->ImageMeasurmentDblClick();
    EXPECT_TRUE(pointsOf(layer(lv::kGenFull, lv::kGenOS, 3)).empty());
}

// The layers of the type being edited are the ones stored. The point put into the short type must
// not show up in set 1, which belongs to the full type and stays all zeros.
TEST_F(Catalogue, SaveStoresTheEditedTypeAndRefusesAnEmptyName) {
    gen->FormActivate();
    EXPECT_FALSE(gen->SpeedButton2Click());
    EXPECT_EQ(msgs.texts(), QStringList{"Не введено название методики"});
    gen->Edit1->setText("  ");  // blanks are a name
    // The name field is the one condition for a plain method: it is saved below without a single
    // point.
    gen->Layers[lv::kGenShort][lv::kGenOD][0] = flagsOf({3});  // the other type's layer
    // The creation date is day.month.year whatever the locale.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The date is read before and after the save, so a run that crosses midnight still finds one
    // of the two.
    const QString before = QDate::currentDate().toString("dd.MM.yyyy");
    ASSERT_TRUE(gen->SpeedButton2Click());
    const QString after = QDate::currentDate().toString("dd.MM.yyyy");
    // The default locale holds for the whole process and has to be put back for the tests that
    // follow.
    QLocale::setDefault(locale);
    {
        plat::DbQuery q(*db);
        ASSERT_TRUE(q.exec("select CREATEDATE from MeasurmentMenu where MEASUR_ID=1", {}) && q.next());
        EXPECT_TRUE(q.text("CREATEDATE") == before || q.text("CREATEDATE") == after) << q.text("CREATEDATE").toStdString();
    }
    ASSERT_TRUE(gen->SpeedButton2Click()) << "a second save stores another method";
    EXPECT_EQ(count("select count(*) as n from MeasurmentMenu where TYPEMEASUR='П'"), 2);
    EXPECT_EQ(points(1), QString("  0").repeated(39));
    // Each plain save stores two sets, one per eye, so two saves bring the counter to 4.
    EXPECT_EQ(gen->PointSetCounter, 4);

    // "Новый" clears the layers and sub-method names, not the name or the boxes.
    gen->CheckBox1->setChecked(true);
    gen->CheckBox2->setChecked(true);
    gen->SubEdit[0]->setText("Центр");
    gen->SpeedButton4Click();
    EXPECT_EQ(gen->Edit1->text(), "  ");
    EXPECT_TRUE(gen->CheckBox1->isChecked() && gen->CheckBox2->isChecked());
    EXPECT_EQ(gen->SubEdit[0]->text(), "");
    // The full type is being edited, yet the short type's layer is empty too: the clearing covers
    // both types.
    EXPECT_TRUE(pointsOf(layer(lv::kGenShort, lv::kGenOD, 0)).empty());

    // A database that cannot be reached: a message and nothing stored.
    gen->CheckBox1->setChecked(false);  // the plain method, which needs no sub-method
    // msgs collects the messages of the whole test, so it is emptied before a step whose messages
    // are compared exactly.
    msgs.shown.clear();
    gen->DataSource = "DRIVER={NoSuchDriver};Database=/nonexistent";
    EXPECT_FALSE(gen->SpeedButton2Click());
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы"});
}

// Loading treats three cases apart: a reference to a set fills its layer, -1 empties the layer,
// and a Null name leaves the field as it is. The field and the layer are filled beforehand because
// on a fresh window the last two would look the same.
TEST_F(Catalogue, OpenLoadsAStoredMethodIntoTheGenerator) {
    lv::MethodToSave sub;
    sub.name = "Глаукома";
    sub.withSubmenus = true;
    sub.severalAllowed = true;
    sub.submenuNames = {"A", "B", "C", "", ""};
    sub.od[1] = flagsOf({1, 2});
    sub.os[1] = flagsOf({80});
    sub.os[2] = flagsOf({81});
    ASSERT_TRUE(lv::saveMethod(*db, sub));  // OD 1 -> set 1; OS 1, 2 -> sets 2, 3; OD 2 is -1
    ASSERT_TRUE(db->exec("update MeasurmentMenu set SUB_MENU3=NULL"));
    gen->FormActivate();
    gen->SubEdit[2]->setText("прежнее");
    gen->Layers[lv::kGenFull][lv::kGenOD][2] = flagsOf({7});
    // Activation reads the list from the archive, so a window has to be activated again after the
    // tables change.
    ins->FormActivate();
    ASSERT_EQ(ins->DBGrid1->rows().size(), 1u);
    ins->SpeedButton1Click();
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(gen->Edit1->text(), "Глаукома");
    EXPECT_TRUE(gen->CheckBox1->isChecked());
    EXPECT_TRUE(gen->CheckBox2->isChecked());
    EXPECT_EQ(gen->SubEdit[1]->text(), "B");
    EXPECT_EQ(gen->SubEdit[2]->text(), "прежнее") << "a Null name keeps the field";
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOD, 1)), (Points{1, 2}));
    EXPECT_TRUE(pointsOf(layer(lv::kGenFull, lv::kGenOD, 2)).empty()) << "-1 clears the layer";
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOS, 2)), (Points{81}));

    // A plain method over it keeps the sub-method layers.
    lv::MethodToSave plain;
    plain.name = "Макула";
    plain.od[0] = flagsOf({40});
    // The first method took sets 1 to 3, so this one gets set 4 for the right eye and set 5 for
    // the left.
    ASSERT_TRUE(lv::saveMethod(*db, plain));
    ins->FormActivate();
    // Rows count from 0; row 1 is the plain method just saved.
    ins->DBGrid1->setCurrent(1);
    ins->SpeedButton1Click();
    EXPECT_FALSE(gen->CheckBox1->isChecked());
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOD, 0)), (Points{40}));
    // The plain method has no sub-method layers of its own, so the points loaded before it stay in
    // layer 1, out of use while the box is unticked.
    EXPECT_EQ(pointsOf(layer(lv::kGenFull, lv::kGenOD, 1)), (Points{1, 2}));

    // A missing set, a damaged one, an empty list.
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {
        {"not a number", "update MeasurmentPoints set POINTS='12x' where COUNTPOINT=5"},  // the plain one's OS set
        {"missing set", "delete from MeasurmentPoints where COUNTPOINT=5"},
        {"no rows", "update MeasurmentMenu set ISDELETED=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db->exec(c.sql));
        ins->FormActivate();
        ins->DBGrid1->setCurrent(1);
        msgs.shown.clear();
        ins->SpeedButton1Click();
        EXPECT_EQ(msgs.texts(), QStringList{"Данные прочесть не удалось"});
    }
}

TEST_F(Catalogue, DeleteAsksAndHidesTheMethodFromEveryList) {
    lv::MethodToSave m;
    m.name = "Удаляемый";
    ASSERT_TRUE(lv::saveMethod(*db, m));
    gen->FormActivate();
    del->FormActivate();
    // The scripted answers take the place of the operator. After No the row must still be counted
    // as not deleted.
    msgs.answers = {plat::Answer::No};
    del->SpeedButton1Click();
    EXPECT_EQ(msgs.shown.back().text, "Вы хотите удалить документ");
    EXPECT_EQ(msgs.shown.back().caption, "Предупреждение");
    EXPECT_EQ(count("select count(*) as n from MeasurmentMenu where ISDELETED=0"), 1);
    msgs.answers = {plat::Answer::Yes};
    del->SpeedButton1Click();
    EXPECT_EQ(count("select count(*) as n from MeasurmentMenu where ISDELETED=0"), 0);
    ins->FormActivate();
    EXPECT_TRUE(ins->DBGrid1->rows().empty());
    // The delete only marks the method's row; its point sets stay in the archive.
    EXPECT_EQ(points(1), QString("  0").repeated(39));
    // An empty list: a confirmed delete changes nothing and says nothing.
    msgs.shown.clear();
    msgs.answers = {plat::Answer::Yes};
    del->FormActivate();
    del->SpeedButton1Click();
    // The one message is the question itself. It is asked even when the list has no row to delete.
    EXPECT_EQ(msgs.shown.size(), 1u);
}

// Methods 1 and 2 are of the full and the short type, and 3 is full but marked deleted, so a full
// device lists just the first. Picking a row changes the slot at once; closing packs the slots,
// writes the file and refreshes the buttons.
TEST_F(Catalogue, TheMethodMenuFillsSlotsAndWritesTheFileOnClose) {
    lv::MethodToSave m;
    m.name = "Макула";
    ASSERT_TRUE(lv::saveMethod(*db, m));
    m.name = "Короткий";
    m.full = false;
    ASSERT_TRUE(lv::saveMethod(*db, m));
    m.name = "Удалён";
    // m is used again for each method, so the type has to be set back to full after the short one.
    m.full = true;
    ASSERT_TRUE(lv::saveMethod(*db, m));
    ASSERT_TRUE(db->exec("update MeasurmentMenu set ISDELETED=1 where MEASUR_ID=3"));

    auto& menuSlots = lv::records().Slots;
    // A slot left from earlier, which the test empties further on.
    menuSlots.name[0] = "Старый";
    menuSlots.inUse[0] = 1;
    lv::TFormColveMenu menu;
    menu.DataSource = source;
    int refreshed = 0;
    menu.RefreshButtons = [&] { ++refreshed; };
    menu.FormActivate();
    EXPECT_EQ(menu.RadioGroup1->itemIndex(), 0);
    ASSERT_EQ(menu.DBGridMenu->rows().size(), 1u) << "only undeleted methods of the device type";
    // Slots are counted from 1 here and by EditClick, but from 0 in the edit and slot arrays. Slot
    // 1 is selected from the start although no edit is highlighted yet.
    EXPECT_EQ(menu.selectedSlot(), 1);
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(menu.highlighted(n));
    menu.EditClick(4);
    EXPECT_TRUE(menu.highlighted(4));
    menu.EditClick(7);
    EXPECT_FALSE(menu.highlighted(4));
    EXPECT_TRUE(menu.highlighted(7));
    menu.DBGridMenuDblClick();  // slot 7, while 2 to 6 are empty
    EXPECT_EQ(menu.Edit[6]->text(), "Макула");
    // The 1 is the number of the right-eye set that "Макула" got when it was stored.
    EXPECT_EQ(menuSlots.refsOD[6][0], 1);
    menu.EditClick(1);
    menu.SpeedButton2Click();  // the old slot goes at "Закрыть"
    // Edit 1 has been emptied and only edit 7 holds a method, so closing moves slot 7 to the first
    // place. The method then sits at index 0 and index 1 is free.
    ASSERT_TRUE(menu.SpeedButton1Click());
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(menuSlots.name[0], "Макула");
    EXPECT_EQ(menuSlots.inUse[0], 1);
    EXPECT_EQ(menuSlots.inUse[1], 0);
    // Reading into a fresh structure shows what the file itself holds and not what is still in
    // memory.
    lv::MethodMenuSlots back;
    ASSERT_EQ(lv::cfg::readMenuMeasurment(back, dir.path()).status, lv::cfg::ReadStatus::Read);
    EXPECT_EQ(back.name[0], "Макула");
    EXPECT_EQ(back.refsOS[0][0], 2);
    // The name adds 6 bytes, one for each of its letters; in UTF-8 these letters would take 12.
    EXPECT_EQ(QFile(dir.filePath("MenuMeasurment.cfg")).size(), 639 + 6);

    // A file that cannot be written: a message, the window stays open.
    menu.Folder = dir.filePath("no/such/folder");
    msgs.shown.clear();
    EXPECT_FALSE(menu.SpeedButton1Click());
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains("MenuMeasurment.cfg"));

    // The short device lists the short method; a list that cannot be read says so.
    lv::records().State.deviceType = lv::kDeviceShort;
    // The device type and the data source are read at activation, so each change takes effect with
    // the next FormActivate.
    menu.FormActivate();
    EXPECT_EQ(menu.RadioGroup1->itemIndex(), 1);
    ASSERT_EQ(menu.DBGridMenu->rows().size(), 1u);
    EXPECT_EQ(menu.DBGridMenu->rows()[0].NAME_MENU.toString(), "Короткий");
    menu.DataSource = "DRIVER={NoSuchDriver};Database=/nonexistent";
    msgs.shown.clear();
    menu.FormActivate();
    EXPECT_EQ(msgs.texts(), QStringList{"Ошибка отрытия базы меню"});
    // No list could be read, so there is no row to pick and the double-click must leave the
    // selected slot alone.
    menu.DBGridMenuDblClick();
    EXPECT_EQ(menuSlots.name[0], "Макула");
}

// An entry is matched by its text: a plain method by its name, a sub-method by "name -
// sub-method". Each change of the text updates the shared state at once, before the operator
// accepts.
TEST_F(Catalogue, DefaultMethodAndEyeOrderFiles) {
    auto& s = lv::records().State;
    auto& menuSlots = lv::records().Slots;
    menuSlots.name[0] = "Макула";
    menuSlots.refsOD[0][0] = 11;
    menuSlots.refsOS[0][0] = 12;
    menuSlots.name[2] = "Глаукома";
    // A sub-method's name at index 1 goes with the references at index 2, because element 0
    // belongs to the plain form. The entry "Глаукома - Периферия" therefore gives 31 and 32.
    menuSlots.submenuName[2][1] = "Периферия";
    menuSlots.refsOD[2][2] = 31;
    menuSlots.refsOS[2][2] = 32;
    lv::TFormSetMeasurment w;
    w.Folder = dir.path();
    const QStringList items{"", "Макула", "Глаукома - Периферия"};
    w.SetChoiceLists(items, items);
    // -1 means that no mode has been chosen, and the radio group then shows no item.
    s.activeMode = -1;
    w.FormActivate();
    EXPECT_EQ(w.RadioGroup1->itemIndex(), -1);
    w.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(s.choice1OD, 11);
    EXPECT_EQ(s.choice1OS, 12);
    w.ComboBox2->setCurrentIndex(2);
    EXPECT_EQ(s.choice2OD, 31);
    EXPECT_EQ(s.choice2OS, 32);
    // Text that matches no entry is stored as the choice, while the references keep their last
    // values. An empty text is different: it sets the references to -1.
    w.ComboBox2->setEditText("Нет такого");
    EXPECT_EQ(s.choice2OD, 31) << "no match keeps the references";
    EXPECT_EQ(s.choiceText2, "Нет такого");
    w.ComboBox2->setEditText("");
    EXPECT_EQ(s.choice2OD, -1);
    EXPECT_EQ(s.choice1OD, 11);
    w.ComboBox1->setEditText("");
    ASSERT_TRUE(w.SpeedButton1Click());
    // The mode and the four references are all -1 and both texts are empty: 1 + 4 * 4 + 2 = 19
    // bytes. The length has to be given, because a QByteArray made from a plain literal would end
    // at the first zero byte.
    EXPECT_EQ(fileBytes(dir.filePath("ActivMeasurment.cfg")),
              QByteArray("\xFF" "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\xFF\xFF\xFF\xFF" "\x00\x00", 19));

    lv::TFormOrder order;
    order.Folder = dir.path();
    s.eyeOrder = 0;
    order.FormActivate();
    EXPECT_EQ(order.RadioGroup1->itemIndex(), 0);
    order.RadioGroup1->setItemIndex(1);
    // This window has no accept step here: leaving it takes the choice over and writes the file,
    // and the result tells whether the writing worked.
    EXPECT_TRUE(order.FormDeactivate());
    EXPECT_EQ(s.eyeOrder, 1);
    EXPECT_EQ(fileBytes(dir.filePath("DefineEye.cfg")), QByteArray("\x01", 1));

    // Files that cannot be written: a message naming the file; the default-method window stays open.
    w.Folder = order.Folder = dir.filePath("no/such/folder");
    msgs.shown.clear();
    EXPECT_FALSE(w.SpeedButton1Click());
    EXPECT_FALSE(order.FormDeactivate());
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_TRUE(msgs.shown[0].text.contains("ActivMeasurment.cfg"));
    EXPECT_TRUE(msgs.shown[1].text.contains("DefineEye.cfg"));
}

TEST_F(Catalogue, CloseOfTheMethodMenuShowsTheSlotsOnTheMainWindowsButtons) {
    lv::MethodToSave m;
    m.name = "Макула";
    ASSERT_TRUE(lv::saveMethod(*db, m));
    auto main = std::make_unique<lv::TFormMain>();
    // The windows reach the main window through this global pointer. It has to be set before the
    // menu is activated, which reads the button captions.
    lv::FormMain = main.get();
    main->btnSpeedButton[0]->setText("Центральное поле зрения");
    lv::records().Slots.name[0] = "Центральное поле зрения";
    // The caption and the slot have to agree: the edit comes from the caption, and on closing, a
    // slot whose edit is empty would be dropped.
    lv::records().Slots.inUse[0] = 1;
    lv::TFormColveMenu menu;
    menu.DataSource = source;
    menu.FormActivate();
    EXPECT_EQ(menu.Edit[0]->text(), "Центральное поле зрения") << "the edits start from the button captions";
    menu.EditClick(2);
    menu.DBGridMenuDblClick();
    EXPECT_TRUE(menu.SpeedButton1Click());
    // The pointer is cleared while the window still exists, so that nothing later in the run
    // follows it to a destroyed object.
    lv::FormMain = nullptr;
    EXPECT_EQ(main->btnSpeedButton[1]->text(), "Макула");
    // The main window is not shown, so isHidden is asked: it tells the button's own state and does
    // not depend on the window.
    EXPECT_FALSE(main->btnSpeedButton[1]->isHidden());
    EXPECT_TRUE(main->btnSpeedButton[2]->isHidden());
}

// The generator as the operator sees it, for a look by eye.
TEST_F(Catalogue, RenderGeneratorToPng) {
    gen->resize(560, 560);
    gen->FormActivate();
    gen->SpeedButton5Click();
    for (int i : {1, 17, 30, 52, 100, 160, 200, 280}) {
        const lv::PixelPoint p = gen->Grid.positions[lv::kGenFull][size_t(i)];
        hoverAndToggle(p.x, p.y);
    }
    // The pictures go into a folder below the directory named by the environment variable; mkpath
    // also succeeds when the folder is already there.
    const QString out = QString::fromLocal8Bit(qgetenv("LORVANE_BINARY_DIR")) + "/renders";
    QDir().mkpath(out);
    EXPECT_TRUE(gen->ImageMeasurment->image.save(out + "/generator_full_od.png"));
    gen->show();
    EXPECT_TRUE(gen->grab().save(out + "/generator_window.png"));
    gen->hide();
    // Activation empties the layers, so the points picked above do not carry over into the short
    // type's picture.
    gen->FormActivate();
    gen->RadioGroup2->setItemIndex(lv::kGenShort);
    // The eye has to be chosen again, because activation goes back to the left one.
    gen->SpeedButton5Click();
    EXPECT_TRUE(gen->ImageMeasurment->image.save(out + "/generator_short_od.png"));
}



// Only the method menu underlines its list's cells; the open and delete lists do not.
TEST_F(Catalogue, OnlyTheMethodMenuUnderlinesItsListCells) {
    // One stored method gives each of the three lists exactly one row to look at.
    lv::MethodToSave m;
    m.name = "Макула";
    ASSERT_TRUE(lv::saveMethod(*db, m));
    lv::TFormColveMenu menu;
    menu.DataSource = source;
    menu.FormActivate();
    gen->FormActivate();
    ins->FormActivate();
    del->FormActivate();
    const struct {
        const char* list;
        lv::MethodGrid* grid;
        bool underlined;
    } cases[] = {{"method menu", menu.DBGridMenu.get(), true}, {"open", ins->DBGrid1.get(), false}, {"delete", del->DBGrid1.get(), false}};
    for (const auto& c : cases) {
        // This has to stop the test when it fails, because item returns a null pointer for a cell
        // that does not exist.
        ASSERT_EQ(c.grid->table->rowCount(), 1) << c.list;
        EXPECT_EQ(c.grid->table->item(0, 0)->font().underline(), c.underlined) << c.list;
    }
}

// The delete confirmation carries no icon.
TEST_F(Catalogue, TheDeleteConfirmationHasNoIcon) {
    // Keeps the icon of each message and then passes the call on, so the texts, buttons and
    // scripted answers work as in the base class.
    struct IconMessages : plat::ScriptedMessages {
        std::vector<plat::Icon> icons;
        plat::Answer message(const QString& t, const QString& c, plat::Buttons b, plat::Icon i) override {
            icons.push_back(i);
            return ScriptedMessages::message(t, c, b, i);
        }
    } box;
    plat::setMessages(&box);
    del->FormActivate();
    del->SpeedButton1Click();
    // The shared message object is put back before box goes out of scope; otherwise the next
    // message would reach a destroyed object.
    plat::setMessages(&msgs);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Вы хотите удалить документ");
    EXPECT_EQ(box.icons[0], plat::Icon::None);
    EXPECT_EQ(box.shown[0].buttons, plat::Buttons::OkCancel);
}

// The generator opens centred on the main window.
// A method of an older archive may hold a position the eye lacks: loaded with "Извлечь" and saved
// again, it keeps what the grid shows and drops what it cannot.
TEST_F(Catalogue, ASavedSetKeepsOnlyThePositionsTheGridShows) {
    // 3 * 78 + 52 = 286. The two checks below make sure that the position still differs between
    // the eyes; without that the test would prove nothing.
    const int lacking = 3 * 78 + 52;  // lower left slot 52: OD has no such position, OS has
    ASSERT_FALSE(lv::generatorPointAvailable(lv::kGenFull, lv::kGenOD, lacking));
    ASSERT_TRUE(lv::generatorPointAvailable(lv::kGenFull, lv::kGenOS, lacking));
    lv::MethodToSave old;
    old.name = "Старая";
    // saveMethod stores the points as they are given. The grid could not produce this set, since a
    // click there reaches only positions the eye has.
    old.od[0] = flagsOf({1, lacking});
    old.os[0] = flagsOf({79, lacking});
    ASSERT_TRUE(lv::saveMethod(*db, old));  // sets 1 (OD) and 2 (OS)
    gen->show();
    ins->show();
    ASSERT_EQ(ins->DBGrid1->rows().size(), 1u);
    QTest::mouseClick(ins->SpeedButton1, Qt::LeftButton);  // "Извлечь"
    ASSERT_EQ(gen->Edit1->text(), "Старая");
    msgs.shown.clear();
    QTest::mouseClick(gen->SpeedButton2, Qt::LeftButton);  // "Сохранить"
    ASSERT_TRUE(msgs.shown.empty()) << msgs.texts().join(" | ").toStdString();
    lv::PointFlags od{}, os{};
    // The stored method holds sets 1 and 2, so the generator's save adds 3 for the right eye and 4
    // for the left.
    ASSERT_TRUE(lv::DecodePointFlags(points(3), od));
    ASSERT_TRUE(lv::DecodePointFlags(points(4), os));
    EXPECT_EQ(pointsOf(od), (Points{1}));
    // The same number is kept here and dropped above: what counts is whether that eye has the
    // position, not the number itself.
    EXPECT_EQ(pointsOf(os), (Points{79, lacking}));
}

TEST_F(Catalogue, TheGeneratorIsCentredOnTheMainWindow) {
    auto main = std::make_unique<lv::TFormMain>();
    main->setGeometry(100, 80, 1000, 760);
    lv::FormMain = main.get();
    gen->FormActivate();
    lv::FormMain = nullptr;
    const QPoint c = main->frameGeometry().center();
    // Halving whole pixels can round either centre down, so a difference of one pixel is accepted.
    EXPECT_LE(std::abs(gen->x() + gen->width() / 2 - c.x()), 1);
    EXPECT_LE(std::abs(gen->y() + gen->height() / 2 - c.y()), 1);
}

// ---- names the files cannot hold, refused where the operator enters them ----

void typeInto(QWidget* e, const QString& text) {
    // Sends one key press and release per character, as a keyboard would, so a field can react to
    // each character. The character travels as the event's text; its key code is not used.
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST_F(Catalogue, GeneratorNamesRefuseCharactersOutsideWindows1251AsTyped) {
    gen->FormActivate();
    gen->show();
    gen->CheckBox1->setChecked(true);  // the sub-method names are shown
    for (QLineEdit* e : {gen->Edit1, gen->SubEdit[0]}) {
        SCOPED_TRACE(e->objectName().toStdString());
        msgs.shown.clear();
        QTest::mouseClick(e, Qt::LeftButton);
        // The tick is taken out as it arrives, while the blanks before and after it stay. This
        // leaves two blanks in a row.
        typeInto(e, QStringLiteral("Тест ✓ знак"));
        EXPECT_EQ(e->text(), QStringLiteral("Тест  знак"));
        ASSERT_EQ(msgs.shown.size(), 1u) << "told once, as the character is typed";
        EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("✓")));
        EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("файл меню")));
    }
    // Pasted text keeps what the file can hold, where it was put.
    gen->Edit1->setText(QStringLiteral("АБ"));
    gen->Edit1->setCursorPosition(1);
    gen->Edit1->insert(QStringLiteral("€→x"));  // the euro sign has a code, the arrow none
    emit gen->Edit1->textEdited(gen->Edit1->text());
    EXPECT_EQ(gen->Edit1->text(), QStringLiteral("А€xБ"));
    // Three characters went in at position 1 and the arrow was taken out again, so the cursor
    // stands after the two that remain: 1 + 2 = 3.
    EXPECT_EQ(gen->Edit1->cursorPosition(), 3);

    gen->Edit1->clear();
    typeInto(gen->Edit1, QStringLiteral("Проба ✓"));
    gen->Layers[lv::kGenFull][lv::kGenOD][0] = flagsOf({3});
    gen->Layers[lv::kGenFull][lv::kGenOS][0] = flagsOf({3});
    // The box was ticked above, so the click unticks it, and layer 0 is the one that is saved.
    QTest::mouseClick(gen->CheckBox1, Qt::LeftButton);  // stored as the plain method
    QTest::mouseClick(gen->SpeedButton2, Qt::LeftButton);  // "Сохранить"
    plat::DbQuery q(*db);
    ASSERT_TRUE(q.exec("select NAME_MENU from MeasurmentMenu", {}) && q.next());
    // The trailing blank stays: only the character without a code is removed, and the name is not
    // trimmed on its way to the archive.
    EXPECT_EQ(q.text("NAME_MENU"), QStringLiteral("Проба "));
}

// An entry of the default-method window is written whole or not at all: the start-up finds the
// text it reads back among the menu's entries.
TEST_F(Catalogue, DefaultMethodEntriesTheFileCannotHoldWholeAreRefusedAtAccept) {
    auto& s = lv::records().State;
    const QString longName = QString(200, QChar(u'М'));
    struct Case {
        QString sub;  // entry: longName + " - " + sub
        bool kept;
    };
    const Case cases[] = {
        {QString(52, QChar(u'п')), true},    // 255 bytes
        {QString(53, QChar(u'п')), false},   // 256 bytes
        {QStringLiteral("Центр"), true},
    };
    for (const Case& c : cases) {
        // The name has 200 letters and the separator 3 characters, at one byte each. 52 more make
        // 255, the longest entry the file takes; 53 make 256.
        const QString entry = longName + QStringLiteral(" - ") + c.sub;
        SCOPED_TRACE(entry.size());
        lv::TFormSetMeasurment w;
        w.Folder = dir.path();
        w.SetChoiceLists({QString(), entry}, {QString(), entry});
        // All cases write into the same folder, so a file from the case before would make the
        // check for existence meaningless.
        QFile::remove(dir.filePath("ActivMeasurment.cfg"));
        // The state is shared by the whole run, and the window shows the stored choice. Each case
        // has to start without one.
        s.activeMode = 0;
        s.choiceText1.clear();
        s.choiceText2.clear();
        w.show();
        QTest::mouseClick(w.ComboBox1, Qt::LeftButton);
        QTest::keyClick(w.ComboBox1, Qt::Key_Down);  // the empty entry
        QTest::keyClick(w.ComboBox1, Qt::Key_Down);
        ASSERT_TRUE(w.ComboBox1->currentText() == entry);
        msgs.shown.clear();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);  // "Принять"
        // The window closes when the entry is accepted and stays open when it is refused, so being
        // visible is the opposite of being kept.
        EXPECT_EQ(w.isVisible(), !c.kept);
        EXPECT_EQ(QFile::exists(dir.filePath("ActivMeasurment.cfg")), c.kept);
        if (!c.kept) {
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("255"))) << msgs.shown[0].text.toStdString();
            // Nothing was written, so there is no file to read back.
            continue;
        }
        EXPECT_TRUE(msgs.shown.empty());
        lv::ExamState back;
        ASSERT_EQ(lv::cfg::readActivMeasurment(back, dir.path()).status, lv::cfg::ReadStatus::Read);
        EXPECT_TRUE(back.choiceText1 == entry);
    }
    // A typed character without a code in the file is refused the same way.
    lv::TFormSetMeasurment w;
    w.Folder = dir.path();
    w.show();
    QFile::remove(dir.filePath("ActivMeasurment.cfg"));
    QTest::mouseClick(w.ComboBox2, Qt::LeftButton);
    typeInto(w.ComboBox2->lineEdit(), QStringLiteral("Макула ✓"));
    // Emptied after the typing, so the one message counted below comes from "Принять".
    msgs.shown.clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath("ActivMeasurment.cfg")));
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("✓")));
}


// ---- sub-methods: every one stored can be chosen and run ----

// The generator as the operator works it: "Наличие меню" ticked, names typed into the sub-method
// fields, each layer picked beside its field and its points double-clicked on the grid.
class GeneratorByHand : public Catalogue {
public:
    void SetUp() override {
        Catalogue::SetUp();
        gen->show();
    }
    // Hiding and showing starts the window afresh with "Наличие меню" unticked, so one click ticks
    // it. The check of the panel would fail if the tick had survived. A failed ASSERT leaves this
    // function only; the calling test goes on.
    void reopen() {
        gen->hide();
        gen->show();
        QTest::mouseClick(gen->CheckBox1, Qt::LeftButton);
        ASSERT_TRUE(gen->Panel3->isVisible());
    }
    // Sub-methods are counted from 1, their fields from 0.
    void name(int k, const QString& text) {
        QLineEdit* e = gen->SubEdit[size_t(k - 1)];
        QTest::mouseClick(e, Qt::LeftButton);
        typeInto(e, text);
    }
    void pickPoints(int k, std::initializer_list<int> points) {
        QTest::mouseClick(gen->RadioGroup1->button(k - 1), Qt::LeftButton);
        ASSERT_EQ(gen->EditedLayer(), k);
        for (int i : points) {
            const lv::PixelPoint p = gen->Grid.positions[lv::kGenFull][size_t(i)];
            // Through the window, as the window system reports the pointer.
            const QPoint at = gen->ImageMeasurment->mapTo(gen.get(), QPoint(p.x, p.y));
            // The move has to come before the double-click, which works on the last hovered
            // position. Both go to the window and not to the image, so the point is mapped to
            // window coordinates first.
            QTest::mouseMove(gen->windowHandle(), at);
            QTest::mouseDClick(gen->windowHandle(), Qt::LeftButton, {}, at);
        }
    }
    // Messages from typing are dropped first, so that what a test finds afterwards belongs to this
    // save.
    void save() {
        msgs.shown.clear();
        QTest::mouseClick(gen->SpeedButton2, Qt::LeftButton);  // "Сохранить"
    }
};

// The first trouble found is the one reported: each case expects a single message that names the
// sub-method or its field. All cases use one archive, so the zero counts also show that no earlier
// case left anything behind.
TEST_F(GeneratorByHand, ASubMethodTheChooserCouldNotRunIsRefusedBeforeAnythingIsStored) {
    struct Case {
        const char* what;
        std::vector<QString> names;  // fields 1..
        std::vector<int> layers;     // layers given points (both eyes, as the grid mirrors them)
        bool rightEyeOnly;           // the last layer's left-eye points taken away again
        QString told;
    };
    const Case cases[] = {
        {"a gap before a name", {"A", "", "B"}, {1, 3}, false, "поле 2 пусто, а подменю «B»"},
        {"a name without points", {"A", "C", "B"}, {1, 3}, false, "В подменю «C» не выбрано ни одной точки"},
        {"points without a name", {"A"}, {1, 2}, false, "У подменю 2 выбраны точки, но нет названия"},
        {"a name of blanks", {"A", "  "}, {1, 2}, false, "У подменю 2 выбраны точки, но нет названия"},
        {"one eye only", {"A", "B"}, {1, 2}, true, "В подменю «B» не выбраны точки для OS"},
        {"nothing named", {}, {}, false, "Не введено ни одного подменю"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        typeInto(gen->Edit1, "M");
        for (size_t k = 0; k < c.names.size(); ++k) name(int(k + 1), c.names[k]);
        // Each click also sets the mirrored point on the other eye. 100 and 22 are mirrors of each
        // other, so both eyes end up with both points.
        for (int k : c.layers) pickPoints(k, {100, 22});
        // The grid sets and clears both eyes together, so a layer with points for one eye alone
        // has to be made by emptying the flags directly.
        if (c.rightEyeOnly) gen->Layers[lv::kGenFull][lv::kGenOS][size_t(c.layers.back())].fill(0);
        save();
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_TRUE(msgs.shown[0].text.contains(c.told)) << msgs.shown[0].text.toStdString();
        EXPECT_EQ(count("select count(*) as n from MeasurmentMenu"), 0);
        EXPECT_EQ(count("select count(*) as n from MeasurmentPoints"), 0);
    }

    // Named in order, each with its points, a field of blanks below them: stored, placed on a
    // button whole, the blank field stored empty.
    reopen();
    typeInto(gen->Edit1, "M");
    name(1, "A");
    name(2, "B");
    // Blanks count as no name. With no points in layer 3 this is no gap either, because no named
    // field follows it.
    name(3, " ");
    pickPoints(1, {100});
    pickPoints(2, {22, 23});
    save();
    EXPECT_TRUE(msgs.shown.empty()) << msgs.texts().join('|').toStdString();
    const auto rows = lv::listMethods(*db, true);
    ASSERT_TRUE(rows && rows->size() == 1u);
    EXPECT_EQ((*rows)[0].Q_TY_SUB.toInt(), 2);
    EXPECT_EQ((*rows)[0].SUB_MENU[2].toString(), "");
    lv::MethodMenuSlots menuSlots;
    // Filled means that the stored count, names and references agree, so the saved method can be
    // put on a button.
    ASSERT_EQ(lv::FillSlotFromRow(menuSlots, 0, (*rows)[0], lv::kDeviceFull), lv::SlotFill::Filled);
    EXPECT_EQ(menuSlots.submenuName[0][0], "A");
    EXPECT_EQ(menuSlots.submenuName[0][1], "B");
    // Element 2 belongs to sub-method "B". A number above 0 is a stored set, whereas -1 would be a
    // layer without points.
    EXPECT_GT(menuSlots.refsOD[0][2], 0);
    EXPECT_GT(menuSlots.refsOS[0][2], 0);
}

}  // namespace
