#pragma once
// The windows of the examination methods catalogue. The start-up creates them all; each is shown
// modally by the main window, the administration window or the generator. Each works on the main
// window's records (lv::records()) and opens the archive through its own connection (DataSource,
// "Lorvane"); configuration files go to Folder (empty: the working folder).
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "methods/MethodTables.h"
#include "methods/windows/SubMethodChoosers.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace plat {
class RadioGroup;
}

namespace lv {

class TFormCreateMeasurment;

// Places a window centred on the main window (left alone while there is none).
void centreOnMain(QWidget& w);

// The method lists of the catalogue windows: the rows as read, shown in a table.
class MethodGrid {
public:
    struct Column {
        QString title;
        int width;
        QString field;  // NAME_MENU, CREATEDATE or TYPEMEASUR
    };
    MethodGrid(QWidget* parent, const std::vector<Column>& columns);
    void setRows(std::vector<MethodRow> rows);
    void clear() { setRows({}); }
    const std::vector<MethodRow>& rows() const { return rows_; }
    // The current row, nullptr when the list is empty.
    const MethodRow* current() const;
    void setCurrent(int row);
    QTableWidget* table;
    bool underlinedCells = false;  // the method menu's list underlines its cells

private:
    std::vector<Column> columns_;
    std::vector<MethodRow> rows_;
};

// ---- eye order -----------------------------------------------------------------------------

class TFormOrder : public QDialog {
public:
    explicit TFormOrder(QWidget* parent = nullptr);
    void FormActivate();
    // Stores the chosen order in eyeOrder and DefineEye.cfg; false (after a message) when the
    // file could not be written.
    bool FormDeactivate();
    void SpeedButton1Click();  // "Принять"

    plat::RadioGroup* RadioGroup1;
    QPushButton* SpeedButton1;
    QString Folder;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool active_ = false;
};

// ---- method menu ---------------------------------------------------------------------------

class TFormColveMenu : public QDialog {
public:
    explicit TFormColveMenu(QWidget* parent = nullptr);
    void FormActivate();
    void FormDeactivate();
    void EditClick(int n);  // edit 1..9
    void SpeedButton2Click();  // "Удалить"
    void DBGridMenuDblClick();
    // "Закрыть"; false when the menu file could not be written (the window stays open).
    bool SpeedButton1Click();
    int selectedSlot() const { return selectedSlot_; }
    bool highlighted(int n) const;

    std::array<QLineEdit*, kMenuSlots> Edit{};  // Edit1..Edit9
    std::unique_ptr<MethodGrid> DBGridMenu;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton1;
    plat::RadioGroup* RadioGroup1;

    QString DataSource = QStringLiteral("Lorvane");
    QString Folder;
    // The caption of the main window's button of slot i, and the refresh of those buttons;
    // by default the main window's own.
    std::function<QString(int)> ButtonCaption;
    std::function<void()> RefreshButtons;

    // Escape and the title bar's close: every change since the window opened is dropped.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ClearSlotHighlight();
    MethodMenuSlots slotsAtOpen_;
    int selectedSlot_ = 1;
    bool active_ = false;
    bool listOpen_ = false;
};

// ---- default method ------------------------------------------------------------------------

class TFormSetMeasurment : public QDialog {
public:
    explicit TFormSetMeasurment(QWidget* parent = nullptr);
    // The administration window fills both lists before showing the window.
    void SetChoiceLists(const QStringList& first, const QStringList& second);
    void FormActivate();
    void ComboBox1Change();
    void ComboBox2Change();
    // "Принять"; false (after a message) when ActivMeasurment.cfg could not be written.
    bool SpeedButton1Click();

    plat::RadioGroup* RadioGroup1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QPushButton* SpeedButton1;
    QString Folder;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool settingUp_ = false;
};

// ---- open and delete -----------------------------------------------------------------------

class TFormMeasurmentDelete : public QDialog {
public:
    explicit TFormMeasurmentDelete(QWidget* parent = nullptr);
    void FormActivate();
    void FormDeactivate();
    void SpeedButton1Click();  // "Удалить"
    void SoftDeleteMethod();

    std::unique_ptr<MethodGrid> DBGrid1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QString DataSource = QStringLiteral("Lorvane");
    // The generator whose device type the list follows; by default FormCreateMeasurment.
    TFormCreateMeasurment* Generator = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void fillList();
    bool active_ = false;
};

class TFormMeasurmentIns : public QDialog {
public:
    explicit TFormMeasurmentIns(QWidget* parent = nullptr);
    void FormActivate();
    void FormDeactivate();
    void SpeedButton1Click();  // "Извлечь"
    bool LoadMethodIntoGenerator();

    std::unique_ptr<MethodGrid> DBGrid1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    int TargetTypeFull = 0;
    int TargetEyeOD = 0;
    QString DataSource = QStringLiteral("Lorvane");
    TFormCreateMeasurment* Generator = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    TFormCreateMeasurment* gen() const;
    bool readLayer(int layer, qint64 ref, bool rightEye);
    void ClearPointLayer(int layer, bool rightEye);
    bool active_ = false;
};

extern TFormOrder* FormOrder;
extern TFormColveMenu* FormColveMenu;
extern TFormSetMeasurment* FormSetMeasurment;
extern TFormMeasurmentDelete* FormMeasurmentDelete;
extern TFormMeasurmentIns* FormMeasurmentIns;

}  // namespace lv
