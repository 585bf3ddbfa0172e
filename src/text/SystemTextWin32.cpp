#include <windows.h>

#include <clocale>
#include <cstring>
#include <string>

#include "text/SystemText.h"
#include "text/Text.h"

namespace {

// The per-thread setting of the C runtime, saved as the pointer-sized value ScopedCLocale keeps.
struct Previous {
  int perThread;
  std::string locale;
};

}  // namespace

ScopedCLocale::ScopedCLocale() {
  // The runtime's locale made this thread's own, then the C locale set on it.
  const int perThread = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  const char* locale = std::setlocale(LC_ALL, nullptr);
  m_previous = new Previous{perThread, locale != nullptr ? locale : "C"};
  std::setlocale(LC_ALL, "C");
}

ScopedCLocale::~ScopedCLocale() {
  const auto* previous = static_cast<Previous*>(m_previous);
  std::setlocale(LC_ALL, previous->locale.c_str());
  _configthreadlocale(previous->perThread);
  delete previous;
}

std::string SystemErrorText(int number) {
  char buffer[256];
  if (strerror_s(buffer, sizeof buffer, number) != 0) return "error " + std::to_string(number);
  return buffer;
}

char16_t SystemLower(char16_t c) {
  wchar_t in = static_cast<wchar_t>(c);
  wchar_t out = in;
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &in, 1, &out, 1, nullptr, nullptr, 0) !=
      1)
    return c;
  return static_cast<char16_t>(out);
}
