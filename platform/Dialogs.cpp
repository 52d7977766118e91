#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace plat {

namespace {

class QtMessages : public MessageService {
public:
    Answer message(const QString& text, const QString& caption, Buttons buttons, Icon icon) override {
        trace(QStringLiteral("message box: ") + text);
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption.isEmpty() ? applicationTitle() : caption);
        box.setText(text);
        switch (icon) {
            case Icon::Information: box.setIcon(QMessageBox::Information); break;
            case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
            case Icon::Error: box.setIcon(QMessageBox::Critical); break;
            case Icon::Question: box.setIcon(QMessageBox::Question); break;
            case Icon::None: break;
        }
        if (buttons == Buttons::YesNo || buttons == Buttons::NoYes) {
            QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
            QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
            box.setDefaultButton(buttons == Buttons::NoYes ? no : yes);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? Answer::Yes : Answer::No;
        }
        if (buttons == Buttons::OkCancel) {
            QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
            box.setDefaultButton(ok);
            box.setEscapeButton(cancel);
            box.exec();
            return box.clickedButton() == ok ? Answer::Ok : Answer::Cancel;
        }
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return Answer::Ok;
    }

    int execModal(QDialog& dialog) override {
        trace(QStringLiteral("window: ") + dialog.windowTitle());
        return dialog.exec();
    }
};

// With LORVANE_MESSAGES=stderr (an unattended run, e.g. offscreen) messages are written to
// standard error and answered at once: OK, or No for a question.
class StderrMessages : public MessageService {
public:
    Answer message(const QString& text, const QString& caption, Buttons buttons, Icon) override {
        std::fprintf(stderr, "message: %s%s%s\n", caption.isEmpty() ? "" : qPrintable(caption), caption.isEmpty() ? "" : ": ",
                     qPrintable(text));
        std::fflush(stderr);
        if (buttons == Buttons::YesNo || buttons == Buttons::NoYes) return Answer::No;
        return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
    int execModal(QDialog& dialog) override {
        std::fprintf(stderr, "window: %s\n", qPrintable(dialog.windowTitle()));
        return QDialog::Rejected;
    }
};

MessageService* g_service = nullptr;
QString g_title = QStringLiteral("Lorvane");

QtMessages& qtMessages() {
    static QtMessages m;
    return m;
}

}  // namespace

MessageService& messages() {
    if (g_service) return *g_service;
    static const bool toStderr = qEnvironmentVariable("LORVANE_MESSAGES") == QLatin1String("stderr");
    if (toStderr) {
        static StderrMessages m;
        return m;
    }
    return qtMessages();
}

void trace(const QString& what) {
    static const bool on = qEnvironmentVariableIsSet("LORVANE_TRACE");
    if (!on) return;
    std::fprintf(stderr, "trace: %s\n", qPrintable(what));
    std::fflush(stderr);
}
void setMessages(MessageService* s) { g_service = s; }

void setApplicationTitle(const QString& title) { g_title = title; }
QString applicationTitle() { return g_title; }

void showMessage(const QString& text) { messages().message(text, QString(), Buttons::Ok, Icon::None); }

bool askYesNo(const QString& text, const QString& caption) {
    return messages().message(text, caption, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

bool askNoYes(const QString& text, const QString& caption) {
    return messages().message(text, caption, Buttons::NoYes, Icon::Question) == Answer::Yes;
}

Answer messageBox(const QString& text, const QString& caption, Buttons buttons, Icon icon) {
    return messages().message(text, caption, buttons, icon);
}

int execModal(QDialog& dialog) { return messages().execModal(dialog); }

Answer ScriptedMessages::message(const QString& text, const QString& caption, Buttons buttons, Icon) {
    shown.push_back({text, caption, buttons});
    if (buttons == Buttons::Ok) return Answer::Ok;
    const bool okCancel = buttons == Buttons::OkCancel;
    if (answers.empty()) return okCancel ? Answer::Cancel : Answer::No;
    Answer a = answers.front();
    answers.erase(answers.begin());
    const bool yes = a == Answer::Yes || a == Answer::Ok;
    if (okCancel) return yes ? Answer::Ok : Answer::Cancel;
    return yes ? Answer::Yes : Answer::No;
}

int ScriptedMessages::execModal(QDialog& dialog) {
    modalTitles.push_back(dialog.windowTitle());
    if (onModal) return onModal(dialog);
    return QDialog::Rejected;
}

QStringList ScriptedMessages::texts() const {
    QStringList l;
    for (auto& s : shown) l << s.text;
    return l;
}

}  // namespace plat
