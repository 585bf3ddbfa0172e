#pragma once
// UTF-8 to and from the wide strings of the Windows calls, whose wchar_t is a UTF-16 unit.

#include <string>
#include <string_view>

#include "text/Text.h"

inline std::wstring Wide(std::string_view utf8) {
  const CString units = FromUtf8(utf8);
  return std::wstring(units.begin(), units.end());
}

inline std::string Utf8(std::wstring_view wide) {
  return ToUtf8(CString(wide.begin(), wide.end()));
}
