#pragma once
// Windows-1251 encoding of the texts the installer writes into the program folder.
#include <QByteArray>
#include <QString>

#include <optional>

namespace lv::setup {

// The text in Windows-1251, or nothing when a character has no byte in that code page.
std::optional<QByteArray> encodeCp1251(const QString& text);

}  // namespace lv::setup
