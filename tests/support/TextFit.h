#pragma once
// Captions against the room their controls give them: no caption of a label, button, check box,
// radio button, group or grid header, no text of a grid's cell, may be wider (or taller) than its
// room, run outside its parent or under a neighbour, and a line edit shows its text from the
// start; on request, what a group holds stays clear of its frame and title.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace lvtest {

// The protected style options of a control, as it paints itself.
template <class W, class O>
inline O optionOf(const W* w) {
    // A pointer to the protected member taken through a derived class, called on the real object.
    struct Open : W {
        static void (W::*get())(O*) const { return &Open::initStyleOption; }
    };
    O o;
    (w->*Open::get())(&o);
    return o;
}

inline QString plain(QString text) { return text.remove(QLatin1Char('&')); }

inline QSize textSize(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    return {w, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing()};
}

class TextFit {
public:
    // `frames`: also that a group's buttons lie clear of the group's frame and title.
    explicit TextFit(QWidget* window, bool frames = false) : window_(window), frames_(frames) {}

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
        if (visible(g).isEmpty()) return;
        if (frames_) contents(g);
        const auto o = optionOf<QGroupBox, QStyleOptionGroupBox>(g);
        const QString text = plain(g->title());
        if (text.trimmed().isEmpty()) return;
        const QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
        if (!g->rect().contains(r)) {
            cut(g, text, QStringLiteral("title %1 pixels wide in a group of %2").arg(r.right() + 1).arg(g->width()));
            return;
        }
        if (!visible(g).contains(r)) cut(g, text, QStringLiteral("title runs outside its window or parent"));
    }

    // The check boxes and radio buttons of a group, circle and caption, lie clear of what the
    // group paints itself (its frame and title): under each, the group alone is one colour.
    void contents(QGroupBox* g) {
        QImage alone(g->size(), QImage::Format_ARGB32);
        alone.fill(Qt::transparent);
        g->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
        for (QObject* child : g->children()) {
            QRect drawn;
            auto* b = qobject_cast<QAbstractButton*>(child);
            if (!b || !b->isVisibleTo(window_)) continue;
            if (auto* c = qobject_cast<QCheckBox*>(b))
                drawn = drawnButton(c, QStyle::SE_CheckBoxIndicator, QStyle::SE_CheckBoxContents);
            else if (auto* r = qobject_cast<QRadioButton*>(b))
                drawn = drawnButton(r, QStyle::SE_RadioButtonIndicator, QStyle::SE_RadioButtonContents);
            else
                continue;
            drawn = drawn.translated(b->pos()) & alone.rect();
            if (drawn.isEmpty()) continue;
            const QRgb first = alone.pixel(drawn.topLeft());
            bool clear = true;
            for (int y = drawn.top(); clear && y <= drawn.bottom(); ++y)
                for (int x = drawn.left(); clear && x <= drawn.right(); ++x) clear = alone.pixel(x, y) == first;
            if (!clear) cut(b, plain(b->text()), QStringLiteral("lies over the frame or title of %1").arg(name(g)));
        }
    }

    // Where a check box or radio button paints: its indicator and its caption.
    template <class B>
    QRect drawnButton(B* b, QStyle::SubElement indicator, QStyle::SubElement text) {
        const auto o = optionOf<B, QStyleOptionButton>(b);
        QRect r = b->style()->subElementRect(indicator, &o, b);
        const QString caption = plain(b->text());
        if (!caption.trimmed().isEmpty()) {
            const QRect room = b->style()->subElementRect(text, &o, b);
            r |= QStyle::alignedRect(b->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, textSize(b->fontMetrics(), caption), room);
        }
        return r;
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
    bool frames_;
    QStringList cuts_;
};

}  // namespace lvtest
