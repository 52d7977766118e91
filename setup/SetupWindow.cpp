#include "setup/SetupWindow.h"

#include "setup/OdbcRegistration.h"
#include "setup/SetupMessages.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>

#include <QtMath>

#include <cmath>
#include <limits>

namespace lv::setup {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), columns_(columns) {
    for (int i = 0; i < items.size(); ++i) buttons_.addButton(new QRadioButton(items[i], this), i);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

void RadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    // Items fill the columns one after the other, as the window library's radio group does.
    const auto list = buttons_.buttons();
    const int n = static_cast<int>(list.size());
    const int rows = (n + columns_ - 1) / columns_;
    const int top = title().isEmpty() ? 2 : fontMetrics().height();
    const int colWidth = (width() - 8) / columns_;
    const int rowHeight = qMax(1, (height() - top - 2) / qMax(1, rows));
    for (int i = 0; i < n; ++i)
        buttons_.button(i)->setGeometry(4 + (i / rows) * colWidth, top + (i % rows) * rowHeight, colWidth, rowHeight);
}

void RadioGroup::setItemIndex(int i) {
    if (auto* b = buttons_.button(i)) b->setChecked(true);
}

namespace {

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
        // Wide enough for the captions in this font.
        c->resize(190, 17);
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
    CSpinEdit1 = new QSpinBox(Panel2);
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
    }
    // Below the client area: the operator does not see it.
    Label1 = new QLabel(this);
    Label1->setGeometry(221, 210, 3, 15);

    connect(SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(RadioGroup1, &RadioGroup::clicked, this, &TForm1::RadioGroup1Click);
}

void TForm1::SpeedButton1Click() {
    if (Started) {
        SpeedButton1->setText(QStringLiteral("Пуск"));
        return;
    }
    Started = true;
    SpeedButton1->setText(QStringLiteral("Стоп"));
    SpeedButton1->repaint();
    if (RunSetup()) emit exitRequested(1);
}

void TForm1::SpeedButton2Click() { emit exitRequested(1); }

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

void TForm1::CopyFolder(const QString& sourceDir, const QString& targetDir, bool keepExisting, const QStringList& keep) {
    const bool found = copyFolder(
        sourceDir, targetDir, [this](const QString& name, qint64 pos, qint64 size) { showProgress(name, pos, size); },
        keepExisting, keep);
    if (!found)
        showMessage(QStringLiteral("Не найдена папка «%1»: её файлы не скопированы").arg(sourceDir), QStringLiteral("Ошибка"),
                    MessageIcon::Error);
}

void TForm1::CreateDataSource() {
    if (!registerDataSource(kDataSourceName, kDataSourceDriver, folders_.databaseFile()))
        showMessage(QStringLiteral("Произошла ошибка во время создания DSN"), QStringLiteral("Ошибка"));
}

bool TForm1::WritePortAndShortcut() {
    writePortFile(folders_.program, portFileBytes(RadioGroup1->itemIndex(), CSpinEdit1->value()));
    const QString desktop = desktopFolder();
    if (desktop.isEmpty()) {
        showMessage(QStringLiteral("Невожможно поместить иконку на рабочее поле"), QStringLiteral("Выполните эту операцию вручную"),
                    MessageIcon::Error);
        return false;
    }
    // A desktop folder that is not there gets no shortcut, and the installation goes on.
    if (QFileInfo(desktop).isDir()) writeShortcut(desktop, folders_.program);
    return true;
}

bool TForm1::RunSetup() {
    try {
        // A folder that cannot be made shows as the first file that cannot be written.
        createFolders(folders_);
        CheckBox1->setChecked(true);
        CheckBox1->repaint();
        CreateDataSource();
        CheckBox3->setChecked(true);
        CheckBox3->repaint();
        // A reinstall keeps the archive already there: it holds the clinic's examinations and
        // methods, the shipped one none but the shipped methods. The method menu and the default
        // method stay with it, since they name its methods by number.
        const bool keptArchive = QFileInfo::exists(folders_.databaseFile());
        CopyFolder(options_.sourceRoot + QStringLiteral("/Work"), folders_.program, false,
                   keptArchive ? kMethodMenuFiles : QStringList());
        CopyFolder(options_.sourceRoot + QStringLiteral("/Data"), folders_.data(), true);
        if (!WritePortAndShortcut()) {
            emit exitRequested(1);
            return false;
        }
        CheckBox2->setChecked(true);
        CheckBox2->repaint();
        CreateDataSource();
        CheckBox3->setChecked(true);
        return true;
    } catch (const InstallError& e) {
        showMessage(e.message, QStringLiteral("Ошибка"), MessageIcon::Error);
        return false;
    }
}

}  // namespace lv::setup
