#include "hebcal/HebrewNumerals.h"

#include <limits>

namespace {

// Values of the letters U+05D0 (alef) to U+05EA (tav); final forms count like the others.
constexpr std::int32_t kLetterValues[27] = {
    1,   2,   3,   4,   5,  6,  7,  8,  9,                       // alef to tet
    10,  20,  20,  30,  40, 40, 50, 50, 60, 70, 80, 80, 90, 90,  // yod to tsadi
    100, 200, 300, 400,                                          // qof to tav
};

}  // namespace

std::int32_t ParseHebrewNumeral(std::u16string_view text) {
  // Wide sum, kept within 32 bits at the end: any text, however long, gives a defined value.
  std::int64_t value = 0;
  bool apostropheSeen = false;
  for (const char16_t c : text) {
    if (c == u'\'' && !apostropheSeen) {
      value *= 1000;
      apostropheSeen = true;
    } else if (c >= u'\u05D0' && c <= u'\u05EA') {
      value += kLetterValues[c - u'\u05D0'];
    }
    if (value > std::numeric_limits<std::int32_t>::max())
      value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}
