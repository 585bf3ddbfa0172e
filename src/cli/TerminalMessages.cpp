#include "cli/TerminalMessages.h"

#include <istream>
#include <ostream>

#include "cli/Signals.h"
#include "engine/Messages.h"

// A message that does not say what it tells is told by its icon.
int TerminalMessages::Show(const CString& text, unsigned flags) {
  const MessageKind kind = (flags & MB_YESNO)              ? MessageKind::kQuestion
                           : IconOf(flags) == MB_ICONERROR ? MessageKind::kProblem
                                                           : MessageKind::kInformation;
  return Show(text, flags, kind);
}

int TerminalMessages::Show(const CString& text, unsigned /*flags*/, MessageKind kind) {
  ClearProgress();
  const std::string utf8 = ToUtf8(text);
  if (kind != MessageKind::kQuestion) {
    m_lastMessage = m_prefix + utf8;
    (kind == MessageKind::kProblem ? m_console.err : m_console.out)
        << WithoutIsolates(m_lastMessage) << std::endl;
    return IDOK;
  }
  const bool asking = !m_overwrite && m_console.inIsTerminal;
  std::ostream& question = asking && m_console.terminal ? *m_console.terminal : m_console.err;
  question << utf8 << std::endl;
  if (m_overwrite) return *m_overwrite ? IDYES : IDNO;
  if (!asking) {
    m_lastMessage =
        m_english
            ? "No answer could be given here, so the existing file was left as it is. Run again "
              "with --yes to move it to a backup name and convert."
            : "לא ניתן היה לענות כאן, ולכן הקובץ הקיים נשאר כפי שהוא. יש להריץ שוב עם --yes כדי "
              "להעביר אותו לשם גיבוי ולהמיר.";
    m_console.err << m_lastMessage << std::endl;
    return IDNO;
  }
  question << (m_english ? "[y/N] " : "[y/N] (כן/לא) ") << std::flush;
  std::string answer;
  {
    // Nothing is made yet: a stop signal breaks off the question, and the run is not started.
    const StopSignalsInterruptReads interruptible;
    std::getline(m_console.in, answer);
  }
  if (StopSignal() != 0) {
    question << std::endl;
    return IDNO;
  }
  const bool yes = answer == "y" || answer == "Y" || answer == "yes" || answer == "כן";
  return yes ? IDYES : IDNO;
}

void TerminalMessages::ShowProgress(const CString& table, long long rows,
                                    std::optional<long long> catalogRows) {
  m_console.err << "\r" << ToUtf8(table) << ": " << rows;
  if (catalogRows) m_console.err << " / " << *catalogRows;
  m_console.err << "   " << std::flush;
  m_progressShown = true;
}

void TerminalMessages::ClearProgress() {
  if (m_progressShown) m_console.err << "\r\033[K" << std::flush;
  m_progressShown = false;
}
