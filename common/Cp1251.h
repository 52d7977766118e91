#pragma once
// Windows-1251, the byte encoding of every file and stored text of the system.
// Conversion is table-driven so it never depends on the machine's locale.
#include <QString>
#include <string>
#include <string_view>

namespace cp1251 {

// Bytes in Windows-1251 -> text. Every byte maps, the unassigned 0x98 to U+0098, so any stored
// byte string comes back unchanged.
QString decode(std::string_view bytes);

// Text -> bytes in Windows-1251. Characters without a code become '?'.
std::string encode(const QString& text);

// The characters of text without a code in Windows-1251, each once, in their order.
QString withoutCode(const QString& text);

// One character; returns false when it has no code in Windows-1251.
bool encodeChar(char32_t ch, unsigned char& out);
char32_t decodeChar(unsigned char b);

}  // namespace cp1251
