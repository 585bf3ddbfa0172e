#pragma once
// The command line: options and paths in, the start flow run with messages on the terminal,
// an exit code out.

#include <iosfwd>
#include <string>
#include <vector>

// The streams the command line talks through, and whether they are terminals.
struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool inIsTerminal = false;
  bool errIsTerminal = false;
  bool english = false;  // the locale's language, spoken when --lang does not say
  // The terminal standard input reads from, when standard error is not it: the overwrite
  // question is asked there. Null: on err.
  std::ostream* terminal = nullptr;
};

// The words for memory run out, in both languages: bytes as they are written, so that telling
// them takes no memory.
inline constexpr char kOutOfMemoryLine[] =
    "kolvexconv: there was not enough memory to go on. / אין די זיכרון כדי להמשיך.\n";

// args are the arguments after the program name (at least one).
int RunCommandLine(const std::vector<std::string>& args, Console& console);
