/*
 * Defines the catalogue's window pointers, null until assigned, and the dialogs' constructors.
 * Most constructors only hand the parent to QDialog; the quick-choice window also builds two combo
 * boxes, which SetChoiceLists fills.
 */
#include "methods/MethodWindows.h"

#include <QComboBox>

namespace lv {

TFormOrder* FormOrder = nullptr;
TFormMenuMeasurment* FormMenuMeasurment = nullptr;
TFormColveMenu* FormColveMenu = nullptr;
TFormSetMeasurment* FormSetMeasurment = nullptr;
TFormSetMeasurFix* FormSetMeasurFix = nullptr;
TFormCreateMeasurment* FormCreateMeasurment = nullptr;
TFormMeasurmentDelete* FormMeasurmentDelete = nullptr;
TFormMeasurmentIns* FormMeasurmentIns = nullptr;

TFormOrder::TFormOrder(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Порядок исследования"));
}

TFormColveMenu::TFormColveMenu(QWidget* parent) : QDialog(parent) {}

TFormSetMeasurment::TFormSetMeasurment(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Меню быстрого выбора исследования"));
    // The dialog is the parent of both boxes, so Qt deletes them together with it.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(8, 40, 300, 22);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setGeometry(8, 90, 300, 22);
    resize(316, 130);
}

// Each box is cleared first, so a second call replaces the entries instead of adding to them; an
// empty list leaves its box empty.
void TFormSetMeasurment::SetChoiceLists(const QStringList& first, const QStringList& second) {
    ComboBox1->clear();
    ComboBox1->addItems(first);
    ComboBox2->clear();
    ComboBox2->addItems(second);
}

TFormCreateMeasurment::TFormCreateMeasurment(QWidget* parent) : QDialog(parent) {}

TFormMeasurmentDelete::TFormMeasurmentDelete(QWidget* parent) : QDialog(parent) {}

TFormMeasurmentIns::TFormMeasurmentIns(QWidget* parent) : QDialog(parent) {}

}  // namespace lv
