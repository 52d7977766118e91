#pragma once
// The windows of the patient archive: the patient list with its surname search, the stored
// examination with both eyes' charts, and the date window. They read and change the archive only
// through the archive store; the patient list reads its rows in blocks as its grid needs them, the
// stored-examination window holds what it lists from its activation until it closes.
#include <QDialog>
#include <QImage>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "archive/ArchiveStore.h"
#include "archive/windows/ArchiveChart.h"
#include "platform/Canvas.h"

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QToolButton;

namespace lv {

class PatientListModel;
class ReportPrinter;

class TFormArc : public QDialog {
public:
    explicit TFormArc(QWidget* parent = nullptr);

    void FormActivate();
    void FormDeactivate();
    void FindFamilyChange();
    void DBGrid1DblClick();
    void SpeedButton4Click();  // "Принять"
    void SpeedButton2Click();  // "Удалить"
    void SpeedButton3Click();  // "Статистика"
    void SpeedButton1Click();  // "Закрыть"

    void setDataSource(const QString& source) { dataSource_ = source; }
    const QString& dataSource() const { return dataSource_; }
    bool listOpen() const { return open_; }
    // The rows of the list; a row is read from the archive when first asked for.
    int rowCount() const;
    PatientListRow row(int i) const;
    int currentRow() const;
    void setCurrentRow(int row);

    ChosenPatient Chosen;

    QTableView* DBGrid1;
    std::array<QToolButton*, 4> DBNavigator1{};  // first, prior, next, last
    QGroupBox* GroupBox1;
    QLineEdit* FindFamily;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton1;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Runs the list statement: all patients (ordered by surname when asked) or those matching the
    // typed surname. Shows "Ошибка отрытия базы" and leaves an empty list on failure.
    bool runList(const QString& typed, bool ordered);

    QString dataSource_ = QStringLiteral("Lorvane");
    PatientListModel* list_;
    bool open_ = false;
    bool ordered_ = false;
    QString typed_;
};

class TFormPatientData : public QDialog {
public:
    explicit TFormPatientData(QWidget* parent = nullptr);

    void FormActivate();
    void FormDeactivate();
    void DBGrid1DblClick();
    void SpeedButtonPrintClick();  // "ПЕЧАТЬ ОТЧЁТА"
    void SpeedButton1Click();      // "УДАЛИТЬ"
    void SpeedButtonCloseClick();  // "ЗАКРЫТЬ"

    void setDataSource(const QString& source) { dataSource_ = source; }
    const QString& dataSource() const { return dataSource_; }
    bool listOpen() const { return open_; }
    const std::vector<RecordListRow>& rows() const { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);

    const QImage& chartImage(uint8_t eye) const { return eye == kEyeOD ? imageOD_ : imageOS_; }

    // Where "ПЕЧАТЬ ОТЧЁТА" prints: the printer as last chosen, the dialog only before any choice.
    std::function<std::unique_ptr<ReportPrinter>()> choosePrinter;

    // The charts' frames and point places, recomputed by every drawing pass.
    ChartGeometry ArchiveChartOS{}, ArchiveChartOD{};
    PointPositions ArchivePointPositionsOS{}, ArchivePointPositionsOD{};
    GradationCounts gradationCountsOS{}, gradationCountsOD{};

    QTableWidget* DBGrid1;
    QLabel* Family;
    QLabel* FirstName;
    QLabel* LastName;
    QLabel* Sex;
    QLabel* Birthday;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButtonPrint;
    QPushButton* SpeedButtonClose;
    QLabel* Image1;  // left eye (OS)
    QLabel* Image2;  // right eye (OD)
    QLabel* TypeMeasurmentLeft;
    QLabel* TypeMeasurmentRight;
    QLabel* Label21;  // reliability, left
    QLabel* Label23;  // reliability, right
    // The stored conclusions in the boxes "Дополнение": left eye, right eye. Read-only, line
    // breaks kept, a scroll bar when a conclusion is longer than the box.
    QPlainTextEdit* Label22;
    QPlainTextEdit* Label24;
    std::array<QLabel*, 4> CountsOS{};      // Label6..Label9
    std::array<QLabel*, 4> CountsOD{};      // Label16..Label19
    std::array<QLabel*, 4> PercentsOS{};    // Label34..Label37
    std::array<QLabel*, 4> PercentsOD{};    // Label30..Label33
    std::array<QLabel*, 4> FluctuationOS{}; // Label39, Label43, Label44, Label45
    std::array<QLabel*, 4> FluctuationOD{}; // Label46..Label49
    QLabel* Label10;
    QLabel* Label20;
    QLabel* Label50;  // start level, left
    QLabel* Label51;  // start level, right
    QLabel* Label52;  // right-eye record number
    QLabel* Label53;  // left-eye record number

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool runRecordList(int32_t patientId);
    void fillGrid(int row);
    void drawCharts(bool withPoints);
    void ShowEyeHeader(uint8_t eye, const QString& method);
    void ShowGradationStatistics(uint8_t eye);
    QWidget* buildEyePanel(QWidget* parent, uint8_t eye);

    QString dataSource_ = QStringLiteral("Lorvane");
    std::vector<RecordListRow> rows_;
    bool open_ = false;
    int32_t patientId_ = 0;
    int32_t recordOD_ = 0, recordOS_ = 0;
    QImage imageOS_, imageOD_;
    plat::CanvasState canvasOS_, canvasOD_;
};

class TFormStat : public QDialog {
public:
    explicit TFormStat(QWidget* parent = nullptr);

    void FormActivate();
    void SpeedButton1Click();        // "Ok"
    void MonthCalendar1DblClick();
    void SpeedButton2Click();        // "Отмена"

    QCalendarWidget* MonthCalendar1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFormArc* FormArc;
extern TFormPatientData* FormPatientData;
extern TFormStat* FormStat;

}  // namespace lv
