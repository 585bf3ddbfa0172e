#pragma once
// The text services of the system underneath: the C locale for number conversions and the
// simple lower case of a character (and SystemErrorText of text/Text.h).

// While it lives, this thread's number conversions (snprintf, strtod) follow the C locale,
// not the process locale (Qt sets that from the environment).
class ScopedCLocale {
 public:
  ScopedCLocale();
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  void* m_previous;  // the thread's locale before, as the system holds it
};

// The character's simple lower case (one unit to one unit) as the system's Unicode tables give
// it; itself when it has none.
char16_t SystemLower(char16_t c);
