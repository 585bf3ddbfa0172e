// The printable report in a build without Qt: refused with its reason, nothing written.

#include "ui/ReportPdf.h"

std::optional<std::string> WriteReportPdf(const std::string& /*path*/, const LastRun& /*run*/,
                                          bool english, const std::string& /*message*/) {
  return english ? "this build of the program writes no PDF reports; a report named .json can "
                   "be written"
                 : "גרסה זו של התוכנה אינה כותבת דוחות PDF; ניתן לכתוב דוח ששמו מסתיים ב-.json";
}
