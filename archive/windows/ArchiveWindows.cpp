/*
 * Runs the archive's three dialogs: the patient list, one patient's stored examinations and a
 * calendar. A double click in the list puts the patient into FormArc->Chosen and opens the
 * examination window, which reads that choice when it is shown and lists the patient's save dates.
 * A double click on a date loads the examination into the shared records(), from which the charts,
 * the figures and the printed report are taken. Lists are read when a window is shown and dropped
 * when it is hidden, and the main window is reached through a host pointer that may be null.
 */
#include "archive/windows/ArchiveWindows.h"

#include "archive/ArchiveStore.h"
#include "archive/windows/ArchiveWindowsHost.h"
#include "archive/windows/PatientListModel.h"
#include "common/Records.h"
#include "platform/Dialogs.h"
#include "platform/windows/MessageBoxes.h"
#include "platform/windows/Interface.h"
#include "report/Report.h"
#include "report/windows/PrintDialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>

namespace lv {

namespace {
// Null until setArchiveWindowsHost is called, so callers test it before use. Only the pointer is
// kept here; nothing in these windows deletes the host.
ArchiveWindowsHost* gArchiveWindowsHost = nullptr;
}  // namespace

ArchiveWindowsHost* archiveWindowsHost() { return gArchiveWindowsHost; }
void setArchiveWindowsHost(ArchiveWindowsHost* host) { gArchiveWindowsHost = host; }

// The constructors below do not set these pointers. Code that goes from one window to another
// tests them for null first.
TFormArc* FormArc = nullptr;
TFormPatientData* FormPatientData = nullptr;
TFormStat* FormStat = nullptr;

namespace {

// kListError reports a failed read of the patient list, kDataError a failed read of one patient's
// records or of an examination, and kWriteError a failed deletion.
const QString kListError = QStringLiteral("Ошибка отрытия базы");
const QString kDataError = QStringLiteral("Ошибка отрытия базы данных");
const QString kWriteError = QStringLiteral("Ошибка записи в базу");
const QString kCorruptExam = QStringLiteral("Данные исследования повреждены");

// Without a host or a main window the dialog is left where it is. A main window of 1000 x 800 at
// (0, 0) has its centre at (499, 399), so a dialog of 446 x 496 moves to (276, 151).
void centreOnMainWindow(QWidget* w) {
    QWidget* main = archiveWindowsHost() ? archiveWindowsHost()->mainWindow() : nullptr;
    if (!main) return;
    const QRect m = main->frameGeometry();
    w->move(m.center() - QPoint(w->width() / 2, w->height() / 2));
}

// The archive windows' grids: whole rows chosen one at a time, no editing, no row titles.
void setGridLook(QTableView* g, const std::vector<int>& widths) {
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(18);
    g->verticalHeader()->hide();
    // A selected row must not turn the titles bold: only the titles set bold are.
    g->horizontalHeader()->setHighlightSections(false);
    // Qt ignores a width for a column that does not exist, so the model or the columns must be in
    // place before this runs.
    for (int c = 0; c < int(widths.size()); ++c) g->setColumnWidth(c, widths[size_t(c)]);
}

// The grid starts with its titles and no rows. The parent owns the table, and the table owns its
// title items.
QTableWidget* makeGrid(QWidget* parent, const QStringList& titles, const std::vector<int>& widths) {
    auto* g = new QTableWidget(0, int(titles.size()), parent);
    for (int c = 0; c < titles.size(); ++c) {
        auto* h = new QTableWidgetItem(titles[c]);
        h->setTextAlignment(Qt::AlignCenter);
        g->setHorizontalHeaderItem(c, h);
    }
    setGridLook(g, widths);
    return g;
}

// The row must exist already, so callers set the row count first. The table takes ownership of
// each new item and deletes the one it replaces.
void setGridRow(QTableWidget* g, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) {
        auto* it = new QTableWidgetItem(cells[c]);
        it->setTextAlignment(Qt::AlignCenter);
        g->setItem(row, c, it);
    }
}

// With w left at 0 the label is only moved and Qt picks its size. Labels that start empty and get
// their text later are given a fixed box instead.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 0, int h = 16) {
    auto* l = new QLabel(text, parent);
    if (w > 0)
        l->setGeometry(x, y, w, h);
    else
        l->move(x, y);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- patient list

TFormArc::TFormArc(QWidget* parent) : QDialog(parent) {
    setObjectName("FormArc");
    setWindowTitle(QStringLiteral("Архив"));
    setFixedSize(446, 496);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    setFont(f);

    list_ = new PatientListModel(this);
    QFont bold = font();
    bold.setBold(true);
    list_->setTitleFont(bold);
    // A read failure the model reports through this callback gets the same message as a failed run
    // in runList.
    list_->onReadFailure = [] { plat::showMessage(kListError); };
    DBGrid1 = new QTableView(this);
    // The model is set before setGridLook because the column widths need its columns.
    DBGrid1->setModel(list_);
    setGridLook(DBGrid1, {164, 84, 30, 117});
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(8, 8, 430, 330);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });

    const char* glyphs[4] = {"|<", "<", ">", ">|"};
    const QString hints[4] = {QStringLiteral("Первая запись"), QStringLiteral("Предыдущая запись"),
                              QStringLiteral("Следующая запись"), QStringLiteral("Последная запись")};
    for (int k = 0; k < 4; ++k) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromLatin1(glyphs[k]));
        b->setToolTip(hints[k]);
        b->setGeometry(8 + 32 * k, 344, 30, 24);
        DBNavigator1[size_t(k)] = b;
        connect(b, &QToolButton::clicked, this, [this, k] {
            // A list found by a search is read on to its end for "last", and a block further for
            // "next" at its last row read.
            if (k == 3) list_->fetchAll();
            // An empty list passes the row test as well, since currentRow() and rowCount() - 1 are
            // then both -1.
            if (k == 2 && currentRow() == rowCount() - 1 && list_->canFetchMore({})) list_->fetchMore({});
            // Counted after the reading above, so that the rows just fetched can be reached. With
            // 50 rows read and row 49 current, "next" moves to row 50 if another block came in,
            // and stays on 49 if not.
            const int n = rowCount();
            if (n == 0) return;
            const int cur = currentRow();
            // Both steps stop at the ends: in a list of 5 rows, "next" on row 4 stays on 4 and
            // "previous" on row 0 stays on 0.
            const int to = k == 0 ? 0 : k == 1 ? std::max(0, cur - 1) : k == 2 ? std::min(n - 1, cur + 1) : n - 1;
            setCurrentRow(to);
        });
    }

    GroupBox1 = new QGroupBox(QStringLiteral("Поиск по фамилии"), this);
    GroupBox1->setGeometry(8, 374, 430, 54);
    FindFamily = new QLineEdit(GroupBox1);
    FindFamily->setObjectName("FindFamily");
    FindFamily->setGeometry(10, 22, 410, 22);
    // The signal also fires when the program changes the text, which FormActivate relies on when
    // it empties the box.
    connect(FindFamily, &QLineEdit::textChanged, this, [this] { FindFamilyChange(); });

    auto button = [this](const QString& text, const char* name, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, 440, 100, 28);
        // Without this, Enter in the search box could press one of the buttons, because a dialog
        // gives Enter to its automatic default button.
        b->setAutoDefault(false);
        return b;
    };
    SpeedButton4 = button(QStringLiteral("Принять"), "SpeedButton4", 8);
    SpeedButton2 = button(QStringLiteral("Удалить"), "SpeedButton2", 118);
    SpeedButton3 = button(QStringLiteral("Статистика"), "SpeedButton3", 228);
    SpeedButton1 = button(QStringLiteral("Закрыть"), "SpeedButton1", 338);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFormArc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. The list is then neither moved nor read again.
    if (!e->spontaneous()) {
        centreOnMainWindow(this);
        FormActivate();
    }
}

void TFormArc::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!e->spontaneous()) FormDeactivate();
}

// Counts the rows held by the model so far. After a search, further blocks may still be unread, so
// the number can grow while the window is open.
int TFormArc::rowCount() const {
    return list_->rowCount();
}

PatientListRow TFormArc::row(int i) const {
    return list_->row(i);
}

// With rows present but none selected, the answer is row 0, so the buttons then act on the first
// patient. It is -1 only for an empty list.
int TFormArc::currentRow() const {
    const int n = rowCount();
    const int r = DBGrid1->currentIndex().row();
    return r >= 0 && r < n ? r : (n == 0 ? -1 : 0);
}

// Rows out of range are ignored, so callers may pass 0 or -1 for an empty list without a test of
// their own.
void TFormArc::setCurrentRow(int row) {
    if (row >= 0 && row < rowCount()) DBGrid1->setCurrentIndex(list_->index(row, 0));
}

bool TFormArc::runList(const QString& typed, bool ordered) {
    // The search is remembered before it runs, so that a deletion can repeat the same list. open_
    // is set even if the run fails; it says that a run was started since the window was last
    // hidden.
    typed_ = typed;
    ordered_ = ordered;
    open_ = true;
    if (!list_->run(dataSource_, typed, ordered)) {
        plat::showMessage(kListError);
        return false;
    }
    setCurrentRow(0);
    return true;
}

void TFormArc::FormActivate() {
    // Only this opening run asks for an ordered list; searches pass false.
    if (!open_) runList(QString(), true);
    FindFamily->setText(QString());  // runs the search when the box held text
    // Drops the choice of an earlier visit; an id of 0 stands until a patient is double-clicked.
    Chosen.id = 0;
}

void TFormArc::FormDeactivate() {
    // With open_ cleared, the next showing reads the list afresh.
    open_ = false;
    list_->close();
}

// Runs at every change of the box, so each typed or deleted character starts a new search. An
// emptied box searches with empty text.
void TFormArc::FindFamilyChange() {
    runList(FindFamily->text(), false);
}

void TFormArc::DBGrid1DblClick() {
    const int i = currentRow();
    if (i < 0) return;  // no patient to open
    const PatientListRow r = row(i);
    if (r.lorvanenam.isNull()) return;
    // The choice has to be stored before the window opens, because its FormActivate reads
    // FormArc->Chosen while it is being shown.
    Chosen = chosenPatient(r);
    if (FormPatientData) plat::execModal(*FormPatientData);
}

void TFormArc::SpeedButton4Click() {
    ArchiveWindowsHost* host = archiveWindowsHost();
    if (!host) return;
    ArchivePatientRow row;
    const int i = currentRow();
    // this-> is needed because the local variable row hides the method of the same name. With an
    // empty list the host is still called, with a default-built row.
    if (i >= 0) row = archivePatientRow(this->row(i));
    host->TakeArchivePatient(row);
}

void TFormArc::SpeedButton2Click() {
    const int i = currentRow();
    // The row is copied before the deletion because runAfterDeleting needs its contents
    // afterwards. An empty list gives a default-built row, so the one null test is meant to cover
    // that case and a row without a key.
    const PatientListRow gone = i < 0 ? PatientListRow{} : row(i);
    if (gone.lorvanenam.isNull()) return;
    if (!deletePatient(dataSource_, gone.lorvanenam)) {
        plat::showMessage(kWriteError);
        return;
    }
    if (!list_->runAfterDeleting(dataSource_, typed_, ordered_, i, gone)) {
        plat::showMessage(kListError);
        return;
    }
    // The selection stays at the same position, or moves to the new last row. Deleting row 4 of 5
    // leaves four rows and selects row 3; deleting the only row gives -1, which setCurrentRow
    // ignores.
    setCurrentRow(std::min(i, rowCount() - 1));
}

void TFormArc::SpeedButton3Click() {
    if (FormStat) plat::execModal(*FormStat);
}

void TFormArc::SpeedButton1Click() {
    // Closing hides the dialog, and hideEvent then calls FormDeactivate to close the list.
    reject();
}

// ---------------------------------------------------------------- stored examination

TFormPatientData::TFormPatientData(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPatientData");
    setWindowTitle(QStringLiteral("Данные пациента из архива"));
    // The patient is looked up when the function is called, not here, so PrintPatient must be
    // filled in before printing asks for a printer.
    choosePrinter = [this] { return ReportPrinterAsChosen(this, records().PrintPatient); };
    // Taller than the two charts and their panels need: each eye's stored conclusion has a box
    // across its panel.
    setFixedSize(909, 530);
    imageOS_ = QImage(kArchiveImageWidth, kArchiveImageHeight, QImage::Format_RGB32);
    imageOD_ = QImage(kArchiveImageWidth, kArchiveImageHeight, QImage::Format_RGB32);
    // A new QImage of a given size holds undefined pixels, so both are filled before they are
    // first shown.
    imageOS_.fill(Qt::white);
    imageOD_.fill(Qt::white);

    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        // The left eye's column starts at 2 and the right eye's at 2 + 367 + 2 = 371. Each view is
        // 4 pixels larger than its image both ways, which leaves a margin of 2 all round.
        const int x = eye == kEyeOS ? 2 : 371;
        auto* view = new QWidget(this);
        view->setObjectName(eye == kEyeOS ? "PanelView1" : "PanelView2");
        view->setGeometry(x, 2, 367, 315);
        auto* img = new QLabel(view);
        img->setObjectName(eye == kEyeOS ? "Image1" : "Image2");
        img->setGeometry(2, 2, kArchiveImageWidth, kArchiveImageHeight);
        (eye == kEyeOS ? Image1 : Image2) = img;
        // Fluctuation block at the chart's lower left corner, start level at its lower right.
        auto& fl = eye == kEyeOS ? FluctuationOS : FluctuationOD;
        const int fx[4] = {6, 34, 6, 34}, fy[4] = {270, 270, 288, 288};
        // These labels are created after the image label of the same view, so Qt stacks them above
        // the chart.
        for (int k = 0; k < 4; ++k) fl[size_t(k)] = label(view, QString(), fx[k], fy[k], 26, 16);
        (eye == kEyeOS ? Label50 : Label51) = label(view, QString(), 330, 288, 30, 16);
        auto* panel = buildEyePanel(this, eye);
        panel->setGeometry(x, 319, 367, 209);
    }
    Image1->setPixmap(QPixmap::fromImage(imageOS_));
    Image2->setPixmap(QPixmap::fromImage(imageOD_));

    auto* date = new QWidget(this);
    date->setObjectName("PanelDate");
    date->setGeometry(740, 2, 167, 526);
    DBGrid1 = makeGrid(date, {QStringLiteral("Дата сохранения")}, {115});
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(4, 4, 159, 280);
    // The save date must show whole; 115 pixels do not hold it in every system font.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    // A running position that both lambdas below advance, so the order of the calls is the layout
    // from top to bottom. Three fields of 34 bring it from 292 to 394, the sex and birth year
    // lines to 440, and the last button ends at 526, the panel's height.
    int y = 292;
    // value is a reference to the member pointer, so the call fills in the member itself as well
    // as placing the caption and the bold line under it.
    auto field = [&](const QString& caption, QLabel*& value) {
        label(date, caption, 4, y);
        value = label(date, QString(), 4, y + 14, 159, 16);
        QFont b = value->font();
        b.setBold(true);
        value->setFont(b);
        y += 34;
    };
    field(QStringLiteral("ФАМИЛИЯ"), Family);
    field(QStringLiteral("ИМЯ"), FirstName);
    field(QStringLiteral("ОТЧЕСТВО"), LastName);
    label(date, QStringLiteral("ПОЛ :"), 4, y);
    Sex = label(date, QString(), 40, y, 120, 16);
    y += 20;
    label(date, QStringLiteral("ГОД  РОЖДЕНИЯ :"), 4, y);
    Birthday = label(date, QString(), 124, y, 40, 16);
    y += 26;
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, date);
        b->setObjectName(name);
        b->setGeometry(4, y, 159, 26);
        b->setAutoDefault(false);
        y += 30;
        return b;
    };
    SpeedButton1 = button(QStringLiteral("УДАЛИТЬ"), "SpeedButton1");
    SpeedButtonPrint = button(QStringLiteral("ПЕЧАТЬ ОТЧЁТА"), "SpeedButtonPrint");
    SpeedButtonClose = button(QStringLiteral("ЗАКРЫТЬ"), "SpeedButtonClose");
    // Stays off until DBGrid1DblClick has loaded an examination.
    SpeedButtonPrint->setEnabled(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButtonPrint, &QPushButton::clicked, this, [this] { SpeedButtonPrintClick(); });
    connect(SpeedButtonClose, &QPushButton::clicked, this, [this] { SpeedButtonCloseClick(); });

    // Below the visible client area.
    Label52 = label(this, QString(), 0, 550, 80, 16);
    Label53 = label(this, QString(), 90, 550, 80, 16);
}

// Builds the panel of figures for one eye and stores its labels in that eye's members; the caller
// gives the panel its place. The members stay null until this has run, so it must run for both
// eyes before anything is displayed.
QWidget* TFormPatientData::buildEyePanel(QWidget* parent, uint8_t eye) {
    const bool left = eye == kEyeOS;
    auto* p = new QWidget(parent);
    p->setObjectName(left ? "PanelLefttPatient" : "PanelRightPatient");
    label(p, QStringLiteral("Тип измерения :"), 4, 2);
    (left ? TypeMeasurmentLeft : TypeMeasurmentRight) = label(p, QString(), 110, 2, 253, 16);

    auto* rel = new QGroupBox(QStringLiteral("Достоверность"), p);
    rel->setGeometry(4, 20, 104, 96);
    (left ? Label21 : Label23) = label(rel, QString(), 8, 20, 88, 16);
    // The conclusion typed for the eye, under the figures and across the panel.
    auto* add = new QGroupBox(QStringLiteral("Дополнение"), p);
    add->setGeometry(4, 120, 359, 86);
    auto* conclusion = new QPlainTextEdit(add);
    conclusion->setObjectName(left ? "Label22" : "Label24");
    conclusion->setGeometry(6, 18, 347, 62);
    conclusion->setReadOnly(true);
    // A long conclusion wraps at the box's width and scrolls down, so no sideways scrolling is
    // needed.
    conclusion->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    conclusion->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    conclusion->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    (left ? Label22 : Label24) = conclusion;

    auto* legend = new QGroupBox(p);
    legend->setGeometry(112, 20, 251, 96);
    label(legend, QStringLiteral("Градации яркости"), 24, 4);
    label(legend, QStringLiteral("Кол - во"), 146, 4);
    label(legend, QStringLiteral("%"), 212, 4);
    const QString rows[5] = {QStringLiteral("НОРМА"), QStringLiteral("СКОТОМА 1"), QStringLiteral("СКОТОМА 2"),
                             QStringLiteral("АБС. СКОТОМА"), QStringLiteral("ОБЩ. КОЛ - ВО")};
    const char* swatch[4] = {"#008000", "#ffff00", "#ff0000", "#000000"};
    auto& counts = left ? CountsOS : CountsOD;
    auto& percents = left ? PercentsOS : PercentsOD;
    // Rows 0 to 3 stand in the order of classes 1 to 4, because ShowGradationStatistics writes
    // count k into row k. The fifth row has neither a colour swatch nor a percentage, and its
    // count label is kept apart from the arrays. Rows lie 14 pixels apart, from 20 to 76.
    for (int k = 0; k < 5; ++k) {
        const int y = 20 + 14 * k;
        if (k < 4) {
            auto* s = new QLabel(legend);
            s->setGeometry(6, y + 2, 14, 10);
            s->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(QLatin1String(swatch[k])));
        }
        label(legend, rows[k], 24, y);
        QLabel* count = label(legend, QString(), 142, y, 40, 14);
        if (k < 4) {
            counts[size_t(k)] = count;
            percents[size_t(k)] = label(legend, QString(), 190, y, 56, 14);
        } else {
            (left ? Label10 : Label20) = count;
        }
    }
    return p;
}

void TFormPatientData::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        centreOnMainWindow(this);
        FormActivate();
    }
}

void TFormPatientData::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!e->spontaneous()) FormDeactivate();
}

// The row is checked against rows_, since callers use it as an index there. As in the patient
// list, no selection means row 0 and no rows means -1.
int TFormPatientData::currentRow() const {
    const int r = DBGrid1->currentRow();
    return r >= 0 && r < int(rows_.size()) ? r : (rows_.empty() ? -1 : 0);
}

void TFormPatientData::setCurrentRow(int row) {
    if (row >= 0 && row < int(rows_.size())) DBGrid1->setCurrentCell(row, 0);
}

void TFormPatientData::fillGrid(int row) {
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(rows_.size()));
    for (int i = 0; i < int(rows_.size()); ++i) setGridRow(DBGrid1, i, {archiveCellText(rows_[size_t(i)].saveData)});
    // The test for empty rows must come first: std::clamp requires its upper bound not to be below
    // the lower one, and with no rows the upper bound would be -1.
    if (!rows_.empty()) setCurrentRow(std::clamp(row, 0, int(rows_.size()) - 1));
}

bool TFormPatientData::runRecordList(int32_t patientId) {
    // Emptied before the query, so a failed read leaves an empty grid and not the rows of the
    // previous list. open_ becomes true only when the read succeeds.
    rows_.clear();
    open_ = false;
    auto rows = listRecords(dataSource_, patientId);
    if (!rows) {
        fillGrid(-1);
        return false;
    }
    rows_ = std::move(*rows);
    open_ = true;
    fillGrid(0);
    return true;
}

// Redraws both charts from nothing. With withPoints the result sets in records() are drawn too, so
// they and the snapshot must be in place before the call. Without it the earlier counts stay in
// the members and the figure labels are not touched.
void TFormPatientData::drawCharts(bool withPoints) {
    Records& R = records();
    for (uint8_t eye : {kEyeOS, kEyeOD}) {
        const bool od = eye == kEyeOD;
        QImage& img = od ? imageOD_ : imageOS_;
        ChartGeometry& g = od ? ArchiveChartOD : ArchiveChartOS;
        PointPositions& places = od ? ArchivePointPositionsOD : ArchivePointPositionsOS;
        plat::CanvasState& state = od ? canvasOD_ : canvasOS_;
        {
            plat::PainterCanvas c(&img);
            // Each redraw makes a new canvas, so the pen and brush state is carried over from the
            // last one and saved again at the end of the block.
            c.setState(state);
            clearArchiveChart(c, eye);
            // The frame, the point places and the boundary are worked out from g, so it comes
            // before them. The squares come last and lie on top of the lines.
            g = computeArchiveChartGeometry(img.width(), img.height());
            drawArchiveFrame(c, g);
            placeArchivePoints(g, eye, places);
            drawArchiveBoundary(c, g, eye);
            if (withPoints) {
                (od ? gradationCountsOD : gradationCountsOS) =
                    drawArchivePointMarks(c, od ? R.ArchiveResultsOD : R.ArchiveResultsOS, places);
            }
            // The canvas ends with this block, so it has let go of the image before the image is
            // copied into a pixmap.
            state = c.state();
        }
        (od ? Image2 : Image1)->setPixmap(QPixmap::fromImage(img));
    }
    if (withPoints) {
        ShowGradationStatistics(kEyeOS);
        ShowGradationStatistics(kEyeOD);
    }
}

// Takes the counts left by drawCharts and the levels from ArchiveSnapshot, so both must already
// belong to the examination on show.
void TFormPatientData::ShowGradationStatistics(uint8_t eye) {
    const bool od = eye == kEyeOD;
    const ExamState& s = records().ArchiveSnapshot;
    const GradationTexts t = gradationTexts(od ? gradationCountsOD : gradationCountsOS);
    // The fluctuation array holds the left eye's four values at 1 to 4 and the right eye's at 5 to
    // 8; for k = 2 the right eye reads entry 7.
    for (size_t k = 0; k < 4; ++k) {
        (od ? CountsOD : CountsOS)[k]->setText(t.counts[k]);
        (od ? PercentsOD : PercentsOS)[k]->setText(t.percents[k]);
        (od ? FluctuationOD : FluctuationOS)[k]->setText(archiveLevelText(s.fluctuation[(od ? 5 : 1) + k]));
    }
    (od ? Label51 : Label50)->setText(archiveLevelText(od ? s.initialLevelOD[1] : s.initialLevelOS[1]));
}

void TFormPatientData::ShowEyeHeader(uint8_t eye, const QString& method) {
    const bool od = eye == kEyeOD;
    // Read from the shared snapshot, so the caller must replace ArchiveSnapshot before showing the
    // headers.
    const ExamState& s = records().ArchiveSnapshot;
    (od ? Label23 : Label21)
        ->setText(archiveReliabilityText(od ? s.fixLossesOD : s.fixLossesOS, od ? s.fixChecksOD : s.fixChecksOS));
    (od ? TypeMeasurmentRight : TypeMeasurmentLeft)->setText(method);
}

void TFormPatientData::FormActivate() {
    for (auto* set : {&CountsOS, &CountsOD, &PercentsOS, &PercentsOD})
        for (QLabel* l : *set) l->clear();
    // No conclusion beside the empty charts: the last one loaded may be another patient's.
    Label22->clear();
    Label24->clear();
    // Cleared in the record as well as in the boxes, since printing takes the conclusions from
    // ArchivePatient.
    records().ArchivePatient.conclusionOS.clear();
    records().ArchivePatient.conclusionOD.clear();
    drawCharts(false);
    // Printing waits for an examination of this patient: the window's sets may still hold one
    // of another patient.
    SpeedButtonPrint->setEnabled(false);
    // Without the list window the id is 0. It is kept in a member because a deletion later reads
    // the same patient's list again.
    patientId_ = FormArc ? FormArc->Chosen.id : 0;
    rows_.clear();
    open_ = false;
    fillGrid(-1);
    if (!runRecordList(patientId_)) {
        plat::showMessage(kDataError);
        return;
    }
    if (!FormArc) return;
    const ChosenPatient& c = FormArc->Chosen;
    PatientRecord& p = records().ArchivePatient;
    copyChosenPatient(c, p);
    Family->setText(p.surname);
    FirstName->setText(p.firstName);
    LastName->setText(p.patronymic);
    // Anything other than the one letter tested here, an empty value included, is shown as female.
    Sex->setText(p.sex == QStringLiteral("М") ? QStringLiteral("МУЖСКОЙ") : QStringLiteral("ЖЕНСКИЙ"));
    Birthday->setText(QString::number(p.birthYear));
}

void TFormPatientData::FormDeactivate() {
    open_ = false;
    // rows_ is emptied before fillGrid, which sizes the grid from it. The examination loaded into
    // records() is not touched.
    rows_.clear();
    fillGrid(-1);
}

void TFormPatientData::DBGrid1DblClick() {
    const int i = currentRow();
    if (i < 0) return;
    // Both eye rows are read and decoded before anything is replaced, so a failure leaves the
    // window, its sets and the snapshot on the examination shown before. The examination is
    // decoded into sets of its own: the main window's working sets may hold one eye of an
    // examination whose other eye is still to come.
    Records& R = records();
    // A local holder for everything that is read. The two failure cases return before the first
    // assignment below, which is what keeps the earlier examination whole.
    StoredExamination e;
    switch (loadStoredExamination(dataSource_, rows_[size_t(i)], R.ArchiveSnapshot, e)) {
    case StoredLoad::Loaded: break;
    case StoredLoad::Failed: plat::showMessage(kDataError); return;
    case StoredLoad::Corrupt: plat::showMessage(kCorruptExam); return;
    }
    recordOD_ = e.keyOD;
    recordOS_ = e.keyOS;
    R.ArchivePatient.dateText = e.dateText;
    // The stored conclusions, shown and printed as the main window's print has them.
    R.ArchivePatient.conclusionOS = e.conclusionOS;
    R.ArchivePatient.conclusionOD = e.conclusionOD;
    // The pair of carriage return and line feed is replaced first; the other order would turn each
    // pair into two line breaks. Only the copy for the box is changed, and the record keeps the
    // text as stored.
    for (auto [box, text] : {std::pair{Label22, e.conclusionOS}, std::pair{Label24, e.conclusionOD}})
        box->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    Label52->setText(QString::number(e.keyOD));
    Label53->setText(QString::number(e.keyOS));
    // The snapshot goes in before ShowEyeHeader, and the result sets before drawCharts, because
    // those calls read records() and not e.
    R.ArchiveSnapshot = e.snapshot;
    ShowEyeHeader(kEyeOS, e.methodOS);
    ShowEyeHeader(kEyeOD, e.methodOD);
    copyStoredResults(e, R.ArchiveResultsOS, R.ArchiveResultsOD);
    drawCharts(true);
    // Last, when the patient record, the snapshot and both result sets all belong to the same
    // examination.
    SpeedButtonPrint->setEnabled(true);
}

// Copies the loaded examination into the separate print records, so the report works on those and
// not on the archive's own. The button is enabled only after an examination was loaded.
void TFormPatientData::SpeedButtonPrintClick() {
    Records& R = records();
    printResults().ResultsOS = R.ArchiveResultsOS;
    printResults().ResultsOD = R.ArchiveResultsOD;
    // The report is made with the full device type whatever the snapshot held. This changes
    // ArchiveSnapshot itself and must come before the copy into PrintSnapshot.
    R.ArchiveSnapshot.deviceType = kDeviceFull;
    // Filled before PrintOnChosenPrinter, since choosePrinter reads PrintPatient when it is
    // called.
    R.PrintPatient = R.ArchivePatient;
    R.PrintSnapshot = R.ArchiveSnapshot;
    ReportOptions options;
    // Without a host the default-built options are used.
    if (ArchiveWindowsHost* host = archiveWindowsHost()) options = host->ReportChoice();
    // The printer as last chosen: the dialog only while nothing was chosen in this run.
    PrintOnChosenPrinter(choosePrinter, options, R.PrintSnapshot, R.PrintPatient, printResults());
}

// Deletes the selected examination and reads the list again. If the deletion fails, the list stays
// as it was; if only the reading fails, runRecordList has already emptied the grid.
void TFormPatientData::SpeedButton1Click() {
    const int i = currentRow();
    if (i < 0) return;
    if (!deleteStoredExamination(dataSource_, rows_[size_t(i)])) {
        plat::showMessage(kWriteError);
        return;
    }
    if (!runRecordList(patientId_)) {
        plat::showMessage(kDataError);
        return;
    }
    // Deleting row 2 of 3 leaves two rows and selects row 1. Deleting the last one left gives -1,
    // which setCurrentRow ignores.
    setCurrentRow(std::min(i, int(rows_.size()) - 1));
}

void TFormPatientData::SpeedButtonCloseClick() {
    reject();
}

// ---------------------------------------------------------------- date window

TFormStat::TFormStat(QWidget* parent) : QDialog(parent) {
    setObjectName("FormStat");
    setWindowTitle(QStringLiteral("Выбрать дату"));
    setFixedSize(185, 212);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName("MonthCalendar1");
    MonthCalendar1->setGeometry(4, 4, 176, 156);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    plat::capitaliseMonthNames(MonthCalendar1);
    SpeedButton1 = new QPushButton(QStringLiteral("Ok"), this);
    SpeedButton1->setGeometry(8, 172, 75, 28);
    SpeedButton2 = new QPushButton(QStringLiteral("Отмена"), this);
    SpeedButton2->setGeometry(102, 172, 75, 28);
    // The first button keeps Qt's automatic default and this one gives it up, so Enter does not
    // cancel by default.
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    // Qt sends activated for a double click on a date and also for Enter in the calendar, so both
    // close the window.
    connect(MonthCalendar1, &QCalendarWidget::activated, this, [this] { MonthCalendar1DblClick(); });
}

void TFormStat::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        centreOnMainWindow(this);
        FormActivate();
    }
}

void TFormStat::FormActivate() {
    // Set at each opening, so a date picked on an earlier visit is not kept.
    MonthCalendar1->setSelectedDate(QDate::currentDate());
}

// The day picked goes nowhere: all three ways out close the window alike.
void TFormStat::SpeedButton1Click() { accept(); }
void TFormStat::MonthCalendar1DblClick() { accept(); }
void TFormStat::SpeedButton2Click() { reject(); }

}  // namespace lv
