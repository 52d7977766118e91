// Every window of the workstation, opened offscreen with the program's fonts and
// language: no caption of a label, button, check box, radio button, group or grid header, no
// text of a grid's cell, may be wider (or taller) than the room its widget gives it, run outside
// its parent or under a neighbour, and a line edit shows its text from the start. The catalogue
// windows are looked at with long method names too, and where they sit and how their grids and
// device-type choice are laid out. LORVANE_TEXTFIT_SHOTS=folder also writes each window as a PNG
// there.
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
#include "platform/RadioGroup.h"
#include "platform/Dialogs.h"
#include "platform/Interface.h"
#include "platform/Process.h"
#include "platform/Sound.h"
#include "tests/support/Workstation.h"
#include "tools/simulator/SimSerialLine.h"

namespace {

// The protected style options of a control, as it paints itself.
template <class W, class O>
O optionOf(const W* w) {
    // A pointer to the protected member taken through a derived class, called on the real object.
    struct Open : W {
        static void (W::*get())(O*) const { return &Open::initStyleOption; }
    };
    O o;
    (w->*Open::get())(&o);
    return o;
}

QString plain(QString text) { return text.remove(QLatin1Char('&')); }

QSize textSize(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    return {w, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing()};
}

class TextFit {
public:
    explicit TextFit(QWidget* window) : window_(window) {}

    QStringList check() {
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window_)) continue;
            if (auto* c = qobject_cast<QCalendarWidget*>(w)) calendar(c);
            if (auto* l = qobject_cast<QLabel*>(w)) label(l);
            else if (auto* b = qobject_cast<QCheckBox*>(w)) button(b, indicatorContents<QCheckBox>(b, QStyle::SE_CheckBoxContents));
            else if (auto* b = qobject_cast<QRadioButton*>(w)) button(b, indicatorContents<QRadioButton>(b, QStyle::SE_RadioButtonContents));
            else if (auto* b = qobject_cast<QPushButton*>(w)) pushButton(b);
            else if (auto* b = qobject_cast<QToolButton*>(w)) toolButton(b);
            else if (auto* g = qobject_cast<QGroupBox*>(w)) group(g);
            else if (auto* h = qobject_cast<QHeaderView*>(w)) header(h);
            else if (auto* v = qobject_cast<QTableView*>(w)) cells(v);
            else if (auto* e = qobject_cast<QLineEdit*>(w)) lineEdit(e);
        }
        return cuts_;
    }

private:
    QString name(const QWidget* w) const {
        return QStringLiteral("%1/%2").arg(window_->objectName().isEmpty() ? window_->windowTitle() : window_->objectName(),
                                           w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                     : w->objectName());
    }
    void cut(const QWidget* w, const QString& text, const QString& why) {
        cuts_ << QStringLiteral("%1 \"%2\": %3").arg(name(w), text, why);
    }

    // The part of w that is not clipped away by its parents, in w's coordinates.
    QRect visible(const QWidget* w) const {
        QRect r = w->rect();
        QPoint offset;
        for (const QWidget* p = w; p != window_ && p->parentWidget(); p = p->parentWidget()) {
            offset += p->pos();
            r &= p->parentWidget()->rect().translated(-offset);
        }
        return r;
    }

    // A text drawn at r (w's coordinates) must lie in w's room, inside its parents and clear of
    // its neighbours.
    void place(const QWidget* w, const QString& text, const QRect& room, const QRect& r) {
        if (text.trimmed().isEmpty() || visible(w).isEmpty()) return;  // nothing to read, or placed out of sight
        if (r.width() > room.width()) {
            cut(w, text, QStringLiteral("%1 pixels wide, room for %2").arg(r.width()).arg(room.width()));
            return;
        }
        if (r.height() > room.height()) {
            cut(w, text, QStringLiteral("%1 pixels high, room for %2").arg(r.height()).arg(room.height()));
            return;
        }
        if (!visible(w).contains(r)) {
            cut(w, text, QStringLiteral("runs outside its window or parent"));
            return;
        }
        const QWidget* parent = w->parentWidget();
        if (!parent) return;
        const QRect inParent = r.translated(w->pos());
        for (const QObject* o : parent->children()) {
            const auto* s = qobject_cast<const QWidget*>(o);
            if (!s || s == w || s->isWindow() || !s->isVisibleTo(window_)) continue;
            if (s->geometry().contains(w->geometry())) continue;  // a panel behind it
            if (s->geometry().intersects(inParent)) {
                cut(w, text, QStringLiteral("runs under %1").arg(name(s)));
                return;
            }
        }
    }

    void label(QLabel* l) {
        const QString text = l->text();
        if (text.isEmpty() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return;
        const QFontMetrics fm = l->fontMetrics();
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // A wrapped text breaks only between words: a word wider than the label runs out of it.
        const QSize size = l->wordWrap()
                               ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text).size()
                               : textSize(fm, text);
        place(l, text, room, QStyle::alignedRect(l->layoutDirection(), l->alignment(), size, room));
    }

    // The cells of a grid: each text within its cell, less the margins the style keeps, on as
    // many lines as the grid wraps it to.
    void cells(QTableView* v) {
        for (const QWidget* p = v; p; p = p->parentWidget())
            if (qobject_cast<const QCalendarWidget*>(p)) return;  // its day names are checked on their own
        if (!v->model()) return;
        const int margin = v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            for (int c = 0; c < v->model()->columnCount(); ++c) {
                const QModelIndex i = v->model()->index(r, c);
                const QString text = i.data().toString();
                const QRect cell = v->visualRect(i);
                if (text.trimmed().isEmpty() || cell.isEmpty()) continue;
                const QVariant f = i.data(Qt::FontRole);
                const QFontMetrics fm(f.isValid() ? f.value<QFont>() : v->font());
                const QRect room = cell.adjusted(margin, 0, -margin, 0);
                const QSize need =
                    fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), v->wordWrap() ? Qt::TextWordWrap : 0, text).size();
                if (need.width() > room.width() || need.height() > room.height())
                    cut(v, text, QStringLiteral("cell of %1 x %2, the text needs %3 x %4")
                                     .arg(room.width()).arg(room.height()).arg(need.width()).arg(need.height()));
            }
    }

    // A name longer than its edit shows its start, where the operator begins to read.
    void lineEdit(QLineEdit* e) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) return;
        const QPointF left(e->contentsRect().left() + e->textMargins().left() + 1, e->height() / 2.0);
        const int first = e->inputMethodQuery(Qt::ImCursorPosition, left).toInt();
        if (first != 0) cut(e, e->text(), QStringLiteral("shown from character %1, its start hidden").arg(first));
    }

    template <class B>
    QRect indicatorContents(B* b, QStyle::SubElement e) {
        const auto o = optionOf<B, QStyleOptionButton>(b);
        return b->style()->subElementRect(e, &o, b);
    }

    void button(QAbstractButton* b, const QRect& contents) {
        const QString text = plain(b->text());
        if (text.isEmpty()) return;
        const QSize size = textSize(b->fontMetrics(), text);
        place(b, text, contents, QStyle::alignedRect(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, size, contents));
    }

    void pushButton(QPushButton* b) {
        const QString text = plain(b->text());
        if (text.isEmpty()) return;
        const auto o = optionOf<QPushButton, QStyleOptionButton>(b);
        QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
        QSize size = textSize(b->fontMetrics(), text);
        if (!b->icon().isNull()) size.rwidth() += b->iconSize().width() + 4;
        place(b, text, contents, QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter, size, contents));
    }

    void toolButton(QToolButton* b) {
        const QString text = plain(b->text());
        if (text.isEmpty() || (b->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull())) return;
        const int fw = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const QRect contents = b->rect().adjusted(fw, fw, -fw, -fw);
        place(b, text, contents, QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter, textSize(b->fontMetrics(), text), contents));
    }

    void group(QGroupBox* g) {
        const QString text = plain(g->title());
        if (text.trimmed().isEmpty() || visible(g).isEmpty()) return;
        const auto o = optionOf<QGroupBox, QStyleOptionGroupBox>(g);
        const QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        if (!g->rect().contains(r)) {
            cut(g, text, QStringLiteral("title %1 pixels wide in a group of %2").arg(r.right() + 1).arg(g->width()));
            return;
        }
        if (!visible(g).contains(r)) cut(g, text, QStringLiteral("title runs outside its window or parent"));
    }

    // Sections of a grid's header: the title within the section less the style's margins, and
    // the section within the part of the header that shows.
    void header(QHeaderView* h) {
        if (!h->model() || h->orientation() != Qt::Horizontal) return;
        const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        const QRect shown = h->viewport()->rect() & visible(h->viewport());
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i)) continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
            if (text.isEmpty()) continue;
            const QVariant f = h->model()->headerData(i, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics fm(f.isValid() ? f.value<QFont>() : h->font());
            const int x = h->sectionViewportPosition(i);
            const QRect section(x, 0, h->sectionSize(i), h->height());
            const QRect room = (section & shown).adjusted(margin, 0, -margin, 0);
            const int need = fm.horizontalAdvance(text);
            if (need > room.width())
                cut(h, text, QStringLiteral("column title %1 pixels wide, room for %2").arg(need).arg(room.width()));
        }
    }

    // The calendar's day names are the first row of its grid.
    void calendar(QCalendarWidget* c) {
        auto* view = c->findChild<QTableView*>();
        if (!view || c->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader) return;
        const QFontMetrics fm = view->fontMetrics();
        for (int col = 0; col < view->model()->columnCount(); ++col) {
            const QString text = view->model()->index(0, col).data().toString();
            if (text.isEmpty()) continue;
            const int need = fm.horizontalAdvance(text) + 2;
            if (need > view->columnWidth(col))
                cut(view, text, QStringLiteral("day name %1 pixels wide, room for %2").arg(need).arg(view->columnWidth(col)));
        }
    }

    QWidget* window_;
    QStringList cuts_;
};

class Windows : public ::testing::Test, public lvtest::ScriptedServices {
public:
    lvtest::VirtualTime time;
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    std::unique_ptr<lv::sim::SimPerimeter> sim;
    int shown_ = 0;

    void SetUp() override {
        plat::prepareInterface();
        lvtest::copyShippedFolder(dir.path());
        lvtest::useShippedArchive(dir.path());
        QDir::setCurrent(dir.path());
        lv::records() = lv::Records{};
        sim = std::make_unique<lv::sim::SimPerimeter>(time.vc);
        plat::setSerialLineFactory(sim->lineFactory());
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
        plat::setSerialLineFactory(nullptr);
        QDir::setCurrent(previousDir);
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
        QStringList cuts = TextFit(w).check();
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
