#pragma once
// Message boxes on a terminal: information on standard output, problems and the question on
// standard error, the progress line cleared before each.

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "platform/MessageBox.h"
#include "text/Text.h"

// The overwrite question is answered by --yes / --no, else asked on the terminal the answer
// is read from.
class TerminalMessages : public MessageService {
 public:
  // prefix: put before every message but the question (a check says that it was one).
  TerminalMessages(Console& console, bool english, std::optional<bool> overwrite,
                   std::string prefix = {})
      : m_console(console),
        m_english(english),
        m_overwrite(overwrite),
        m_prefix(std::move(prefix)) {}

  int Show(const CString& text, unsigned flags) override;
  int Show(const CString& text, unsigned flags, MessageKind kind) override;

  void ShowProgress(const CString& table, long long rows, std::optional<long long> catalogRows);
  void ClearProgress();

  const std::string& LastMessage() const { return m_lastMessage; }

 private:
  Console& m_console;
  bool m_english;
  std::optional<bool> m_overwrite;
  std::string m_prefix;
  std::string m_lastMessage;
  bool m_progressShown = false;
};
