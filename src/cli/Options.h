#pragma once
// The command line's options, its usage text and the language it speaks without --lang.

#include <optional>
#include <string>
#include <vector>

#include "text/Text.h"

struct Options {
  bool english = false;  // the interface language: --lang, else the locale's
  bool help = false;
  bool version = false;
  std::optional<bool> overwrite;  // --yes / --no
  std::optional<std::string> reportPath;
  bool quiet = false;
  bool check = false;  // a dry run into a temporary folder
  std::string source;
  std::string targetFolder;
};

// An option error, in both languages, in one line: it is found before the language is known,
// as --lang may come after it.
struct OptionError {
  CString english, hebrew;
  const CString& Get(bool inEnglish) const { return inEnglish ? english : hebrew; }
};

// Parses the options to the end, so that --lang, --help and --version count wherever they
// stand; the first error when they are not of the command's form. options.english comes in as
// the language without --lang. Options take their value as --report=FILE or --report FILE.
std::optional<OptionError> ParseOptions(const std::vector<std::string>& args, Options& options);

// The usage text in the interface language.
std::string Usage(bool english);

// The locale's variables, as the environment holds them (empty when unset).
struct LocaleVariables {
  std::string language, lcAll, lcMessages, lang;
};
// Whether the locale asks for English: its language is not Hebrew. The locale is the first of
// LC_ALL, LC_MESSAGES and LANG that is set; LANGUAGE, a list by preference, goes before it
// unless the locale is C or POSIX, as for GNU programs. Hebrew without a locale and in C or
// POSIX, as the dialog starts.
bool LocaleIsEnglish(const LocaleVariables& locale);
