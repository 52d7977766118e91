/*
 * Routes message boxes and modal windows to one of three services, picked anew at each call. The
 * helpers such as askYesNo go through messages(), which prefers a service set by setMessages, then
 * the boxes installed by setMessageBoxes, and falls back to standard error. ScriptedMessages
 * stands in for the user by replaying queued answers and recording what was shown. The chosen
 * services and the title are plain globals without a lock.
 */
#include "platform/Dialogs.h"

#include <cstdio>

namespace plat {

namespace {

// With LORVANE_MESSAGES=stderr (an unattended run, e.g. offscreen) messages are written to
// standard error and answered at once: OK, or No for a question.
class StderrMessages : public MessageService {
public:
    Answer message(const QString& text, const QString& caption, Buttons buttons, Icon) override {
        std::fprintf(stderr, "message: %s%s%s\n", caption.isEmpty() ? "" : qPrintable(caption), caption.isEmpty() ? "" : ": ",
                     qPrintable(text));
        std::fflush(stderr);
        // Whatever can be declined is declined: both question forms give No and OkCancel gives
        // Cancel, so nothing gets confirmed without a person.
        if (buttons == Buttons::YesNo || buttons == Buttons::NoYes) return Answer::No;
        return buttons == Buttons::OkCancel ? Answer::Cancel : Answer::Ok;
    }
    int execModal(QDialog&, const QString& caption) override {
        std::fprintf(stderr, "window: %s\n", qPrintable(caption));
        return 0;
    }
};

// Neither pointer is owned or deleted here, so an installed object must outlive its use or be
// replaced by nullptr first.
MessageService* g_service = nullptr;
MessageService* g_boxes = nullptr;
QString g_title = QStringLiteral("Lorvane");

}  // namespace

MessageService& messages() {
    if (g_service) return *g_service;
    // Read once, at the first call that finds no set service; later changes to the variable have
    // no effect.
    static const bool toStderr = qEnvironmentVariable("LORVANE_MESSAGES") == QLatin1String("stderr");
    if (toStderr || !g_boxes) {
        static StderrMessages m;
        return m;
    }
    return *g_boxes;
}

void trace(const QString& what) {
    // Being set is enough, even to an empty value.
    static const bool on = qEnvironmentVariableIsSet("LORVANE_TRACE");
    if (!on) return;
    std::fprintf(stderr, "trace: %s\n", qPrintable(what));
    std::fflush(stderr);
}
void setMessages(MessageService* s) { g_service = s; }
void setMessageBoxes(MessageService* boxes) { g_boxes = boxes; }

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

Answer ScriptedMessages::message(const QString& text, const QString& caption, Buttons buttons, Icon) {
    shown.push_back({text, caption, buttons});
    // A plain OK box takes nothing from the queue, so tests queue answers for real choices only.
    if (buttons == Buttons::Ok) return Answer::Ok;
    const bool okCancel = buttons == Buttons::OkCancel;
    if (answers.empty()) return okCancel ? Answer::Cancel : Answer::No;
    Answer a = answers.front();
    answers.erase(answers.begin());
    // Yes and Ok are interchangeable in the queue: a queued Ok answers a YesNo box with Yes, a
    // queued Cancel with No.
    const bool yes = a == Answer::Yes || a == Answer::Ok;
    if (okCancel) return yes ? Answer::Ok : Answer::Cancel;
    return yes ? Answer::Yes : Answer::No;
}

int ScriptedMessages::execModal(QDialog& dialog, const QString& caption) {
    modalTitles.push_back(caption);
    if (onModal) return onModal(dialog);
    return 0;
}

QStringList ScriptedMessages::texts() const {
    QStringList l;
    for (auto& s : shown) l << s.text;
    return l;
}

}  // namespace plat
