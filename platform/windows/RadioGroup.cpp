/*
 * Keeps a set of radio buttons and one item index in step. Button ids in group_ equal positions in
 * buttons_, so a click's id is the new index. rebuild makes the buttons and place lays them out in
 * the grid.
 */
#include "platform/windows/RadioGroup.h"

#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace plat {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), layout_(new QGridLayout(this)) {
    layout_->setContentsMargins(6, 4, 4, 4);
    layout_->setSpacing(0);
    group_.setExclusive(true);
    // idClicked comes from the operator's clicks, not from setChecked, so setItemIndex calls
    // onClick itself and no change is reported twice. index_ is set first, so the handler reads
    // the new item.
    QObject::connect(&group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == index_) return;
        index_ = id;
        if (onClick) onClick();
    });
    rebuild(items);
}

void RadioGroup::rebuild(const QStringList& items) {
    for (auto* b : buttons_) {
        group_.removeButton(b);
        delete b;
    }
    buttons_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_.addButton(b, i);
        buttons_.push_back(b);
    }
    place();
    // Restores the mark without running onClick; an index past the new end silently becomes -1.
    if (index_ >= 0 && index_ < int(buttons_.size())) buttons_[size_t(index_)]->setChecked(true);
    else index_ = -1;
}

void RadioGroup::place() {
    const int n = int(buttons_.size());
    // Rounded up: 5 items in 2 columns take 3 rows, items 0 to 2 on the left and 3 and 4 on the
    // right.
    const int rows = std::max(1, (n + columns_ - 1) / columns_);
    for (int i = 0; i < n; ++i) {
        layout_->removeWidget(buttons_[size_t(i)]);
        layout_->addWidget(buttons_[size_t(i)], i % rows, i / rows);
    }
    // Columns of equal width; side by side they leave less room to the group's edges.
    for (int c = 0; c < columns_; ++c) layout_->setColumnStretch(c, 1);
    layout_->setContentsMargins(columns_ > 1 ? 2 : 6, 4, columns_ > 1 ? 0 : 4, 4);
}

void RadioGroup::setColumns(int columns) {
    columns_ = std::max(1, columns);
    place();
}

void RadioGroup::setItemIndex(int i) {
    if (i < -1 || i >= count() || i == index_) return;
    index_ = i;
    if (i >= 0) buttons_[size_t(i)]->setChecked(true);
    else {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the moment.
        group_.setExclusive(false);
        for (auto* b : buttons_) b->setChecked(false);
        group_.setExclusive(true);
    }
    if (onClick) onClick();
}

QStringList RadioGroup::items() const {
    QStringList l;
    for (auto* b : buttons_) l << b->text();
    return l;
}

void RadioGroup::setItems(const QStringList& items) { rebuild(items); }

void RadioGroup::setItemText(int i, const QString& text) {
    if (i >= 0 && i < count()) buttons_[size_t(i)]->setText(text);
}

}  // namespace plat
