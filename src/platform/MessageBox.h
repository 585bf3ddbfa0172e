#pragma once
// Message boxes, in place of AfxMessageBox: a service that the command line prints to, the
// dialog shows and the tests record, handed to whoever shows messages.

#include <functional>
#include <optional>
#include <string>

#include "text/Text.h"

enum : unsigned {
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_RIGHT = 0x80000,
  MB_RTLREADING = 0x100000,
};

enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// The icon of a message's flags: one of the MB_ICON values, or 0.
constexpr unsigned IconOf(unsigned flags) { return flags & MB_ICONMASK; }

// Saves a run's printable report to the file the user named (UTF-8).
struct ReportSaver {
  // Why the file may not be written at all (it is one the run read or keeps), in the interface
  // language; asked before anything else of the file.
  std::function<std::optional<CString>(const std::string& path)> refusal;
  // Writes it; the reason when it could not be written.
  std::function<std::optional<std::string>(const std::string& path)> write;
  explicit operator bool() const { return static_cast<bool>(write); }
};

// What a message tells, whatever icon it shows: a front end without icons (a terminal) sends
// problems and information to different places.
enum class MessageKind {
  kInformation,  // what was done
  kProblem,      // why nothing, or not all, was done
  kQuestion,     // asks the user (MB_YESNO)
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the text; returns the button chosen (IDOK, or IDYES / IDNO for MB_YESNO).
  virtual int Show(const CString& text, unsigned flags) = 0;
  // The same, saying what the message tells; a service that shows only the icon shows it as
  // above.
  virtual int Show(const CString& text, unsigned flags, MessageKind kind) {
    (void)kind;
    return Show(text, flags);
  }
  // The same with details the user can open and copy; a service that has no place for them
  // shows the text alone.
  virtual int ShowWithDetails(const CString& text, unsigned flags, const CString& details) {
    (void)details;
    return Show(text, flags);
  }
  // A run's outcome, with its details (none when empty) and what saves its report (none when
  // empty), under a name the user chooses from suggestedPath on. A service that has no place
  // for the report shows the rest.
  virtual int ShowOutcome(const CString& text, unsigned flags, const CString& details,
                          const CString& suggestedPath, const ReportSaver& saveReport) {
    (void)suggestedPath;
    (void)saveReport;
    return details.empty() ? Show(text, flags) : ShowWithDetails(text, flags, details);
  }
};
