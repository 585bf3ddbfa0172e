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
  kOutcome,      // what a conversion converted, with or without errors
};

// A message as a front end shows it. A front end without a place for the details or the report
// shows the rest.
struct ShownMessage {
  CString text;
  unsigned flags;  // the box: its MB_ICON, MB_YESNO, MB_RTLREADING and MB_RIGHT
  MessageKind kind;
  CString details = {};  // none when empty
  // What saves a run's report (none when empty), under a name the user chooses from
  // suggestedPath on.
  CString suggestedPath = {};
  ReportSaver saveReport = {};
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows the message; returns the button chosen (IDOK, or IDYES / IDNO for MB_YESNO).
  virtual int Show(const ShownMessage& message) = 0;
};
