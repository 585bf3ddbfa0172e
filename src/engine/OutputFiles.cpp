/*
 * Decides whether a side file may be written at a path and words the refusal: ReportRefusal gets
 * the problem from CheckOutput and puts the path into the message that belongs to it.
 */
#include "engine/OutputFiles.h"

#include "engine/Messages.h"
#include "engine/TargetFiles.h"
#include "platform/Files.h"

OutputProblem CheckOutput(const std::string& output, const std::string& source,
                          const std::optional<std::string>& targetFolder) {
  // The first problem found is the one told, so a path that fails both tests is reported as a
  // link.
  if (IsLinkNotFollowed(output)) return OutputProblem::kLinkNotFollowed;
  if (OutputNamesARunFile(output, source, targetFolder)) return OutputProblem::kRunFile;
  return OutputProblem::kNone;
}

std::optional<CString> ReportRefusal(const std::string& output, const std::string& source,
                                     const std::optional<std::string>& targetFolder, bool english) {
  const CString path = Isolate(FromUtf8(output), Embedded::kLeftToRight, english);
  switch (CheckOutput(output, source, targetFolder)) {
    case OutputProblem::kNone: return std::nullopt;
    case OutputProblem::kRunFile: return Format(kMsgReportIsRunFile.Get(english), path);
    case OutputProblem::kLinkNotFollowed:
      return Format(kMsgOutputLinkNotFollowed.Get(english), path);
  }
  return std::nullopt;
}
