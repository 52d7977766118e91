#pragma once
// Message boxes and modal windows go through one service, so tests can answer them. The service
// links no widgets: the window kit (platform/windows/MessageBoxes.h) installs the boxes and shows
// the modal windows through it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace plat {

// NoYes: Yes and No with No the default, for a question whose hasty Enter must lose nothing.
enum class Buttons { Ok, YesNo, OkCancel, NoYes };
enum class Answer { Ok, Yes, No, Cancel };
enum class Icon { None, Information, Warning, Error, Question };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer message(const QString& text, const QString& caption, Buttons buttons, Icon icon) = 0;
    // Shows a window modally and returns its result code (0, rejected, when it was not shown);
    // `caption` is the window's title.
    virtual int execModal(QDialog& dialog, const QString& caption) = 0;
};

// The service in use: the one set, else the program's message boxes; with LORVANE_MESSAGES=stderr
// or without boxes (a program without windows) messages go to standard error and are answered
// at once: OK, No for a question, Cancel for OK/Cancel; modal windows are rejected.
MessageService& messages();
void setMessages(MessageService* s);  // nullptr restores the program's message boxes
// The program's message boxes, installed by the window kit at start-up.
void setMessageBoxes(MessageService* boxes);

// The program's title, the caption of plain messages.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// A plain message with OK.
void showMessage(const QString& text);
// A confirmation with exactly Yes and No (Esc is No); true for Yes.
bool askYesNo(const QString& text, const QString& caption = QString());
// The same with No the default button.
bool askNoYes(const QString& text, const QString& caption = QString());
Answer messageBox(const QString& text, const QString& caption, Buttons buttons, Icon icon = Icon::None);
// A line on standard error when LORVANE_TRACE is set, for a maintainer following a run.
void trace(const QString& what);

// Test service: records every message; answers Yes/No boxes from a queue (No when it is empty),
// OK/Cancel boxes from the same queue (Yes or Ok is OK; Cancel when it is empty) and modal windows
// through a handler (rejected when none).
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        QString text, caption;
        Buttons buttons;
    };
    Answer message(const QString& text, const QString& caption, Buttons buttons, Icon icon) override;
    int execModal(QDialog& dialog, const QString& caption) override;

    std::vector<Shown> shown;
    std::vector<Answer> answers;              // consumed front first
    std::function<int(QDialog&)> onModal;     // scripts a modal window
    std::vector<QString> modalTitles;
    QStringList texts() const;
};

}  // namespace plat
