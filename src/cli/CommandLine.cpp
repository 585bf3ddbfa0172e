#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>

#include "cli/Dump.h"
#include "cli/JsonReport.h"
#include "cli/Options.h"
#include "cli/Signals.h"
#include "cli/Summary.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalText.h"
#include "engine/Messages.h"
#include "engine/Outcome.h"
#include "engine/OutputFiles.h"
#include "engine/StartFlow.h"
#include "platform/Files.h"
#include "ui/ReportPdf.h"

namespace {

constexpr Message kMsgSeeHelp{u"; see kolvexconv --help", u"; לעזרה: kolvexconv --help"};
constexpr Message kMsgDumpArguments{u"--dump takes SOURCE and at most OUT.json",
                                    u"--dump מקבל SOURCE ולכל היותר OUT.json"};
constexpr Message kMsgWarning{u"Warning: ", u"אזהרה: "};
constexpr MessageFormat<CString, CString> kMsgReportNotWritten{
    u"The report could not be written to %s: %s", u"לא ניתן היה לכתוב את הדוח אל %s: %s"};

// A mistake in the options, in one line with the way to the help.
void TellOptionError(std::ostream& err, const CString& text, bool english) {
  err << "kolvexconv: " << ForTerminal(ToUtf8(text + kMsgSeeHelp.Get(english))) << std::endl;
}

// A report named *.pdf (in any case) is the printable one; any other is JSON.
bool IsPdfName(const std::string& path) {
  std::string extension = Utf8Of(PathOf(path).extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pdf";
}

// What the options answer themselves (the help, the version, a mistake in them), with the
// code the command ends with.
std::optional<ExitCode> Answer(const Options& options, const std::optional<OptionError>& error,
                               Console& console) {
  const bool english = options.english;
  if (options.help) {
    console.out << ForTerminal(Usage(english), true);
    return ExitCodeOf(Outcome::kSuccess);
  }
  if (options.version) {
    console.out << "kolvexconv " << KOLVEX_VERSION << "\n";
    return ExitCodeOf(Outcome::kSuccess);
  }
  if (error) {
    TellOptionError(console.err, error->Get(english), english);
    return ExitCodeOf(Outcome::kRefused);
  }
  return std::nullopt;
}

// The paths refused before anything starts, told on err: whether they were.
bool RefusePaths(const Options& options, const std::string& source, const std::string& targetFolder,
                 std::ostream& err) {
  const bool english = options.english;
  // The report never replaces the old database, the new one or a file kept beside it,
  // whatever path names them, nor follows another user's link.
  if (!options.reportPath) return false;
  const std::optional<CString> refusal =
      ReportRefusal(*options.reportPath, source,
                    options.check ? std::nullopt : std::optional(targetFolder), english);
  if (refusal) err << "kolvexconv: " << ForTerminal(ToUtf8(*refusal)) << std::endl;
  return refusal.has_value();
}

// The start flow, with messages on the terminal.
LastRun Start(const Options& options, const std::string& source, const std::string& targetFolder,
              TerminalMessages& messages, const Console& console) {
  RowProgress onSourceRow;
  if (!options.quiet && console.errIsTerminal) {
    onSourceRow = [&messages](const SourceProgress& at) {
      if (at.rowsRead % 500 == 0) messages.ShowProgress(at.table, at.rowsRead, at.catalogRows);
    };
  }
  // INT, TERM and HUP ask the run to stop at its next source row instead of ending the
  // program, so that its new file is thrown away and the outcome told.
  StartFlow flow(
      messages, options.english, onSourceRow, [] { return StopSignal() != 0; }, {}, options.check);
  return flow.Start(FromUtf8(source), FromUtf8(targetFolder));
}

// Writes the --report file, as JSON or as the printable report; a failure is told on err.
Output WriteReport(const std::string& path, const LastRun& run, bool english,
                   const std::string& message, std::ostream& err) {
  const std::optional<std::string> reason = IsPdfName(path)
                                                ? WriteReportPdf(path, run, english, message)
                                                : WriteJsonReport(path, run, english, message);
  if (!reason) return Output::kWritten;
  err << "kolvexconv: "
      << ForTerminal(
             ToUtf8(Format(kMsgReportNotWritten.Get(english), FromUtf8(path), FromUtf8(*reason))))
      << std::endl;
  return Output::kNotWritten;
}

int Convert(const std::vector<std::string>& args, Console& console) {
  Options options;
  options.english = console.english;
  const std::optional<OptionError> error = ParseOptions(args, options);
  const bool english = options.english;
  if (const std::optional<ExitCode> answered = Answer(options, error, console)) return *answered;

  // The two paths as the run uses them, trimmed once, and only as text that names exactly the
  // file the user means.
  if (!IsUtf8(options.source) || !IsUtf8(options.targetFolder)) {
    console.err << "kolvexconv: " << ToUtf8(kMsgPathNotUtf8.Get(english)) << std::endl;
    return ExitCodeOf(Outcome::kRefused);
  }
  const std::string source = ToUtf8(Trim(FromUtf8(options.source)));
  const std::string targetFolder = ToUtf8(Trim(FromUtf8(options.targetFolder)));
  if (RefusePaths(options, source, targetFolder, console.err)) return ExitCodeOf(Outcome::kRefused);

  TerminalMessages messages(console, english, options.overwrite, {source, targetFolder},
                            options.check);
  const LastRun run = Start(options, source, targetFolder, messages, console);
  messages.ClearProgress();
  // A signal after the run has ended changes nothing of its outcome.
  const int stopSignal = StopSignal();
  if (!options.quiet) PrintSummary(run, english, options.check, console.out);
  // Rows the catalog counts but the reading did not find may be lost: told even when quiet.
  for (const CString& warning : RowCountWarnings(run.report.rowsRead, english))
    console.err << "kolvexconv: " << ForTerminal(ToUtf8(kMsgWarning.Get(english) + warning))
                << std::endl;
  const Output report = options.reportPath ? WriteReport(*options.reportPath, run, english,
                                                         messages.LastMessage(), console.err)
                                           : Output::kWritten;
  return ExitCodeOf(run.outcome, stopSignal, report);
}

// An argument that is an option's word, never a file name.
bool IsOptionWord(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, Console& console) {
  // --help and --version are answered wherever they stand, a dump's among them.
  const bool answered = std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
  });
  if (args[0] == "--dump" && !answered) {
    if (args.size() < 2 || args.size() > 3 ||
        std::any_of(args.begin() + 1, args.end(), IsOptionWord)) {
      TellOptionError(console.err, kMsgDumpArguments.Get(console.english), console.english);
      return ExitCodeOf(Outcome::kRefused);
    }
    const OutputProblem problem =
        args.size() == 3 ? CheckOutput(args[2], args[1], std::nullopt) : OutputProblem::kNone;
    if (problem == OutputProblem::kRunFile) {
      console.err << "kolvexconv: the output file " << ForTerminal(args[2])
                  << " is the old database itself; choose another name" << std::endl;
      return ExitCodeOf(Outcome::kRefused);
    }
    if (problem == OutputProblem::kLinkNotFollowed) {
      console.err << "kolvexconv: "
                  << ToUtf8(Format(kMsgOutputLinkNotFollowed.Get(true), FromUtf8(args[2])))
                  << std::endl;
      return ExitCodeOf(Outcome::kRefused);
    }
    return RunDump(args[1], args.size() == 3 ? std::optional<std::string>(args[2]) : std::nullopt,
                   console.out, console.err);
  }
  return Convert(args, console);
}
