/*
 * Tells the run's messages on the console and settles the overwrite question. Show erases a
 * pending progress line, hands a question to Ask, and writes the rest to standard output or, for a
 * problem, to standard error. Ask returns IDYES or IDNO from the preset answer or from a typed
 * line, and falls back to IDNO when neither gives a clear one. m_lastMessage keeps its text before
 * escaping, and a question answered yes or no leaves it unchanged.
 */
#include "cli/TerminalMessages.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

#include "cli/Signals.h"
#include "cli/TerminalText.h"
#include "engine/Messages.h"
#include "engine/Parts.h"

namespace {

constexpr Message kMsgCheckPrefix{u"Check: ", u"בדיקה: "};
constexpr Message kMsgNoTerminalAnswer{
    u"No answer could be given here, so the existing file was left as it is. Run again with "
    u"--yes to move it to a backup name and convert.",
    u"לא ניתן היה לענות כאן, ולכן הקובץ הקיים נשאר כפי שהוא. יש להריץ שוב עם --yes כדי להעביר "
    u"אותו לשם גיבוי ולהמיר."};
constexpr Message kMsgAnswerPrompt{u"[y/N] ", u"[y/N] (כן/לא) "};
constexpr Message kMsgAnswerYesOrNo{u"Please answer y (yes) or n (no).",
                                    u"נא לענות y (כן) או n (לא)."};
constexpr Message kMsgNoClearAnswer{
    u"No clear answer was given, so the existing file was left as it is; nothing was converted.",
    u"לא ניתנה תשובה ברורה, ולכן הקובץ הקיים נשאר כפי שהוא; דבר לא הומר."};

// An unclear answer is asked again, this many times in all.
constexpr int kTimesAsked = 3;

enum class Answer { kYes, kNo, kUnclear };

// Enter alone takes the default the prompt shows, no.
Answer AnswerOf(std::string answer) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  answer.erase(answer.begin(), std::find_if_not(answer.begin(), answer.end(), space));
  // The reverse search stops at the last character that is not a space, and base() points just
  // past it, so only trailing spaces go.
  answer.erase(std::find_if_not(answer.rbegin(), answer.rend(), space).base(), answer.end());
  std::transform(answer.begin(), answer.end(), answer.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (answer == "y" || answer == "yes" || answer == "כן") return Answer::kYes;
  if (answer.empty() || answer == "n" || answer == "no" || answer == "לא") return Answer::kNo;
  return Answer::kUnclear;
}

std::string Utf8(const Message& message, bool english) { return ToUtf8(message.Get(english)); }

}  // namespace

int TerminalMessages::Show(const ShownMessage& message) {
  const CString& text = message.text;
  ClearProgress();
  if (message.kind == MessageKind::kQuestion) return Ask(ToUtf8(text));
  // A check's outcome says itself what a conversion would do; its other messages say they are
  // of a check.
  const bool prefixed = m_check && message.kind != MessageKind::kOutcome;
  m_lastMessage = (prefixed ? Utf8(kMsgCheckPrefix, m_english) : std::string()) + ToUtf8(text);
  if (message.kind != MessageKind::kProblem) {
    m_console.out << ForTerminal(m_lastMessage, true) << std::endl;
    return IDOK;
  }
  // A path that is not there is named before its message, as GNU tools name a file.
  std::string subject;
  // The match is on text rather than m_lastMessage, where a check's prefix would hide the opening
  // words.
  if (text.starts_with(kMsgSourceNotFound.Get(m_english))) subject = m_paths.source;
  if (text.starts_with(kMsgTargetFolderMissing.Get(m_english))) subject = m_paths.targetFolder;
  // The path goes in front only when the message does not already hold it: with source a.db the
  // line starts "kolvexconv: a.db: ".
  if (subject.empty() || m_lastMessage.find(subject) != std::string::npos)
    subject.clear();
  else
    subject += ": ";
  m_console.err << "kolvexconv: " << ForTerminal(subject + m_lastMessage, true) << std::endl;
  return IDOK;
}

int TerminalMessages::Ask(const std::string& text) {
  const bool asking = !m_overwrite && m_console.inIsTerminal;
  std::ostream& question = asking && m_console.terminal ? *m_console.terminal : m_console.err;
  question << ForTerminal(text, true) << std::endl;
  // A preset answer is returned only after the question is printed, so the output still shows what
  // was being decided.
  if (m_overwrite) return *m_overwrite ? IDYES : IDNO;
  if (!asking) {
    m_lastMessage = Utf8(kMsgNoTerminalAnswer, m_english);
    m_console.err << "kolvexconv: " << ForTerminal(m_lastMessage) << std::endl;
    return IDNO;
  }
  // The reminder comes before the second and third prompts only; a third unclear answer ends the
  // loop and counts as no.
  for (int asked = 0; asked < kTimesAsked; ++asked) {
    if (asked > 0) question << ForTerminal(Utf8(kMsgAnswerYesOrNo, m_english)) << "\n";
    question << Utf8(kMsgAnswerPrompt, m_english) << std::flush;
    std::string answer;
    bool read = false;
    {
      // Nothing is made yet: a stop signal breaks off the question, and the run is not started.
      const StopSignalsInterruptReads interruptible;
      read = static_cast<bool>(std::getline(m_console.in, answer));
    }
    // The stop is tested before the answer, so it wins even over a "y" already read. Without a
    // stop, a failed read such as end of input leaves the loop at once.
    if (StopSignal() != 0 || !read) {
      question << std::endl;
      if (StopSignal() != 0) return IDNO;
      break;
    }
    const Answer said = AnswerOf(answer);
    if (said != Answer::kUnclear) return said == Answer::kYes ? IDYES : IDNO;
  }
  m_lastMessage = Utf8(kMsgNoClearAnswer, m_english);
  m_console.err << "kolvexconv: " << ForTerminal(m_lastMessage) << std::endl;
  return IDNO;
}

void TerminalMessages::ShowProgress(const CString& table, long long rows,
                                    std::optional<long long> catalogRows) {
  // The control sequences stay outside ForTerminal, which would escape them. The \033[K erases
  // what a longer earlier progress line left behind.
  m_console.err << "\r" << ForTerminal(ToUtf8(PartProgress(table, rows, catalogRows, m_english)))
                << "\033[K" << std::flush;
  m_progressShown = true;
}

void TerminalMessages::ClearProgress() {
  if (m_progressShown) m_console.err << "\r\033[K" << std::flush;
  m_progressShown = false;
}
