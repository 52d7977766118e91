/*
 * Delivers a message by the first route that applies: the sink, standard error, or a modal box
 * that holds the caller until it is closed.
 */
#include "setup/SetupMessages.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace lv::setup {

namespace {
// A function-local static is built on first use, so the order of other files' statics does not
// matter.
MessageSink& sink() {
    static MessageSink s;
    return s;
}
}  // namespace

void setMessageSink(MessageSink s) { sink() = std::move(s); }

void showMessage(const QString& text, const QString& caption, MessageIcon icon) {
    if (sink()) {
        sink()(text, caption);
        return;
    }
    if (qEnvironmentVariable("LORVANE_MESSAGES") == QLatin1String("stderr")) {
        std::fprintf(stderr, "message: %s%s%s\n", qPrintable(caption), caption.isEmpty() ? "" : ": ", qPrintable(text));
        std::fflush(stderr);
        return;
    }
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption, text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

}  // namespace lv::setup
