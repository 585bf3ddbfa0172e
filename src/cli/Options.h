#pragma once
// The command line's options and its usage text.

#include <optional>
#include <string>
#include <vector>

struct Options {
  bool english = false;
  bool help = false;
  bool version = false;
  std::optional<bool> overwrite;  // --yes / --no
  std::optional<std::string> reportPath;
  bool quiet = false;
  bool check = false;  // a dry run into a temporary folder
  std::string source;
  std::string targetFolder;
};

// An option error, in both languages.
struct OptionError {
  std::string english, hebrew;
};

// Parses the options to the end, so that --lang, --help and --version count wherever they
// stand; the first error when they are not of the command's form.
std::optional<OptionError> ParseOptions(const std::vector<std::string>& args, Options& options);

// The usage text in the interface language.
const char* Usage(bool english);
