// Every window of the workstation, opened offscreen with the program's fonts and
// language: no caption of a label, button, check box, radio button, group or grid header may be
// wider (or taller) than the room its widget gives it, run outside its parent or under a
// neighbour. LORVANE_TEXTFIT_SHOTS=folder also writes each window as a PNG there.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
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
        if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText) return;
        const QFontMetrics fm = l->fontMetrics();
        const QString text = l->text();
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QSize size = textSize(fm, text);
        place(l, text, room, QStyle::alignedRect(l->layoutDirection(), l->alignment(), size, room));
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

    QStringList look(QWidget* w) {
        w->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("LORVANE_TEXTFIT_SHOTS");
        if (!shots.isEmpty()) {
            const QString file = w->objectName().isEmpty() ? w->windowTitle() : w->objectName();
            w->grab().save(QDir(shots).filePath(QStringLiteral("%1 %2.png").arg(++shown_).arg(file)));
        }
        QStringList cuts = TextFit(w).check();
        w->hide();
        return cuts;
    }
};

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
