#pragma once
// A captioned group of radio buttons with an item index, as the window library has it: the click
// event runs when the operator picks an item and also when the program changes the index to a
// different value; -1 is no item.
#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QGridLayout;
class QRadioButton;

namespace plat {

class RadioGroup : public QGroupBox {
public:
    explicit RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const { return index_; }
    void setItemIndex(int i);
    int count() const { return int(buttons_.size()); }
    QStringList items() const;
    void setItems(const QStringList& items);  // keeps the index where it still exists
    void setItemText(int i, const QString& text);
    // The items fill the columns in turn, top to bottom, as many rows as the count needs.
    void setColumns(int columns);
    QRadioButton* button(int i) const { return buttons_.at(size_t(i)); }
    std::function<void()> onClick;

private:
    void rebuild(const QStringList& items);
    void place();
    QButtonGroup group_;
    QGridLayout* layout_;
    int columns_ = 1;
    std::vector<QRadioButton*> buttons_;
    int index_ = -1;
};

}  // namespace plat
