// The printable report in a build without Qt: refused with its reason, nothing written.

#include "engine/Messages.h"
#include "ui/ReportPdf.h"

namespace {

constexpr Message kMsgNoPdf{
    u"this build of the program writes no PDF reports; a report named .json can be written",
    u"גרסה זו של התוכנה אינה כותבת דוחות PDF; ניתן לכתוב דוח ששמו מסתיים ב-.json"};

}  // namespace

std::optional<std::string> WriteReportPdf(const std::string& /*path*/, const LastRun& /*run*/,
                                          bool english, const std::string& /*message*/) {
  return ToUtf8(kMsgNoPdf.Get(english));
}
