#include <windows.h>

#include "access/SystemCodePages.h"

namespace {

// The units of bytes in the code page; none when a byte is undefined there or cut off.
bool Convert(ByteView bytes, UINT codePage, CString& out) {
  const char* in = reinterpret_cast<const char*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, size, nullptr, 0);
  if (units <= 0) return false;
  out.resize(static_cast<std::size_t>(units));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, size,
                             reinterpret_cast<wchar_t*>(out.data()), units) == units;
}

}  // namespace

void DecodeBySystem(ByteView bytes, int codePage, CString& out) {
  out.clear();
  if (bytes.empty()) return;
  const UINT page = static_cast<UINT>(codePage);
  if (!IsValidCodePage(page)) {
    for (unsigned char b : bytes) out += static_cast<char16_t>(b);
    return;
  }
  if (Convert(bytes, page, out)) return;
  // A byte that does not decode is kept as the character of the same number; the rest is
  // decoded character by character (a lead byte and its trail byte together).
  out.clear();
  CString piece;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = IsDBCSLeadByteEx(page, bytes[i]) && i + 1 < bytes.size() ? 2 : 1;
    if (Convert(bytes.substr(i, length), page, piece)) {
      out += piece;
      i += length;
    } else {
      out += static_cast<char16_t>(bytes[i]);
      ++i;
    }
  }
}
