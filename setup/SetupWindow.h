#pragma once
// The installer's window and its install sequence.
#include "setup/InstallSteps.h"
#include "setup/OperatorsGroup.h"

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

// The port number: one digit, all the port file holds. A key or paste that would make anything
// else is refused with a message, and the digit in the field stays.
class PortField : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    // True when the field shows a digit, not an emptied text.
    bool holdsDigit() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
};

// What the port field says when it refuses `input`, keeping `kept`.
QString portRefusedMessage(const QString& input, const QString& kept);
// What the start button says when the port field is left empty.
QString portMissingMessage();

struct SetupOptions {
    QString sourceRoot;     // the distribution folder with "Work" and "Data"
    QString programFolder;  // where the program is installed
    // Root's install: the workstation's files go to the operators' group `group`.
    bool shared = false;
    QString group;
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
    PortField* CSpinEdit1;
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
    void CSpinEdit1Change(int value);
    // The install sequence; false when it stopped on an error and the window stays.
    bool RunSetup();
    // Throws when the distribution lacks the program or the archive.
    void CheckDistribution() const;
    Sharing PrepareSharing();
    // Both folders' files staged, then put in place together.
    void CopyFolders(const Sharing& sharing);
    void CreateDataSource();
    // False when there is no desktop folder to put the entry in (the operator is told).
    bool WritePortAndShortcut(const Sharing& sharing);
    void showProgress(const QString& name, qint64 position, qint64 size);
    void note(const QString& text);

    SetupOptions options_;
    Folders folders_;
    bool Started = false;
    std::optional<Caller> caller_;
    // Told when the sequence has ended.
    QStringList notes_;
};

}  // namespace lv::setup
