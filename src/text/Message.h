#pragma once
// A text the program shows, in both interface languages.

#include "text/Text.h"

struct Message {
  const char16_t* english;
  const char16_t* hebrew;
  const char16_t* Get(bool inEnglish) const { return inEnglish ? english : hebrew; }
};

// A message with directives: both languages are checked against the same arguments.
template <typename... Args>
struct MessageFormat {
  FormatString<Args...> english;
  FormatString<Args...> hebrew;
  FormatString<Args...> Get(bool inEnglish) const { return inEnglish ? english : hebrew; }
};
