/*
 * Runs the small dialogs around the perimetry methods: eye order, quick-menu slots, default
 * method, and the lists for deleting a stored method or loading one into the generator. MethodGrid
 * shows method rows and hands back the current one, which the windows use to fill a slot, delete a
 * method or load its points. The settings dialogs edit the shared records() in memory and write
 * them to configuration files under Folder. The list windows read the database when shown and drop
 * their rows when hidden. Window placement and button refreshes go through an optional host, so it
 * has to be set before the windows are shown for these to happen.
 */
#include "methods/windows/MethodWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "common/Cp1251.h"
#include "common/Records.h"
#include "config/ConfigFiles.h"
#include "methods/windows/FormCreateMeasurment.h"
#include "methods/windows/MethodWindowsHost.h"
#include "methods/MethodSlots.h"
#include "platform/Db.h"
#include "platform/Dialogs.h"
#include "platform/windows/RadioGroup.h"

namespace lv {

namespace {
// Not deleted here, so whoever sets the host keeps ownership. Null is a normal state: the callers
// below test it and then skip placement, refreshes or captions.
MethodWindowsHost* gMethodWindowsHost = nullptr;
}  // namespace

MethodWindowsHost* methodWindowsHost() { return gMethodWindowsHost; }
void setMethodWindowsHost(MethodWindowsHost* host) { gMethodWindowsHost = host; }

// These start null, and nothing below assigns or deletes them.
TFormOrder* FormOrder = nullptr;
TFormMenuMeasurment* FormMenuMeasurment = nullptr;
TFormColveMenu* FormColveMenu = nullptr;
TFormSetMeasurment* FormSetMeasurment = nullptr;
TFormSetMeasurFix* FormSetMeasurFix = nullptr;
TFormMeasurmentDelete* FormMeasurmentDelete = nullptr;
TFormMeasurmentIns* FormMeasurmentIns = nullptr;

namespace {

// The size is in pixels, not points, to match the windows' fixed pixel geometry whatever the
// screen's DPI.
QFont tahoma() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    return f;
}

// Push buttons in a QDialog are auto-default unless told otherwise. Turning that off keeps Enter
// in an edit or a list from pressing one of them.
QPushButton* flatButton(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, h);
    b->setFlat(true);
    b->setAutoDefault(false);
    return b;
}

// A name longer than its edit shows from its start, as the operator reads it.
void showFromStart(QLineEdit* e, const QString& text) {
    e->setText(text);
    // setText leaves the cursor at the end, which scrolls a long text to its tail; moving it to 0
    // brings the beginning back into view.
    e->setCursorPosition(0);
}

}  // namespace

// Centred on the main window, as the generator and its child windows are.
void centreOnMain(QWidget& w) {
    // Without a host or a main window the dialog keeps the position it has.
    QWidget* main = methodWindowsHost() ? methodWindowsHost()->mainWindow() : nullptr;
    if (!main) return;
    const QRect g = main->frameGeometry();
    // Uses the dialog's current size, so the size has to be set before the call. For a main window
    // centred at (800, 450) and a 480 by 260 dialog, the top left corner goes to (560, 320).
    w.move(g.center() - QPoint(w.width() / 2, w.height() / 2));
}

// ---- the method lists ----------------------------------------------------------------------

MethodGrid::MethodGrid(QWidget* parent, const std::vector<Column>& columns) : columns_(columns) {
    table = new QTableWidget(parent);
    table->setColumnCount(int(columns_.size()));
    QStringList titles;
    for (const Column& c : columns_) titles << c.title;
    table->setHorizontalHeaderLabels(titles);
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    table->horizontalHeader()->setFont(bold);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < int(columns_.size()); ++i) table->setColumnWidth(i, columns_[size_t(i)].width);
    // No row-number column; a long name wraps in its cell and its row grows to hold it whole.
    table->verticalHeader()->hide();
    // The minimum has to be lowered too, because a style's own minimum may be above 18 and would
    // then override the default size set next.
    table->verticalHeader()->setMinimumSectionSize(18);
    table->verticalHeader()->setDefaultSectionSize(18);
    table->setWordWrap(true);
    // Rows are selected whole and one at a time, and cells cannot be edited, so the table's
    // current row is enough to name one entry of rows_.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Replaces the rows kept and the cells shown together. Table row r must stay entry r of rows_,
// because current() maps one to the other by index alone; sorting the table by itself would break
// that.
void MethodGrid::setRows(std::vector<MethodRow> rows) {
    rows_ = std::move(rows);
    table->setRowCount(int(rows_.size()));
    QFont cellFont = table->font();
    // underlinedCells is read only here, so a change to it shows at the next fill.
    cellFont.setUnderline(underlinedCells);
    for (int r = 0; r < int(rows_.size()); ++r) {
        const MethodRow& row = rows_[size_t(r)];
        for (int c = 0; c < int(columns_.size()); ++c) {
            const QString& f = columns_[size_t(c)].field;
            // A field name other than the two tested falls through to TYPEMEASUR, so a column for
            // a new field needs its own case here.
            const QVariant& v = f == QLatin1String("NAME_MENU")    ? row.NAME_MENU
                                : f == QLatin1String("CREATEDATE") ? row.CREATEDATE
                                                                   : row.TYPEMEASUR;
            auto* item = new QTableWidgetItem(v.toString());
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(cellFont);
            // The table takes ownership of the item and deletes the one it held in that cell.
            table->setItem(r, c, item);
        }
    }
    // Row heights depend on the wrapped text and the column widths, so this has to follow the loop
    // that places the items.
    table->resizeRowsToContents();
    // The list shows its rows from the first one.
    setCurrent(rows_.empty() ? -1 : 0);
}

// The pointer leads into rows_ and holds only until the next setRows. Callers copy what they need
// before refilling the list. Null means that no row is current, as with an empty list.
const MethodRow* MethodGrid::current() const {
    const int r = table->currentRow();
    if (r < 0 || r >= int(rows_.size())) return nullptr;
    return &rows_[size_t(r)];
}

// Any negative row removes the current cell. Otherwise column 0 is enough, as selection works by
// whole rows.
void MethodGrid::setCurrent(int row) {
    if (row < 0) table->setCurrentCell(-1, -1);
    else table->setCurrentCell(row, 0);
}

// ---- eye order -----------------------------------------------------------------------------

TFormOrder::TFormOrder(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormOrder"));
    setWindowTitle(QStringLiteral("Порядок исследования"));
    setFont(tahoma());
    setFixedSize(199, 137);
    RadioGroup1 = new plat::RadioGroup(QStringLiteral("Выберите глаз"),
                                       {QStringLiteral("OD   OS"), QStringLiteral("OS   OD")}, this);
    RadioGroup1->setGeometry(8, 0, 185, 105);
    SpeedButton1 = flatButton(this, QStringLiteral("Принять"), 8, 111, 185, 22);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

// active_ pairs each FormActivate with one FormDeactivate, so a repeated show event does not
// reload the choice over what the operator has just picked.
void TFormOrder::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!active_) FormActivate();
}

void TFormOrder::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

void TFormOrder::FormActivate() {
    active_ = true;
    if (auto* host = methodWindowsHost()) host->PlaceBesideAdminButton(*this, 1);
    const uint8_t order = records().State.eyeOrder;
    // Stored 0 picks "OD   OS" and 1 picks "OS   OD". A value outside the group, such as the 255
    // saved for no choice, gives -1 and leaves both buttons off.
    RadioGroup1->setItemIndex(order < RadioGroup1->count() ? int(order) : -1);
}

// Runs on every hide of an active window, so closing it by any route saves the order, not only
// "Принять". hideEvent drops the result; false matters only to a direct caller.
bool TFormOrder::FormDeactivate() {
    active_ = false;
    auto& s = records().State;
    const int i = RadioGroup1->itemIndex();
    // The field is unsigned, so the group's -1 for no choice is kept as 255, which FormActivate
    // turns back into -1.
    s.eyeOrder = i < 0 ? 255 : uint8_t(i);
    const cfg::WriteResult w = cfg::writeDefineEye(s, Folder);
    if (!w.ok) {
        plat::showMessage(w.message());
        return false;
    }
    return true;
}

// Saving is not done here: accept() hides the window, and hideEvent then calls FormDeactivate,
// which writes the file.
void TFormOrder::SpeedButton1Click() { accept(); }

// ---- method menu ---------------------------------------------------------------------------

TFormColveMenu::TFormColveMenu(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormColveMenu"));
    setWindowTitle(QStringLiteral("Определение типа исследования"));
    setFont(tahoma());
    setFixedSize(644, 258);
    // One top per slot. If kMenuSlots grew without a new value here, the missing tops would be 0
    // and those edits would lie over the first one.
    static constexpr int kTops[kMenuSlots] = {8, 35, 62, 89, 116, 144, 171, 200, 227};
    for (int i = 0; i < kMenuSlots; ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setGeometry(8, kTops[i], 225, 21);
        e->setReadOnly(true);
        // QLineEdit has no clicked signal, so the dialog watches its edits for mouse presses in
        // eventFilter.
        e->installEventFilter(this);
        Edit[size_t(i)] = e;
    }
    DBGridMenu.reset(new MethodGrid(this, {{QStringLiteral("Название методики"), 264, QStringLiteral("NAME_MENU")},
                                       {QStringLiteral("Дата создания"), 94, QStringLiteral("CREATEDATE")}}));
    DBGridMenu->table->setGeometry(239, 8, 400, 185);
    DBGridMenu->underlinedCells = true;
    connect(DBGridMenu->table, &QTableWidget::cellDoubleClicked, this, [this] { DBGridMenuDblClick(); });
    SpeedButton2 = flatButton(this, QStringLiteral("Удалить"), 244, 199, 238, 22);
    SpeedButton1 = flatButton(this, QStringLiteral("Закрыть"), 244, 226, 238, 22);
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    RadioGroup1 = new plat::RadioGroup(QStringLiteral("Тип Лорвейна"),
                                       {QStringLiteral("Полный"), QStringLiteral("Сокращённый")}, this);
    RadioGroup1->setGeometry(488, 199, 151, 53);
    RadioGroup1->setEnabled(false);  // it only shows the device type
    // Takes a slot index from 0. The host's caption wins when it gives one; otherwise the name in
    // the slot record is used. Both this and RefreshButtons are replaceable function members, and
    // the code that calls them tests for an empty one first.
    ButtonCaption = [](int i) {
        if (auto* host = methodWindowsHost())
            if (auto caption = host->QuickButtonCaption(i)) return *caption;
        return records().Slots.name[i];
    };
    RefreshButtons = [] {
        if (auto* host = methodWindowsHost()) host->RefreshQuickButtons();
    };
}

void TFormColveMenu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!active_) FormActivate();
}

void TFormColveMenu::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

bool TFormColveMenu::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress)
        for (int i = 0; i < kMenuSlots; ++i)
            if (o == Edit[size_t(i)]) EditClick(i + 1);
    // The press is passed on after the slot is chosen, so the edit still handles it for focus and
    // the cursor.
    return QDialog::eventFilter(o, e);
}

// Takes a snapshot of the slots, shows their captions and lists the methods of the current device
// type. If the database cannot be read, the window stays open with an empty list and listOpen_
// false, so double clicks do nothing while the slots can still be cleared and saved.
void TFormColveMenu::FormActivate() {
    active_ = true;
    // reject() restores this copy, so it must be taken before anything in the window can change
    // the slots.
    slotsAtOpen_ = records().Slots;
    // Slot 1 is the target until an edit is clicked, although no edit is highlighted yet: a double
    // click on the list straight after opening fills slot 1.
    selectedSlot_ = 1;
    listOpen_ = false;
    DBGridMenu->clear();
    for (int i = 0; i < kMenuSlots; ++i) showFromStart(Edit[size_t(i)], ButtonCaption ? ButtonCaption(i) : QString());
    // Any nonzero device type counts as full. The same flag picks the radio button, 0 for full and
    // 1 for short, and filters the list.
    const bool full = records().State.deviceType != 0;
    RadioGroup1->setItemIndex(full ? 0 : 1);
    plat::Db db(DataSource);
    QString error;
    auto rows = listMethods(db, full, &error);
    if (!rows) {
        plat::showMessage(QStringLiteral("Ошибка отрытия базы меню"));
        return;
    }
    DBGridMenu->setRows(std::move(*rows));
    listOpen_ = true;
    ClearSlotHighlight();
}

void TFormColveMenu::FormDeactivate() {
    active_ = false;
    listOpen_ = false;
    DBGridMenu->clear();
}

void TFormColveMenu::ClearSlotHighlight() {
    for (QLineEdit* e : Edit) e->setPalette(QPalette());
}

// The highlight has no flag of its own; it is read back from the edit's palette, where EditClick
// swaps the base and text colours. A change to those colours there has to be matched here.
bool TFormColveMenu::highlighted(int n) const {
    if (n < 1 || n > kMenuSlots) return false;
    const QPalette p = Edit[size_t(n - 1)]->palette();
    return p.color(QPalette::Base) == QPalette().color(QPalette::Text);
}

// n counts from 1, as in the Edit1 to Edit9 object names, while the Edit array counts from 0. A
// number out of range leaves the selection as it was.
void TFormColveMenu::EditClick(int n) {
    if (n < 1 || n > kMenuSlots) return;
    ClearSlotHighlight();
    selectedSlot_ = n;
    QPalette p;
    p.setColor(QPalette::Base, QPalette().color(QPalette::Text));
    p.setColor(QPalette::Text, QPalette().color(QPalette::Base));
    Edit[size_t(n - 1)]->setPalette(p);
}

// Empties only the text on screen. The slot record changes when "Закрыть" passes the texts to
// CompactSlots.
void TFormColveMenu::SpeedButton2Click() { Edit[size_t(selectedSlot_ - 1)]->clear(); }

void TFormColveMenu::DBGridMenuDblClick() {
    const MethodRow* row = listOpen_ ? DBGridMenu->current() : nullptr;
    if (!row) return;  // no list, or an empty one: no slot changes
    const int s = selectedSlot_ - 1;
    auto& m = records().Slots;
    // Writes into the live slot record at once, for the current device type. A count mismatch
    // still shows the new name in the edit, but along with a message; any other result but Filled
    // gives the message alone.
    const SlotFill f = FillSlotFromRow(m, s, *row, records().State.deviceType);
    if (f == SlotFill::Filled || f == SlotFill::CountMismatch) showFromStart(Edit[size_t(s)], row->NAME_MENU.toString());
    if (f != SlotFill::Filled) plat::showMessage(fillMessage(f));
}

// Escape and the title bar's close button come here too, since QDialog routes both through
// reject().
void TFormColveMenu::reject() {
    // A double click changes the slots at once; without "Закрыть" the buttons and the menu file
    // keep the slots as they were, so the slots go back to them.
    if (active_) {
        records().Slots = slotsAtOpen_;
        if (RefreshButtons) RefreshButtons();
    }
    QDialog::reject();
}

// Stores the slots as the nine edits show them. The buttons are refreshed before the file is
// written, so after a failed write they already show the new slots; the window then stays open,
// and the operator can try again or leave through reject(), which puts the old slots back.
bool TFormColveMenu::SpeedButton1Click() {
    std::array<QString, kMenuSlots> texts;
    for (int i = 0; i < kMenuSlots; ++i) texts[size_t(i)] = Edit[size_t(i)]->text();
    auto& m = records().Slots;
    CompactSlots(m, texts);
    // The edits are refilled from texts after CompactSlots has had them, so that they show what
    // was actually kept.
    for (int i = 0; i < kMenuSlots; ++i) showFromStart(Edit[size_t(i)], texts[size_t(i)]);
    if (RefreshButtons) RefreshButtons();
    const cfg::WriteResult w = cfg::writeMenuMeasurment(m, Folder);
    if (!w.ok) {
        plat::showMessage(w.message());
        return false;
    }
    accept();
    return true;
}

// ---- default method ------------------------------------------------------------------------

TFormSetMeasurment::TFormSetMeasurment(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormSetMeasurment"));
    setWindowTitle(QStringLiteral("Меню быстрого выбора исследования"));
    setFont(tahoma());
    setFixedSize(546, 114);
    auto* panel = new QWidget(this);
    panel->setGeometry(6, 6, 534, 101);
    RadioGroup1 = new plat::RadioGroup(QString(),
                                       {QStringLiteral("Тип исследования по умолчанию"),
                                        QStringLiteral("Предыдущее исследование ")},
                                       panel);
    RadioGroup1->setGeometry(8, 2, 201, 74);
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setGeometry(215, 20, 306, 21);
    // Editable boxes accept typed text as well as list entries, and only an editable box has the
    // lineEdit() used further down.
    ComboBox1->setEditable(true);
    ComboBox2 = new QComboBox(panel);
    ComboBox2->setGeometry(215, 50, 306, 21);
    ComboBox2->setEditable(true);
    SpeedButton1 = flatButton(panel, QStringLiteral("Принять"), 215, 77, 306, 22);
    // The text signal fires for code changes as well as for the operator's. settingUp_ holds it
    // back while the boxes are filled, as it would otherwise overwrite the stored choice.
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
        if (!settingUp_) ComboBox1Change();
    });
    connect(ComboBox2, &QComboBox::currentTextChanged, this, [this] {
        if (!settingUp_) ComboBox2Change();
    });
    // An entry picked from the list shows from its start, as a long one would otherwise not.
    for (QComboBox* box : {ComboBox1, ComboBox2})
        connect(box, &QComboBox::currentIndexChanged, box, [box] { box->lineEdit()->setCursorPosition(0); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

// Clearing and refilling a box changes its current text, hence the guard around both. The stored
// choices are untouched, and FormActivate puts their texts back into the boxes at the next show.
void TFormSetMeasurment::SetChoiceLists(const QStringList& first, const QStringList& second) {
    settingUp_ = true;
    ComboBox1->clear();
    ComboBox1->addItems(first);
    ComboBox2->clear();
    ComboBox2->addItems(second);
    settingUp_ = false;
}

void TFormSetMeasurment::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormActivate();
}

// Runs on each show without an active_ guard, as this window has no matching step on hide. Edits
// go into State as they are made; only the file waits for "Принять".
void TFormSetMeasurment::FormActivate() {
    if (auto* host = methodWindowsHost()) host->PlaceBesideAdminButton(*this, 4);
    const auto& s = records().State;
    // A mode outside the group, including the -1 stored when nothing is picked, leaves both radio
    // buttons off.
    RadioGroup1->setItemIndex(s.activeMode >= 0 && s.activeMode < RadioGroup1->count() ? s.activeMode : -1);
    settingUp_ = true;
    for (auto [box, text] : {std::pair{ComboBox1, s.choiceText1}, std::pair{ComboBox2, s.choiceText2}}) {
        if (text.isEmpty()) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
        } else {
            box->setEditText(text);
            box->lineEdit()->setCursorPosition(0);
        }
    }
    settingUp_ = false;
}

namespace {

// Resolves a menu entry into point-set references: a slot name, or a slot name, " - " and one of
// its sub-methods. An empty text gives -1; an entry that matches nothing keeps the references.
void resolveChoice(const QString& text, int32_t& od, int32_t& os) {
    if (text.isEmpty()) {
        od = os = -1;
        return;
    }
    const auto& m = records().Slots;
    const int dash = text.indexOf(QStringLiteral(" - "));
    if (dash >= 0) {
        // The separator is three characters long, so the sub-method starts at dash + 3. "Центр -
        // Верх" has its dash text at 5, giving slot "Центр" and sub-method "Верх" from position 8.
        const QString slot = text.left(dash), sub = text.mid(dash + 3);
        for (int i = 0; i < kMenuSlots; ++i)
            for (int j = 0; j < kSubmenus; ++j)
                if (m.name[i] == slot && m.submenuName[i][j] == sub) {
                    // Entry 0 of the references belongs to the plain method, so sub-method j is at
                    // j + 1. The loops run to the end, so of several equal names the last one
                    // counts.
                    od = m.refsOD[i][j + 1];
                    os = m.refsOS[i][j + 1];
                }
        return;
    }
    for (int i = 0; i < kMenuSlots; ++i)
        if (m.name[i] == text) {
            od = m.refsOD[i][0];
            os = m.refsOS[i][0];
        }
}

}  // namespace

void TFormSetMeasurment::ComboBox1Change() {
    auto& s = records().State;
    s.choiceText1 = ComboBox1->currentText();
    // resolveChoice changes the two references in place, so each box has its own pair in State and
    // the two choices do not disturb each other.
    resolveChoice(s.choiceText1, s.choice1OD, s.choice1OS);
}

void TFormSetMeasurment::ComboBox2Change() {
    auto& s = records().State;
    s.choiceText2 = ComboBox2->currentText();
    resolveChoice(s.choiceText2, s.choice2OD, s.choice2OS);
}

namespace {

// An entry as a message quotes it: a long one by its start, so that the message fits its box.
QString quotedEntry(const QString& text) {
    constexpr int kQuoted = 40;
    if (text.size() <= kQuoted) return text;
    // Cutting after a high surrogate would leave half a character, so the cut moves one unit back.
    // With 50 units and a high surrogate as the 40th, 39 units and the ellipsis remain.
    const int n = text.at(kQuoted - 1).isHighSurrogate() ? kQuoted - 1 : kQuoted;
    return text.left(n) + QStringLiteral("…");
}

}  // namespace

// Both entries are checked before the mode is set or the file written, so a refused entry leaves
// the window open and the file as it was.
bool TFormSetMeasurment::SpeedButton1Click() {
    auto& s = records().State;
    // The file keeps each entry whole or the start-up could not find it again: a one-byte length,
    // Windows-1251 characters.
    for (const QString& text : {s.choiceText1, s.choiceText2}) {
        const QString missing = cp1251::withoutCode(text);
        if (!missing.isEmpty()) {
            plat::showMessage(QStringLiteral("Пункт «%1» содержит знаки «%2», которые не могут быть записаны в файл "
                                             "ActivMeasurment.cfg. Выберите другой пункт.")
                                  .arg(quotedEntry(text), missing));
            return false;
        }
        // The length that counts is that of the encoded bytes, not of the QString. This comes
        // after the character check, so the text is known to have a code for each of its
        // characters.
        if (cp1251::encode(text).size() > size_t(cfg::kMaxText)) {
            plat::showMessage(QStringLiteral("Пункт «%1» длиннее %2 знаков и не может быть записан в файл "
                                             "ActivMeasurment.cfg целиком. Выберите другой пункт или сократите "
                                             "название методики или подменю.")
                                  .arg(quotedEntry(text))
                                  .arg(cfg::kMaxText));
            return false;
        }
    }
    s.activeMode = int8_t(RadioGroup1->itemIndex());
    const cfg::WriteResult w = cfg::writeActivMeasurment(s, Folder);
    if (!w.ok) {
        plat::showMessage(w.message());
        return false;
    }
    accept();
    return true;
}

// ---- delete --------------------------------------------------------------------------------

namespace {

// With no generator at all the full type is assumed, so the list can still be filled.
bool generatorFull(TFormCreateMeasurment* g) { return !g || g->EditedType() == kGenFull; }

// The list of the generator's device type; one more try after a failure, as the operator is told.
bool fillMethodList(MethodGrid& grid, const QString& source, bool full) {
    // Each try opens its own Db. The message comes after the first failure only; a second one
    // empties the grid and returns false, leaving it to the caller to say more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        plat::Db db(source);
        auto rows = listMethods(db, full);
        if (rows) {
            grid.setRows(std::move(*rows));
            return true;
        }
        if (attempt == 0) plat::showMessage(QStringLiteral("Ошибка отрытия базы данных"));
    }
    grid.clear();
    return false;
}

}  // namespace

TFormMeasurmentDelete::TFormMeasurmentDelete(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMeasurmentDelete"));
    setWindowTitle(QStringLiteral("Удаление вида измерения"));
    setFont(tahoma());
    setFixedSize(480, 260);
    DBGrid1.reset(new MethodGrid(this, {{QStringLiteral("Название измерения"), 260, QStringLiteral("NAME_MENU")},
                                    {QStringLiteral("Дата создания"), 110, QStringLiteral("CREATEDATE")},
                                    {QStringLiteral("Тип"), 50, QStringLiteral("TYPEMEASUR")}}));
    DBGrid1->table->setGeometry(8, 8, 464, 214);
    SpeedButton1 = flatButton(this, QStringLiteral("Удалить"), 8, 230, 228, 22);
    SpeedButton2 = flatButton(this, QStringLiteral("Выход"), 244, 230, 228, 22);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormMeasurmentDelete::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!active_) FormActivate();
}

void TFormMeasurmentDelete::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

void TFormMeasurmentDelete::fillList() {
    fillMethodList(*DBGrid1, DataSource, generatorFull(Generator ? Generator : FormCreateMeasurment));
}

void TFormMeasurmentDelete::FormActivate() {
    active_ = true;
    centreOnMain(*this);
    fillList();
}

void TFormMeasurmentDelete::FormDeactivate() {
    active_ = false;
    DBGrid1->clear();
}

void TFormMeasurmentDelete::SpeedButton1Click() {
    if (plat::messageBox(QStringLiteral("Вы хотите удалить документ"), QStringLiteral("Предупреждение"),
                         plat::Buttons::OkCancel, plat::Icon::None) != plat::Answer::Ok)
        return;
    SoftDeleteMethod();
    DBGrid1->clear();
    accept();
}

// Deletes the current method and lists the rest again. The id is copied first because fillList
// replaces the rows that row points into. The list is also refilled after a failure, so it shows
// what the database holds.
void TFormMeasurmentDelete::SoftDeleteMethod() {
    const MethodRow* row = DBGrid1->current();
    if (!row || !row->MEASUR_ID.isValid()) return;  // an empty list deletes nothing
    const qint64 id = row->MEASUR_ID.toLongLong();
    plat::Db db(DataSource);
    if (!softDeleteMethod(db, id)) plat::showMessage(QStringLiteral("Ошибка отрытия базы"));
    // fillList opens a Db of its own, so this one is closed first.
    db.close();
    fillList();
}

// ---- open ----------------------------------------------------------------------------------

TFormMeasurmentIns::TFormMeasurmentIns(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMeasurmentIns"));
    setWindowTitle(QStringLiteral("Установить измерение"));
    setFont(tahoma());
    setFixedSize(480, 260);
    DBGrid1.reset(new MethodGrid(this, {{QStringLiteral("Название методики"), 240, QStringLiteral("NAME_MENU")},
                                    {QStringLiteral("Дата создания"), 100, QStringLiteral("CREATEDATE")},
                                    {QStringLiteral("Тип лорвейна"), 90, QStringLiteral("TYPEMEASUR")}}));
    DBGrid1->table->setGeometry(8, 8, 464, 214);
    SpeedButton1 = flatButton(this, QStringLiteral("Извлечь"), 8, 230, 228, 22);
    SpeedButton2 = flatButton(this, QStringLiteral("Выход"), 244, 230, 228, 22);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(DBGrid1->table, &QTableWidget::cellDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormMeasurmentIns::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!active_) FormActivate();
}

void TFormMeasurmentIns::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (active_) FormDeactivate();
}

// A generator set on this window takes precedence over the global one. The result may be null;
// LoadMethodIntoGenerator checks for that before it calls the layer functions, which do not.
TFormCreateMeasurment* TFormMeasurmentIns::gen() const { return Generator ? Generator : FormCreateMeasurment; }

void TFormMeasurmentIns::FormActivate() {
    active_ = true;
    centreOnMain(*this);
    fillMethodList(*DBGrid1, DataSource, generatorFull(gen()));
}

void TFormMeasurmentIns::FormDeactivate() {
    active_ = false;
    DBGrid1->clear();
}

void TFormMeasurmentIns::SpeedButton1Click() {
    if (!LoadMethodIntoGenerator()) plat::showMessage(QStringLiteral("Данные прочесть не удалось"));
}

// Zeroes all kPoints flags of one layer for one eye. It writes to the type in TargetTypeFull, so
// that has to be set first.
void TFormMeasurmentIns::ClearPointLayer(int layer, bool rightEye) {
    TFormCreateMeasurment* g = gen();
    for (int i = 0; i < kPoints; ++i) g->SetSelectionFlag(TargetTypeFull != 0, rightEye, 0, i, layer);
}

// Loads one stored point set into a layer of the generator. A failed read is tried once more with
// a new Db, while a set that is simply not found returns false at once and leaves the layer alone.
bool TFormMeasurmentIns::readLayer(int layer, qint64 ref, bool rightEye) {
    std::optional<QString> text;
    for (int attempt = 0; attempt < 2; ++attempt) {
        plat::Db db(DataSource);
        bool failed = false;
        text = readPointSet(db, ref, &failed);
        if (!failed) break;
        if (attempt == 0) plat::showMessage(QStringLiteral("Ошибка отрытия базы точек"));
        else return false;
    }
    if (!text) return false;
    TargetEyeOD = rightEye ? 1 : 0;
    TFormCreateMeasurment* g = gen();
    const int type = TargetTypeFull ? kGenFull : kGenShort;
    const int eye = rightEye ? kGenOD : kGenOS;
    // A copy of the layer as it stands, so points that the decoding does not set keep their
    // present flags. The result goes back through SetSelectionFlag, even when the decoding stopped
    // early and false is returned.
    PointFlags flags = g->Layers[size_t(type)][size_t(eye)][size_t(layer)];
    // A group that is not a number ends the load; the groups before it are taken.
    const bool ok = DecodePointFlags(*text, flags);
    for (int i = 0; i < kPoints; ++i) g->SetSelectionFlag(TargetTypeFull != 0, rightEye, flags[size_t(i)], i, layer);
    return ok;
}

namespace {

bool null(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Goes through text, so numeric and string columns are read alike. Whole numbers are tried first,
// since a double cannot hold every large id exactly. "12" gives 12, "3.7" falls to the second try
// and is cut to 3, and null or other text gives no value.
std::optional<qint64> number(const QVariant& v) {
    if (null(v)) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok) return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) return qint64(d);
    return std::nullopt;
}

}  // namespace

// Moves the current row into the generator: name, device type, then either the five sub-method
// layers or the plain layer 0, right eye before left. Each step writes straight to the generator
// and a false return undoes none of them, so a load that fails midway leaves the earlier steps in
// place.
bool TFormMeasurmentIns::LoadMethodIntoGenerator() {
    TFormCreateMeasurment* g = gen();
    const MethodRow* row = DBGrid1->current();
    if (!g || !row) return false;
    const MethodRow r = *row;  // the list may be refilled while loading
    if (null(r.NAME_MENU)) return false;
    showFromStart(g->Edit1, r.NAME_MENU.toString());
    if (null(r.TYPEMEASUR)) return false;
    const bool full = r.TYPEMEASUR.toString() == QStringLiteral("П");
    // Must come before any layer is cleared or read, as both functions take the type from here.
    // "П" means full; any other text counts as short.
    TargetTypeFull = full ? 1 : 0;
    g->RadioGroup2->setItemIndex(full ? kGenFull : kGenShort);
    const auto q = number(r.Q_TY_SUB);
    if (!q) return false;
    // A nonzero count means a method with a menu. The count only picks the branch: all five
    // sub-method layers are gone through whatever its value.
    if (*q != 0) {
        g->CheckBox1->setChecked(true);
        const auto typeMenu = number(r.TYPE_MENU);
        if (!null(r.TYPE_MENU) && !typeMenu) return false;
        // A null TYPE_MENU counts as 0 and clears the box, but a value that is present and not a
        // number has already ended the load above.
        g->CheckBox2->setChecked(typeMenu.value_or(0) != 0);
        for (int k = 1; k <= 5; ++k) {
            if (!null(r.SUB_MENU[size_t(k - 1)])) showFromStart(g->SubEdit[size_t(k - 1)], r.SUB_MENU[size_t(k - 1)].toString());
            // A null or unreadable reference becomes 0, and any below 1 stands for no point set.
            // That layer is cleared, so points from the method loaded before do not stay in it.
            const qint64 ref = number(r.M_OD[size_t(k)]).value_or(0);
            if (ref < 1) ClearPointLayer(k, true);
            else if (!readLayer(k, ref, true)) return false;
        }
        for (int k = 1; k <= 5; ++k) {
            const qint64 ref = number(r.M_OS[size_t(k)]).value_or(0);
            if (ref < 1) ClearPointLayer(k, false);
            else if (!readLayer(k, ref, false)) return false;
        }
        return true;
    }
    g->CheckBox1->setChecked(false);
    // Both references are checked before either eye is loaded. Unlike a sub-method, a plain method
    // without one of them fails instead of getting an empty layer.
    const auto od = number(r.M_OD[0]), os = number(r.M_OS[0]);
    if (!od || !os) return false;
    if (!readLayer(0, *od, true)) return false;
    return readLayer(0, *os, false);
}

}  // namespace lv
