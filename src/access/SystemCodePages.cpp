#include <iconv.h>

#include <cerrno>
#include <string>

#include "access/SystemCodePages.h"

// One value at a time from a fresh conversion state.
void DecodeBySystem(ByteView bytes, int codePage, CString& out) {
  // iconv_open's failure value, as its manual spells it.
  const iconv_t none = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  static thread_local int openCodePage = -1;
  static thread_local iconv_t cd = none;
  if (openCodePage != codePage) {
    if (cd != none) iconv_close(cd);
    cd = iconv_open("UTF-16LE", ("CP" + std::to_string(codePage)).c_str());
    openCodePage = codePage;
  }
  out.clear();
  if (cd == none) {
    for (unsigned char b : bytes) out += static_cast<char16_t>(b);
    return;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char16_t buffer[256];
  while (true) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    std::size_t outLeft = sizeof(buffer);
    std::size_t rc = inLeft > 0 ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft)
                                : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, (sizeof(buffer) - outLeft) / 2);
    if (rc != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) {
        // Flush what a stateful converter still holds.
        outPtr = reinterpret_cast<char*>(buffer);
        outLeft = sizeof(buffer);
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, (sizeof(buffer) - outLeft) / 2);
        return;
      }
    } else if (errno != E2BIG) {
      // An undefined or cut-off byte: keep it as the character of the same number.
      out += static_cast<char16_t>(static_cast<unsigned char>(*inPtr));
      ++inPtr;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}
