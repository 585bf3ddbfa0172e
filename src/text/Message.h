#pragma once
// A text the user reads, in both interface languages, and how a name or a path is set inside it.

#include "text/Text.h"

struct Message {
  const char16_t* english;
  const char16_t* hebrew;
  const char16_t* Get(bool inEnglish) const { return inEnglish ? english : hebrew; }
};

// How text that is not Hebrew is set inside a Hebrew sentence, so that the sentence keeps its
// order and the text reads as typed.
enum class Embedded {
  kLeftToRight,   // a path, a file name, an e-mail address, a table name
  kOwnDirection,  // a name taken from the file, Hebrew or not: its first strong letter decides
};
// The text wrapped in Unicode isolates (U+2066 or U+2068 ... U+2069). An English sentence
// takes what reads left to right as it is, but a name from the file is set apart there too: a
// Hebrew name would otherwise draw the numbers after it into its own order.
inline CString Isolate(const CString& text, Embedded kind, bool english) {
  if (english && kind == Embedded::kLeftToRight) return text;
  return (kind == Embedded::kLeftToRight ? u"\u2066" : u"\u2068") + text + u"\u2069";
}
// How a name the program looks for in the old file (a table's, a column's) is set: most are
// Latin and read left to right, as paths do; one whose first letter is Hebrew reads from the
// right, its Latin part after, as the file holds it.
inline Embedded NameDirection(const CString& name) {
  for (const char16_t c : name) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0x24F))
      return Embedded::kLeftToRight;
    // Hebrew and Arabic, with their presentation forms.
    if ((c >= 0x590 && c <= 0x8FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
      return Embedded::kOwnDirection;
  }
  return Embedded::kLeftToRight;
}
// A message with directives: both languages are checked against the same arguments.
template <typename... Args>
struct MessageFormat {
  FormatString<Args...> english;
  FormatString<Args...> hebrew;
  FormatString<Args...> Get(bool inEnglish) const { return inEnglish ? english : hebrew; }
};
