#include "setup/SetupWindow.h"

#include "setup/OdbcRegistration.h"
#include "setup/SetupMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <qdrawutil.h>
#include <QProxyStyle>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTimer>

#include <QtMath>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace lv::setup {

namespace {

// The window library's group frame: its line at the middle of the caption, the caption over it,
// so a one-row group of 33 pixels still has room for its buttons below the caption.
class GroupFrameStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc, const QWidget* w) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) return QProxyStyle::subControlRect(cc, opt, sc, w);
        const QRect r = box->rect;
        const int caption = box->text.isEmpty() ? 0 : box->fontMetrics.height();
        switch (sc) {
        case SC_GroupBoxFrame:
            return r.adjusted(0, caption / 2, 0, 0);
        case SC_GroupBoxLabel:
            return caption ? QRect(r.left() + 8, r.top(), box->fontMetrics.horizontalAdvance(box->text) + 2, caption) : QRect();
        case SC_GroupBoxContents:
            return r.adjusted(kLine, caption ? caption : kLine, -kLine, -kLine);
        default:
            return QRect();
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p, const QWidget* w) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) return QProxyStyle::drawComplexControl(cc, opt, p, w);
        const QRect label = subControlRect(cc, opt, SC_GroupBoxLabel, w);
        p->save();
        QRegion around(box->rect);
        if (!label.isEmpty()) around -= label;
        p->setClipRegion(around);
        // Etched, drawn here: a style's own group frame may keep below the caption.
        qDrawShadeRect(p, subControlRect(cc, opt, SC_GroupBoxFrame, w), box->palette, true, 1, 0);
        p->restore();
        if (!label.isEmpty())
            proxy()->drawItemText(p, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                                  box->state & State_Enabled, box->text, QPalette::WindowText);
    }

private:
    static constexpr int kLine = 2;
};

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), columns_(columns) {
    auto* frameStyle = new GroupFrameStyle;
    frameStyle->setParent(this);
    setStyle(frameStyle);
    for (int i = 0; i < items.size(); ++i) buttons_.addButton(new QRadioButton(items[i], this), i);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

void RadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    // Items fill the columns one after the other, as the window library's radio group does; a
    // column is as wide as its longest item needs, and the room left is shared out evenly.
    const auto list = buttons_.buttons();
    const int n = static_cast<int>(list.size());
    if (n == 0) return;
    const int rows = (n + columns_ - 1) / columns_;
    QStyleOptionGroupBox o;
    initStyleOption(&o);
    const QRect inside = style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxContents, this);
    const int room = width() - 8;
    std::vector<int> widths(columns_, 0);
    for (int i = 0; i < n; ++i) {
        QAbstractButton* b = buttons_.button(i);
        const int need = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                         b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b) +
                         b->fontMetrics().horizontalAdvance(b->text());
        widths[i / rows] = qMax(widths[i / rows], need);
    }
    const int needed = std::accumulate(widths.begin(), widths.end(), 0);
    for (int& w : widths) w = needed <= room ? w + (room - needed) / columns_ : room / columns_;
    const int rowHeight = qMax(1, inside.height() / rows);
    int left = 4;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % rows == 0) left += widths[i / rows - 1];
        buttons_.button(i)->setGeometry(left, inside.top() + (i % rows) * rowHeight, widths[i / rows], rowHeight);
    }
}

void RadioGroup::setItemIndex(int i) {
    if (auto* b = buttons_.button(i)) b->setChecked(true);
}

QString portRefusedMessage(const QString& input, const QString& kept) {
    return QStringLiteral("Номер порта — одна цифра от 0 до 9: «%1» не принят, в поле осталось «%2»").arg(input, kept);
}

QString portMissingMessage() { return QStringLiteral("Укажите номер порта: одну цифру от 0 до 9"); }

bool PortField::holdsDigit() const {
    const QString t = text();
    return t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
}

QValidator::State PortField::validate(QString& input, int&) const {
    if (input.isEmpty()) return QValidator::Intermediate;
    if (input.size() == 1 && input[0] >= QLatin1Char('0') && input[0] <= QLatin1Char('9')) return QValidator::Acceptable;
    // Told once the field has put its digit back.
    const QString text = portRefusedMessage(input, textFromValue(value()));
    QTimer::singleShot(0, this, [text] { showMessage(text, QStringLiteral("Внимание")); });
    return QValidator::Invalid;
}

namespace {

// The same file, also when reached through a link; a path that is not there is compared as written.
bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// Decoration: the perimeter's field rings and meridians.
QPixmap fieldPicture() {
    QPixmap pm(193, 193);
    pm.fill(QColor(0, 0, 96));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(96.5, 96.5);
    p.setPen(QPen(QColor(160, 200, 255), 1));
    for (int r = 15; r <= 90; r += 15) p.drawEllipse(c, r, r);
    for (int a = 0; a < 180; a += 30) {
        const double rad = qDegreesToRadians(double(a));
        const QPointF d(90 * std::cos(rad), 90 * std::sin(rad));
        p.drawLine(c - d, c + d);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 0));
    for (int r = 15; r <= 75; r += 15)
        for (int a = 15; a < 360; a += 45) {
            const double rad = qDegreesToRadians(double(a));
            p.drawEllipse(c + QPointF(r * std::cos(rad), r * std::sin(rad)), 2.5, 2.5);
        }
    return pm;
}

}  // namespace

TForm1::TForm1(SetupOptions options, QWidget* parent)
    // A window of the task bar with a dialog's frame: title and close button only, fixed size.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      options_(std::move(options)) {
    folders_.program = options_.programFolder;
    setWindowTitle(QStringLiteral("Установка  программы ЛОРВЕЙН"));
    setFixedSize(415, 208);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(13);
    setFont(f);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(8, 4, 199, 199);
    ImageReal = new QLabel(Panel1);
    ImageReal->setGeometry(2, 2, 194, 194);
    ImageReal->setPixmap(fieldPicture());

    CheckBox1 = new QCheckBox(QStringLiteral("Создание каталогов"), this);
    CheckBox1->setGeometry(221, 0, 137, 17);
    CheckBox2 = new QCheckBox(QStringLiteral("Копирование файлов"), this);
    CheckBox2->setGeometry(221, 20, 137, 17);
    CheckBox3 = new QCheckBox(QStringLiteral("Создание базы данных"), this);
    CheckBox3->setGeometry(221, 40, 137, 17);
    for (auto* c : {CheckBox1, CheckBox2, CheckBox3}) {
        c->setEnabled(false);
        // Wide enough for the captions in this font, and no taller than their line, so the last
        // one's caption stays above the title of "Тип лорвейна".
        c->resize(190, 15);
    }

    RadioGroup2 = new RadioGroup(QStringLiteral("Тип лорвейна"), {QStringLiteral("Полный"), QStringLiteral("Сокращённый")}, 2, this);
    RadioGroup2->setGeometry(216, 55, 193, 33);
    RadioGroup2->setItemIndex(1);

    Panel2 = new QFrame(this);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setGeometry(216, 93, 191, 75);
    RadioGroup1 = new RadioGroup(QString(),
                                 {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
                                  QStringLiteral("Другой")},
                                 3, Panel2);
    RadioGroup1->setGeometry(0, 1, 187, 48);
    RadioGroup1->setItemIndex(0);
    CSpinEdit1 = new PortField(Panel2);
    CSpinEdit1->setGeometry(8, 49, 169, 24);
    // One digit is all the port file holds.
    CSpinEdit1->setRange(0, 9);
    CSpinEdit1->setValue(1);
    CSpinEdit1->setEnabled(false);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(214, 170, 193, 15);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    SpeedButton1 = new QPushButton(QStringLiteral("Старт"), this);
    SpeedButton1->setGeometry(214, 185, 97, 20);
    SpeedButton2 = new QPushButton(QStringLiteral("Выход"), this);
    SpeedButton2->setGeometry(317, 185, 90, 20);
    for (auto* b : {SpeedButton1, SpeedButton2}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        // Speed buttons take no focus: the port field keeps what is typed in it until the start.
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Below the client area: the operator does not see it.
    Label1 = new QLabel(this);
    Label1->setGeometry(221, 210, 3, 15);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(RadioGroup1, &RadioGroup::clicked, this, &TForm1::RadioGroup1Click);
    connect(CSpinEdit1, &QSpinBox::valueChanged, this, &TForm1::CSpinEdit1Change);
}

void TForm1::SpeedButton1Click() {
    if (Started) {
        SpeedButton1->setText(QStringLiteral("Пуск"));
        return;
    }
    if (RadioGroup1->itemIndex() == 4 && !CSpinEdit1->holdsDigit()) {
        showMessage(portMissingMessage(), QStringLiteral("Внимание"));
        return;
    }
    Started = true;
    SpeedButton1->setText(QStringLiteral("Стоп"));
    SpeedButton1->repaint();
    if (RunSetup()) emit exitRequested(1);
}

void TForm1::SpeedButton2Click() { emit exitRequested(1); }

void TForm1::CSpinEdit1Change(int value) {
    if (value == 0 && RadioGroup1->itemIndex() == 4)
        showMessage(QStringLiteral("Порт 0 не существует: с ним программа при каждом запуске будет сообщать «Не определён порт»"),
                    QStringLiteral("Внимание"));
}

void TForm1::RadioGroup1Click(int index) {
    if (index >= 0 && index <= 3) {
        CSpinEdit1->setValue(index + 1);
        CSpinEdit1->setEnabled(false);
    } else {
        CSpinEdit1->setEnabled(true);
    }
}

void TForm1::showProgress(const QString& name, qint64 position, qint64 size) {
    if (position == 0) {
        Label1->setText(name);
        Label1->adjustSize();
    }
    // The bar counts in int: a file over 2 GB is shown in larger units.
    int shift = 0;
    while ((size >> shift) > std::numeric_limits<int>::max()) ++shift;
    ProgressBar1->setRange(0, int(size >> shift));
    ProgressBar1->setValue(int(position >> shift));
    // The sequence keeps the event loop waiting: paint now.
    ProgressBar1->repaint();
}

void TForm1::note(const QString& text) { notes_ << text; }

void TForm1::CheckDistribution() const {
    const QString work = options_.sourceRoot + QStringLiteral("/Work"), data = options_.sourceRoot + QStringLiteral("/Data");
    for (const QString& folder : {work, data})
        if (!QFileInfo(folder).isDir())
            throw InstallError{QStringLiteral("В папке установки «%1» нет папки «%2»").arg(options_.sourceRoot, QFileInfo(folder).fileName())};
    if (!QFileInfo(work + QLatin1Char('/') + kProgramName).isFile())
        throw InstallError{QStringLiteral("В папке «%1» нет программы «%2»").arg(work, kProgramName)};
    const QString archive = data + QLatin1Char('/') + kArchiveName;
    if (!QFileInfo(archive).isFile() || !isArchiveFile(archive))
        throw InstallError{QStringLiteral("В папке «%1» нет архива «%2»").arg(data, kArchiveName)};
}

Sharing TForm1::PrepareSharing() {
    if (!options_.shared) return {};
    Sharing sharing{true, ensureGroup(options_.group)};
    caller_ = sudoCaller();
    if (caller_ && joinGroup(*caller_, options_.group, sharing.group))
        note(QStringLiteral("Пользователь «%1» включён в группу операторов «%2»: право работать с программой он получит, "
                            "войдя в систему заново")
                 .arg(caller_->name, options_.group));
    return sharing;
}

void TForm1::CopyFolders(const Sharing& sharing) {
    const auto progress = [this](const QString& name, qint64 pos, qint64 size) { showProgress(name, pos, size); };
    StagedFiles staged;
    const QString work = options_.sourceRoot + QStringLiteral("/Work");
    // The method menu and the default method name the archive's methods by number: they stay with
    // an archive that stays.
    const bool archiveKept = isArchiveFile(folders_.databaseFile());
    for (const QString& name : folderFiles(work)) {
        const QString target = folders_.program + QLatin1Char('/') + name;
        if (archiveKept && kMethodMenuFiles.contains(name) && QFileInfo::exists(target)) continue;
        const FileRole role = roleInProgramFolder(name);
        staged.stage(work + QLatin1Char('/') + name, target, modeOf(role, sharing), ownerOf(role, sharing), progress);
    }
    // The Data folder holds what the workstation writes. A reinstall keeps the archive already
    // there (the clinic's examinations; the shipped one is empty), unless it is no database.
    const QString data = options_.sourceRoot + QStringLiteral("/Data");
    bool damaged = false;
    for (const QString& name : folderFiles(data)) {
        const QString target = folders_.data() + QLatin1Char('/') + name;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            if (name != kArchiveName || isArchiveFile(target)) continue;
            damaged = true;
        }
        staged.stage(data + QLatin1Char('/') + name, target, modeOf(FileRole::Written, sharing), ownerOf(FileRole::Written, sharing),
                     progress);
    }
    const QString moved = damaged ? moveAside(folders_.databaseFile(), folders_.recovery()) : QString();
    staged.commit();
    shareWrittenFiles(folders_, sharing);
    if (damaged)
        showMessage(QStringLiteral("Файл «%1» не является архивом: он перенесён в «%2», установлен новый архив")
                        .arg(folders_.databaseFile(), moved),
                    QStringLiteral("Установка"));
}

void TForm1::CreateDataSource() {
    const QString driver = existingDriver(kDataSourceName);
    // A data source of another driver is the clinic's own set-up (a shared archive): kept.
    if (!driver.isEmpty() && !isInstallersDriver(driver)) {
        showMessage(QStringLiteral("Источник данных «%1» уже настроен для драйвера «%2» и оставлен как есть; "
                                   "установленный архив «%3» он не использует")
                        .arg(kDataSourceName, driver, folders_.databaseFile()),
                    QStringLiteral("Установка"));
        return;
    }
    // An earlier install elsewhere: its program follows the data source to this archive.
    const QString before = driver.isEmpty() ? QString() : existingDatabase(kDataSourceName);
    QString cause;
    if (!registerDataSource(kDataSourceName, kDataSourceDriver, folders_.databaseFile(), &cause)) {
        showMessage(QStringLiteral("Произошла ошибка во время создания DSN\n%1").arg(cause), QStringLiteral("Ошибка"));
        return;
    }
    if (!before.isEmpty() && !sameFile(before, folders_.databaseFile()))
        showMessage(QStringLiteral("Источник данных «%1» теперь указывает на архив «%2», его открывает и программа прежней "
                                   "установки; архив «%3» больше не используется")
                        .arg(kDataSourceName, folders_.databaseFile(), before),
                    QStringLiteral("Установка"));
}

bool TForm1::WritePortAndShortcut(const Sharing& sharing) {
    writePortFile(folders_.program, portFileBytes(RadioGroup1->itemIndex(), CSpinEdit1->value()), sharing);
    if (sharing.shared) {
        try {
            writeMenuEntry(applicationsFolder(), folders_.program);
        } catch (const InstallError& e) {
            showMessage(e.message, QStringLiteral("Ошибка"), MessageIcon::Error);
        }
    }
    // Root puts the entry on the desktop of the user it was called by.
    const QString desktop = caller_ ? desktopFolder(caller_->home, QString()) : desktopFolder();
    if (desktop.isEmpty()) {
        showMessage(QStringLiteral("Невожможно поместить иконку на рабочее поле"), QStringLiteral("Выполните эту операцию вручную"),
                    MessageIcon::Error);
        return false;
    }
    // A desktop folder that is not there (or not the caller's) gets no entry, and the
    // installation goes on.
    const QFileInfo fi(desktop);
    if (!fi.isDir()) return true;
    if (caller_) {
        if (fi.ownerId() == caller_->uid) writeShortcut(desktop, folders_.program, {caller_->uid, caller_->gid});
    } else {
        writeShortcut(desktop, folders_.program);
    }
    return true;
}

bool TForm1::RunSetup() {
    try {
        CheckDistribution();
        const Sharing sharing = PrepareSharing();
        createFolders(folders_, sharing);
        CheckBox1->setChecked(true);
        CheckBox1->repaint();
        // Nothing of an earlier install changes until every file is copied.
        CopyFolders(sharing);
        if (WritePortAndShortcut(sharing)) {
            CheckBox2->setChecked(true);
            CheckBox2->repaint();
        }
        CreateDataSource();
        CheckBox3->setChecked(true);
        for (const QString& n : notes_) showMessage(n, QStringLiteral("Установка"));
        return true;
    } catch (const InstallError& e) {
        showMessage(e.message, QStringLiteral("Ошибка"), MessageIcon::Error);
        return false;
    }
}

}  // namespace lv::setup
