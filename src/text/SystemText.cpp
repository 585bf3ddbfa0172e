#include "text/SystemText.h"
#include "text/Text.h"

#include <locale.h>
#include <string.h>
#include <wctype.h>

namespace {

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

ScopedCLocale::ScopedCLocale() : m_previous(uselocale(CLocale())) {}
ScopedCLocale::~ScopedCLocale() { uselocale(static_cast<locale_t>(m_previous)); }

std::string SystemErrorText(int number) {
  char buffer[256];
  // The GNU strerror_r: the text is in buffer or in the library's own table.
  return strerror_r(number, buffer, sizeof buffer);
}

char16_t SystemLower(char16_t c) {
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return c;
  const wint_t lower = towlower_l(c, utf8);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}
