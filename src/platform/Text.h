#pragma once
// Text as the rest of the program sees it: UTF-16 code units, like the wide strings of the
// original Windows program. Lengths and comparisons are in code units.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <initializer_list>

using CString = std::u16string;

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD. Stops at nothing: a U+0000 is kept.
std::string ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; an invalid byte sequence becomes U+FFFD.
CString FromUtf8(std::string_view text);

// One argument of Format: an integer for "%d", a real for "%f", a text for "%s".
using FormatArg = std::variant<std::int32_t, double, std::u16string_view>;

// printf-style formatting on UTF-16 text. Understands the directives the program uses:
// "%d" with an optional flag "0", width and precision (as in "%0.4d"), "%f" (six decimals),
// "%s" (the text up to its first U+0000, as printf does) and "%%". Numbers are formatted
// in the C locale whatever the process locale is.
CString Format(std::u16string_view format, std::initializer_list<FormatArg> args);

// The C library's white space of the C locale: space, \t, \n, \v, \f, \r.
bool IsCSpace(char16_t c);
// Removes C-locale white space at both ends.
CString Trim(std::u16string_view text);

// wcstol(text, nullptr, 10) clamped to the 32-bit range, as on a platform with 32-bit long.
std::int32_t TextToInt(std::u16string_view text);
// wcstod(text, nullptr) in the C locale; 0.0 when the text holds no number.
double TextToReal(std::u16string_view text);
