#pragma once
// The installer's message boxes. With LORVANE_MESSAGES=stderr (an unattended run) a message is
// written to standard error and answered OK at once, as the workstation does.
#include <QString>

#include <functional>

namespace lv::setup {

enum class MessageIcon { None, Error };

void showMessage(const QString& text, const QString& caption, MessageIcon icon = MessageIcon::None);

// Tests take the messages instead of a box; an empty function restores the boxes.
using MessageSink = std::function<void(const QString& text, const QString& caption)>;
void setMessageSink(MessageSink sink);

}  // namespace lv::setup
