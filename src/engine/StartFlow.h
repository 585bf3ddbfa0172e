#pragma once
// What the Start button sets off, for the dialog and the command line alike: the two paths
// checked, the target file derived, an existing one moved aside after asking, the run, and its
// outcome told. Every message and the question go through the message service it is given.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Outcome.h"
#include "engine/Run.h"
#include "engine/TargetFiles.h"
#include "platform/MessageBox.h"
#include "text/Text.h"

struct LastRun {
  Outcome outcome = Outcome::kRefused;
  CString sourcePath;                         // trimmed
  CString targetPath;                         // empty when the paths were refused
  std::optional<CString> backupPath;          // where the earlier file went, once it went there
  std::vector<std::string> leftoversRemoved;  // temporary files of runs that died, removed
  RunReport report;
};

// Writes the report of a run, its outcome's message as shown, to path (UTF-8); the reason when
// it could not be written.
using ReportWriter = std::function<std::optional<std::string>(
    const std::string& path, const LastRun& run, const CString& message)>;

// Why a start ends, what it learns as it goes and what it holds until the swap.
struct StartStop;
struct StartAttempt;
struct StartHeld;

class StartFlow {
 public:
  // shouldStop: asked after the overwrite question, before the run and at each source row (may
  // stay empty). writeReport: offered with the outcome of a conversion, so that the user may
  // save its printable report (may stay empty). check: the run is a check into a temporary
  // folder of its own, removed with all it holds as the start ends: the target text is not
  // read, and the outcome names no file.
  StartFlow(MessageService& messages, bool english, RowProgress onSourceRow = {},
            std::function<bool()> shouldStop = {}, ReportWriter writeReport = {},
            bool check = false)
      : m_messages(messages),
        m_english(english),
        m_onSourceRow(std::move(onSourceRow)),
        m_shouldStop(std::move(shouldStop)),
        m_writeReport(std::move(writeReport)),
        m_check(check) {}

  // The two texts as the user typed them. Whatever happens is told and comes back as an
  // outcome; nothing is thrown.
  LastRun Start(const CString& sourceText, const CString& targetText);

 private:
  // Each step tells the reason that ends the start there, if it does.
  std::optional<StartStop> Validate(const CString& sourceText, const CString& targetText,
                                    StartHeld& held, StartAttempt& attempt);
  std::optional<StartStop> CheckFolder(const TargetFolder& folder, const CString& sourcePath,
                                       StartAttempt& attempt) const;
  std::optional<StartStop> Recover(const TargetFolder& folder, StartAttempt& attempt) const;
  std::optional<StartStop> CheckEarlier(StartHeld& held, StartAttempt& attempt) const;
  std::optional<StartStop> Ask(const StartHeld& held, const StartAttempt& attempt);
  std::optional<StartStop> HoldEarlier(StartHeld& held, const StartAttempt& attempt) const;
  void Run(StartHeld& held, StartAttempt& attempt) const;
  StartStop Swap(StartHeld& held, StartAttempt& attempt) const;
  // Tells the outcome, in the words of its reason.
  StartStop Present(const StartAttempt& attempt, const StartStop& stop);
  void PresentConversion(const StartAttempt& attempt, CString message, unsigned icon);
  // The steps after the new file took its name that failed, a line each.
  std::vector<CString> Unfinished(const StartAttempt& attempt) const;
  unsigned Flags(unsigned flags) const;
  int Show(const CString& text, unsigned flags, MessageKind kind);
  bool StopAsked() const;

  MessageService& m_messages;
  bool m_english;
  RowProgress m_onSourceRow;
  std::function<bool()> m_shouldStop;
  ReportWriter m_writeReport;
  bool m_check;
};

// A source error in the interface language: what is wrong, a table in the user's words with
// its own name after, and what to do.
CString DescribeSourceError(const CDBException& error, bool english);

// Where a conversion put the new file and, when it moved one, the earlier file: a line each,
// the paths set apart whole.
CString WhereTheFilesAre(const LastRun& run, bool english);

// One line about a refusal for the user: where it came from, where it was going and why, in
// words for the causes the program knows, in SQLite's words otherwise.
CString DescribeRefusal(const Refusal& refusal, bool english);
