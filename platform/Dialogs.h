#pragma once
// Message boxes and modal windows go through one service, so tests can answer them.
#include <QString>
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
    // Shows a window modally and returns its result code.
    virtual int execModal(QDialog& dialog) = 0;
};

MessageService& messages();
void setMessages(MessageService* s);  // nullptr restores the Qt boxes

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
int execModal(QDialog& dialog);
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
    int execModal(QDialog& dialog) override;

    std::vector<Shown> shown;
    std::vector<Answer> answers;              // consumed front first
    std::function<int(QDialog&)> onModal;     // scripts a modal window
    std::vector<QString> modalTitles;
    QStringList texts() const;
};

}  // namespace plat
