#pragma once
// The cause of a failed file or folder operation in the operator's words, from the system's error
// number.
#include <QString>

namespace lv::setup {

enum class Access { Read, Write };

// `folder` is the folder the operation needed (named when the cause lies with it).
QString causeText(int error, Access access, const QString& folder = {});

}  // namespace lv::setup
