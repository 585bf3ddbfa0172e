#pragma once
// Message boxes on a terminal: information on standard output, problems and the question on
// standard error, the progress line cleared before each, and every text made safe for the
// terminal.

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "platform/MessageBox.h"
#include "text/Text.h"

// The overwrite question is answered by --yes / --no, else asked on the terminal the answer
// is read from.
class TerminalMessages : public MessageService {
 public:
  // The paths as given, named with a problem that is about one of them.
  struct Paths {
    std::string source, targetFolder;
  };
  // check: the run is a check, which keeps no file; its outcome is told as what a conversion
  // would do.
  TerminalMessages(Console& console, bool english, std::optional<bool> overwrite, Paths paths,
                   bool check)
      : m_console(console),
        m_english(english),
        m_overwrite(overwrite),
        m_paths(std::move(paths)),
        m_check(check) {}

  // The details and the report have no place here: the summary tells them.
  int Show(const ShownMessage& message) override;

  void ShowProgress(const CString& table, long long rows, std::optional<long long> catalogRows);
  void ClearProgress();

  // The last message as told, for the report.
  const std::string& LastMessage() const { return m_lastMessage; }

 private:
  int Ask(const std::string& question);

  Console& m_console;
  bool m_english;
  std::optional<bool> m_overwrite;
  Paths m_paths;
  bool m_check;
  std::string m_lastMessage;
  bool m_progressShown = false;
};
