/*
 * Lets the operator mark the points of an examination method on a chart image and store them in
 * the archive. Mouse moves remember the last point hit, and a double click toggles it on both
 * eyes. The marks live in Layers by device type, eye, layer and point; the type group,
 * GeneratorEye and the sub-menu row pick the layer shown, and a change of one of them redraws the
 * chart and then its points. FormActivate has to run before drawing, as it creates the image and
 * builds the grid boxes. Saving takes the layers of the edited type alone.
 */
#include "methods/windows/FormCreateMeasurment.h"

// The grid image, the editing controls and the save.
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "common/Cp1251.h"
#include "common/Records.h"
#include "archive/ArchiveSchema.h"
#include "methods/MethodSlots.h"
#include "methods/windows/GeneratorImage.h"
#include "methods/windows/MethodWindows.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

TFormCreateMeasurment* FormCreateMeasurment = nullptr;

namespace {

// The names end up in the menu file, which holds Windows-1251 only: a character without a code
// there is taken out again as it is typed or pasted, and the operator is told.
void refuseCharactersWithoutCode(QLineEdit* e) {
    // textEdited reports the operator's edits only, so the setText below does not call this
    // handler again, and names set by the program pass unfiltered.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString missing = cp1251::withoutCode(text);
        if (missing.isEmpty()) return;
        QString kept;
        int cursor = e->cursorPosition();
        const QList<uint> refused = missing.toUcs4();
        int at = 0;
        // Whole code points are walked, so a character that takes two QChars is kept or dropped as
        // one.
        for (char32_t ch : text.toUcs4()) {
            const QString piece = QString::fromUcs4(&ch, 1);
            if (refused.contains(ch)) {
                if (at < cursor) cursor -= int(piece.size());
            } else {
                kept += piece;
            }
            at += int(piece.size());
        }
        // setText moves the cursor to the end, so the cursor has to be placed after it.
        e->setText(kept);
        e->setCursorPosition(cursor);
        plat::showMessage(QStringLiteral("Знаки «%1» не могут быть записаны в файл меню и не приняты").arg(missing));
    });
}

}  // namespace

GeneratorImage::GeneratorImage(TFormCreateMeasurment* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setObjectName(QStringLiteral("ImageMeasurment"));
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not follow plain hovering.
    setMouseTracking(true);
}

// The widget gets exactly the image's size, so mouse coordinates can be compared with the grid
// boxes without scaling. A new QImage holds undefined pixels, hence the fill.
void GeneratorImage::setImageSize(int w, int h) {
    setGeometry(0, 0, w, h);
    image = QImage(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
}

void GeneratorImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void GeneratorImage::mouseMoveEvent(QMouseEvent* e) {
    owner_->ImageMeasurmentMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

// The event's own position is not used: the toggle works at LastHitPoint, which the move handler
// recorded.
void GeneratorImage::mouseDoubleClickEvent(QMouseEvent*) { owner_->ImageMeasurmentDblClick(); }

namespace {

constexpr int kPanelWidth = 133;
constexpr int kPanel2Height = 186;

QPushButton* button(QWidget* parent, const QString& caption, int x, int y, int w) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, 22);
    b->setFlat(true);
    // Buttons in a QDialog are auto-default, so Enter in a name field would otherwise press one of
    // them.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFormCreateMeasurment::TFormCreateMeasurment(QWidget* parent) : QDialog(parent) { build(); }

// Creates the controls once. The image and the two outer panels get their final places only in
// FormActivate, because these depend on the screen's scale.
void TFormCreateMeasurment::build() {
    setObjectName(QStringLiteral("FormCreateMeasurment"));
    setWindowTitle(QStringLiteral("Генератор исследования"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    ImageMeasurment = new GeneratorImage(this, this);

    Panel1 = new QWidget(this);
    Panel1->resize(kPanelWidth, 330);
    auto* label1 = new QLabel(QStringLiteral("Название меню"), Panel1);
    label1->setGeometry(4, 2, 125, 16);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(4, 18, 125, 21);
    // Longer names would not fit the name column nor the menu file's length byte.
    Edit1->setMaxLength(kTextWidth);
    refuseCharactersWithoutCode(Edit1);
    RadioGroup2 = new plat::RadioGroup(QStringLiteral("Тип лорвейна"), {QStringLiteral("Полный"), QStringLiteral("Малый")},
                                       Panel1);
    RadioGroup2->setColumns(2);
    RadioGroup2->setGeometry(4, 44, 125, 62);
    CheckBox1 = new QCheckBox(QStringLiteral("Наличие меню"), Panel1);
    CheckBox1->setGeometry(4, 110, 125, 20);
    // Holds what concerns sub-methods only; CheckBox1Click shows it while CheckBox1 is checked.
    Panel3 = new QWidget(Panel1);
    Panel3->setGeometry(0, 132, kPanelWidth, 196);
    CheckBox2 = new QCheckBox(QStringLiteral("Наличие фиксатора"), Panel3);
    CheckBox2->setGeometry(4, 0, 125, 20);
    auto* label3 = new QLabel(QStringLiteral("Подменю"), Panel3);
    label3->setGeometry(34, 22, 95, 16);
    RadioGroup1 = new plat::RadioGroup(QString(), {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                                   QStringLiteral(" "), QStringLiteral(" ")},
                                       Panel3);
    RadioGroup1->setGeometry(4, 38, 28, 150);
    for (int k = 0; k < 5; ++k) {
        auto* e = new QLineEdit(Panel3);
        e->setObjectName(QStringLiteral("Edit%1").arg(k + 2));
        // The fields stand 28 pixels apart, at 44, 72, 100, 128 and 156, beside the five
        // uncaptioned radio buttons. Field k names layer k + 1, since layer 0 belongs to the plain
        // method.
        e->setGeometry(34, 44 + 28 * k, 95, 21);
        e->setMaxLength(kTextWidth);
        refuseCharactersWithoutCode(e);
        SubEdit[size_t(k)] = e;
    }
    Panel3->hide();

    Panel2 = new QWidget(this);
    Panel2->resize(kPanelWidth, kPanel2Height);
    SpeedButton5 = button(Panel2, QStringLiteral("OD"), 4, 4, 60);
    SpeedButton6 = button(Panel2, QStringLiteral("OS"), 69, 4, 60);
    SpeedButton4 = button(Panel2, QStringLiteral("Новый"), 4, 30, 125);
    SpeedButton8 = button(Panel2, QStringLiteral("Выбор меню"), 4, 56, 125);
    SpeedButton3 = button(Panel2, QStringLiteral("Открыть"), 4, 82, 125);
    SpeedButton2 = button(Panel2, QStringLiteral("Сохранить"), 4, 108, 125);
    SpeedButton7 = button(Panel2, QStringLiteral("Удалить"), 4, 134, 125);
    SpeedButton1 = button(Panel2, QStringLiteral("Выход"), 4, 160, 125);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { reject(); });
    // The result of the save is dropped here: the window stays open whether it succeeded or not.
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { SpeedButton8Click(); });
    // A change made by the program runs the click handling too, as the open window relies on.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        // While settingUp_ is set, the handler must not run: FormActivate changes the controls
        // before the image and the grid are ready for drawing.
        if (!settingUp_) CheckBox1Click();
    });
    RadioGroup1->onClick = [this] {
        if (!settingUp_) RadioGroup1Click();
    };
    RadioGroup2->onClick = [this] {
        if (!settingUp_) RadioGroup2Click();
    };

    resize(kDesignedWidth, kDesignedWidth);
    rememberedWidth_ = kDesignedWidth;
}

// FormActivate comes before the base handling, so the window already has its size and contents
// when shown. active_ keeps a further show event from wiping the names and points being edited.
void TFormCreateMeasurment::showEvent(QShowEvent* e) {
    if (!active_) FormActivate();
    QDialog::showEvent(e);
}

void TFormCreateMeasurment::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

// Item 0 is the full type; any other index, even -1 for no choice, counts as the short one.
int TFormCreateMeasurment::EditedType() const { return RadioGroup2->itemIndex() == 0 ? kGenFull : kGenShort; }

// Without sub-methods the plain layer 0 is edited. With them, row 0 gives layer 1 and row 4 gives
// layer 5; if no row is chosen, layer 0 is used again.
int TFormCreateMeasurment::EditedLayer() const {
    if (!CheckBox1->isChecked()) return 0;
    const int i = RadioGroup1->itemIndex();
    return i < 0 ? 0 : i + 1;
}

// An index or layer out of range is ignored. Nothing is redrawn here, so the new flag shows only
// after the next DrawSelection.
void TFormCreateMeasurment::SetSelectionFlag(bool fullType, bool rightEye, uint8_t value, int index, int layer) {
    if (index < 0 || index >= kPoints || layer < 0 || layer > 5) return;
    Layers[fullType ? kGenFull : kGenShort][rightEye ? kGenOD : kGenOS][size_t(layer)][size_t(index)] = value;
}

// Unlike the setter, this checks no index; the caller must pass valid ones.
uint8_t TFormCreateMeasurment::SelectionFlag(int type, int eye, int layer, int index) const {
    return Layers[size_t(type)][size_t(eye)][size_t(layer)][size_t(index)];
}

// The inner block destroys the canvas before the repaint is requested, so painting on the image
// has ended when paintEvent reads it.
void TFormCreateMeasurment::redrawImage(const std::function<void(plat::Canvas&)>& draw) {
    {
        plat::PainterCanvas c(&ImageMeasurment->image);
        draw(c);
    }
    ImageMeasurment->update();
}

// Wipes the image, points included, and draws only the background, so DrawSelection has to follow.
// The frame is recomputed from the image's size, which changes only in FormActivate; the boxes
// built there therefore stay valid.
void TFormCreateMeasurment::RedrawGenerator() {
    redrawImage([this](plat::Canvas& c) {
        ClearGeneratorImage(c);
        const ChartGeometry g = GeneratorGrid::frameFor(c.width(), c.height());
        Grid.frame = g;
        DrawGeneratorRings(c, g);
        DrawGeneratorMeridians(c, g);
        DrawGeneratorCaption(c, GeneratorEye);
    });
}

// Draws marked and unmarked points alike, but skips positions the eye lacks on this device type,
// whatever their flags hold.
void TFormCreateMeasurment::DrawSelection() {
    const int type = EditedType(), layer = EditedLayer();
    redrawImage([&](plat::Canvas& c) {
        c.setPenColor(plat::kBlack);
        for (int i = 0; i < kPoints; ++i) {
            if (!Grid.available[size_t(type)][size_t(GeneratorEye)][size_t(i)]) continue;
            // Only the value 1 counts as marked; any other value is drawn white.
            c.setBrushColor(SelectionFlag(type, GeneratorEye, layer, i) == 1 ? plat::kGreen : plat::kWhite);
            DrawGeneratorPoint(c, Grid.boxes[size_t(type)][size_t(i)]);
        }
    });
}

// Repaints one box on top of the existing image, which spares a toggle the full redraw.
void TFormCreateMeasurment::DrawPoint(int index, plat::Color brush) {
    const int type = EditedType();
    redrawImage([&](plat::Canvas& c) {
        c.setBrushColor(brush);
        DrawGeneratorPoint(c, Grid.boxes[size_t(type)][size_t(index)]);
    });
}

// Starts each activation with empty names and no points, on the left eye and the type of the
// current device. The handlers stay blocked by settingUp_ until everything is drawn.
void TFormCreateMeasurment::FormActivate() {
    active_ = true;
    settingUp_ = true;
    Edit1->clear();
    for (QLineEdit* e : SubEdit) e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);

    // A square image by the screen's scale, the panels to its right.
    rememberedWidth_ = width();
    // The image takes the whole width the window had, and the panels are added beside it.
    // FormDeactivate gives that width back; otherwise each showing would start 133 + 20 = 153
    // pixels wider.
    const int w = rememberedWidth_;
    // The product is cut to whole pixels: a width of 701 at a scale of 0.8 gives 560.
    int h = int(w * records().ScreenScale);
    if (h <= 0) h = w;  // no scale known yet: a square image
    ImageMeasurment->setImageSize(w, h);
    resize(w + kPanelWidth + 20, h + 30);
    // With the new width of w + 153, the panel starts at w + 12: a gap of 12 pixels to the image
    // and 8 to the window's edge.
    Panel1->move(width() - kPanelWidth - 8, 8);
    Panel2->move(width() - kPanelWidth - 8, height() - kPanel2Height - 8);
    centreOnMain(*this);

    // The type constants serve as item indexes here, so they must keep the order of the captions:
    // full first, then short.
    RadioGroup2->setItemIndex(records().State.deviceType != 0 ? kGenFull : kGenShort);
    RadioGroup1->setItemIndex(-1);
    Panel3->hide();
    GeneratorEye = kGenOS;
    for (auto& type : Layers)
        for (auto& eye : type)
            for (auto& layer : eye) layer.fill(0);
    // The order matters: RedrawGenerator sets Grid.frame, build derives the boxes from it, and
    // DrawSelection needs those boxes.
    RedrawGenerator();
    Grid.build(Grid.frame);
    DrawSelection();
    settingUp_ = false;

    plat::Db db(DataSource);
    // A failed query leaves the counter at its former value.
    if (const auto max = maxPointSet(db)) PointSetCounter = *max;
}

void TFormCreateMeasurment::FormDeactivate() {
    active_ = false;
    resize(rememberedWidth_, height());
}

// Unchecking returns to layer 0 but keeps the marks of the sub-method layers, which show again
// when the box is checked.
void TFormCreateMeasurment::CheckBox1Click() {
    Panel3->setVisible(CheckBox1->isChecked());
    if (CheckBox1->isChecked()) {
        // Choosing the first row would run RadioGroup1Click and draw everything twice, so it is
        // blocked for that moment.
        settingUp_ = true;
        RadioGroup1->setItemIndex(0);
        settingUp_ = false;
    }
    RedrawGenerator();
    DrawSelection();
}

void TFormCreateMeasurment::RadioGroup1Click() {
    RedrawGenerator();
    DrawSelection();
}

// Each device type has layers of its own: switching shows the other type's marks and converts
// nothing.
void TFormCreateMeasurment::RadioGroup2Click() {
    RedrawGenerator();
    DrawSelection();
}

// Clears the marks of both types, both eyes and every layer, plus the sub-method names. The
// method's name and the check boxes stay. DrawSelection has to come after the clearing, or the old
// marks would be drawn again.
void TFormCreateMeasurment::SpeedButton4Click() {
    RedrawGenerator();
    for (auto& type : Layers)
        for (auto& eye : type)
            for (auto& layer : eye) layer.fill(0);
    for (QLineEdit* e : SubEdit) e->clear();
    DrawSelection();
}

void TFormCreateMeasurment::SpeedButton5Click() {
    GeneratorEye = kGenOD;
    RedrawGenerator();
    DrawSelection();
}

void TFormCreateMeasurment::SpeedButton6Click() {
    GeneratorEye = kGenOS;
    RedrawGenerator();
    DrawSelection();
}

void TFormCreateMeasurment::SpeedButton3Click() {
    if (FormMeasurmentIns) {
        // Generator has to be set before the modal call, which returns only when that window
        // closes. The redraw afterwards shows any flags changed meanwhile.
        FormMeasurmentIns->Generator = this;
        plat::execModal(*FormMeasurmentIns);
    }
    RedrawGenerator();
    DrawSelection();
}

void TFormCreateMeasurment::SpeedButton7Click() {
    if (!FormMeasurmentDelete) return;
    FormMeasurmentDelete->Generator = this;
    plat::execModal(*FormMeasurmentDelete);
}

void TFormCreateMeasurment::SpeedButton8Click() {
    if (FormColveMenu) plat::execModal(*FormColveMenu);
}

// Looks for available boxes of the shown eye under the pointer. LastHitPoint changes only on a
// hit, while the cursor shape follows every move.
void TFormCreateMeasurment::ImageMeasurmentMouseMove(int x, int y) {
    const int type = EditedType();
    bool hand = false;
    for (int i = 0; i < kPoints; ++i) {
        if (!Grid.available[size_t(type)][size_t(GeneratorEye)][size_t(i)]) continue;
        if (!Grid.boxes[size_t(type)][size_t(i)].contains(x, y)) continue;
        LastHitPoint = {x, y};
        hitSeen_ = true;
        hand = true;
    }
    HandCursor = hand;
    ImageMeasurment->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFormCreateMeasurment::ImageMeasurmentDblClick() {
    if (!hitSeen_) return;  // nothing hovered yet
    const int type = EditedType(), L = EditedLayer();
    // Taking the other eye as 1 minus this one relies on the two eye constants being 0 and 1.
    const int e = GeneratorEye, o = 1 - GeneratorEye;
    // Every available box that holds the point toggles, each with its mirror on the other eye.
    for (int i = 0; i < kPoints; ++i) {
        if (!Grid.boxes[size_t(type)][size_t(i)].contains(LastHitPoint.x, LastHitPoint.y)) continue;
        if (Grid.available[size_t(type)][size_t(e)][size_t(i)] != 1) continue;
        auto& flag = Layers[size_t(type)][size_t(e)][size_t(L)][size_t(i)];
        // The mirror point receives the same new value instead of being toggled itself, so both
        // eyes agree here even if they differed before. Only the shown eye is repainted; the other
        // appears when its button is pressed.
        const uint8_t v = flag == 0 ? 1 : 0;
        flag = v;
        Layers[size_t(type)][size_t(o)][size_t(L)][size_t(mirrorIndex(i))] = v;
        DrawPoint(i, v ? plat::kGreen : plat::kWhite);
    }
}

// Returns true only when the method was stored. Each refusal shows a message and leaves the form's
// contents for correction.
bool TFormCreateMeasurment::SpeedButton2Click() {
    MethodToSave m;
    m.name = Edit1->text();
    if (m.name.isEmpty()) {
        plat::showMessage(QStringLiteral("Не введено название методики"));
        return false;
    }
    const int type = EditedType();
    m.full = type == kGenFull;
    m.withSubmenus = CheckBox1->isChecked();
    // The mark for choosing several sub-methods at once has no meaning for a plain method, so it
    // is dropped even if CheckBox2 is still checked.
    m.severalAllowed = m.withSubmenus && CheckBox2->isChecked();
    // A field of blanks names nothing: stored empty, as the method menu would otherwise count it.
    for (int k = 0; k < 5; ++k) {
        const QString text = SubEdit[size_t(k)]->text();
        // Blanks around a real name are kept: only a field with nothing else becomes empty.
        m.submenuNames[size_t(k)] = text.trimmed().isEmpty() ? QString() : text;
    }
    // These are copies, so the clearing below leaves the edited layers untouched. It runs before
    // submethodProblem, which therefore judges a layer marked only at positions the eye lacks as
    // empty.
    m.od = Layers[size_t(type)][kGenOD];
    m.os = Layers[size_t(type)][kGenOS];
    // Only what the grid shows is stored: a set loaded from an older archive may hold positions
    // the eye lacks, which the operator can neither see nor switch off.
    for (const int eye : {kGenOD, kGenOS})
        for (PointFlags& layer : eye == kGenOD ? m.od : m.os)
            for (int i = 0; i < kPoints; ++i)
                if (!Grid.available[size_t(type)][size_t(eye)][size_t(i)]) layer[size_t(i)] = 0;
    // Nothing is stored that the method menu would refuse or whose chooser would show a gap.
    if (const QString problem = submethodProblem(m); !problem.isEmpty()) {
        plat::showMessage(problem);
        return false;
    }
    m.createDate = methodDateText(QDate::currentDate());
    plat::Db db(DataSource);
    QString error;
    const auto saved = saveMethod(db, m, &error);
    if (!saved) {
        // The log gets the reason, the operator a fixed text.
        qWarning("method save failed: %s", qPrintable(error));
        plat::showMessage(QStringLiteral("Ошибка отрытия базы"));
        return false;
    }
    // The form is not cleared, so pressing the button again stores a second method with new keys.
    PointSetCounter = saved->lastPointSet;
    return true;
}

}  // namespace lv
