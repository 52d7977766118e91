#pragma once
// The installer's window and its install sequence.
#include "setup/InstallSteps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

namespace lv::setup {

// A group of radio buttons in columns, chosen by item index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);
    int itemIndex() const { return buttons_.checkedId(); }
    void setItemIndex(int i);
    QAbstractButton* item(int i) const { return buttons_.button(i); }
signals:
    void clicked(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QButtonGroup buttons_;
    int columns_;
};

struct SetupOptions {
    QString sourceRoot;     // the distribution folder with "Work" and "Data"
    QString programFolder;  // where the program is installed
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(SetupOptions options, QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ImageReal;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    RadioGroup* RadioGroup2;
    QFrame* Panel2;
    RadioGroup* RadioGroup1;
    QSpinBox* CSpinEdit1;
    QProgressBar* ProgressBar1;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QLabel* Label1;

    bool started() const { return Started; }

signals:
    // The process is to end with this code (the sequence finished, "Выход", or no desktop).
    void exitRequested(int code);

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void RadioGroup1Click(int index);
    // The install sequence; false when it stopped on an error and the window stays.
    bool RunSetup();
    void CreateDataSource();
    // False when the process is to end for want of a desktop folder.
    bool WritePortAndShortcut();
    void CopyFolder(const QString& sourceDir, const QString& targetDir, bool keepExisting = false,
                    const QStringList& keep = {});
    void showProgress(const QString& name, qint64 position, qint64 size);

    SetupOptions options_;
    Folders folders_;
    bool Started = false;
};

}  // namespace lv::setup
