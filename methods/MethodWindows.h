#pragma once
// The windows of the examination methods catalogue. The start-up creates them all; each is shown
// modally by the main window or the administration window.
#include <QDialog>
#include <QStringList>

#include "methods/SubMethodChoosers.h"

class QComboBox;

namespace lv {

class TFormOrder : public QDialog {
public:
    explicit TFormOrder(QWidget* parent = nullptr);
};

class TFormColveMenu : public QDialog {
public:
    explicit TFormColveMenu(QWidget* parent = nullptr);
};

class TFormSetMeasurment : public QDialog {
public:
    explicit TFormSetMeasurment(QWidget* parent = nullptr);
    // The administration window fills both lists before showing the window.
    void SetChoiceLists(const QStringList& first, const QStringList& second);
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
};

class TFormCreateMeasurment : public QDialog {
public:
    explicit TFormCreateMeasurment(QWidget* parent = nullptr);
};

class TFormMeasurmentDelete : public QDialog {
public:
    explicit TFormMeasurmentDelete(QWidget* parent = nullptr);
};

class TFormMeasurmentIns : public QDialog {
public:
    explicit TFormMeasurmentIns(QWidget* parent = nullptr);
};

extern TFormOrder* FormOrder;
extern TFormMenuMeasurment* FormMenuMeasurment;
extern TFormColveMenu* FormColveMenu;
extern TFormSetMeasurment* FormSetMeasurment;
extern TFormSetMeasurFix* FormSetMeasurFix;
extern TFormCreateMeasurment* FormCreateMeasurment;
extern TFormMeasurmentDelete* FormMeasurmentDelete;
extern TFormMeasurmentIns* FormMeasurmentIns;

}  // namespace lv
