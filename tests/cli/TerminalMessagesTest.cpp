// Messages on a terminal go where their kind sends them, whatever icon they carry: information
// and outcomes to standard output, problems and the question to standard error; a check's
// messages but its outcome are told as a check's.

#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "cli/TerminalMessages.h"

using namespace testing_support;

namespace {

TEST(TerminalMessages, EachKindGoesToItsStream) {
  const CString success = u"Database convereted successfully!";
  struct Case {
    const char* name;
    ShownMessage message;
    bool check;
    std::string out, err;
    int answer;
  } cases[] = {
      {"information with a warning icon",
       {u"done", MB_ICONWARNING, MessageKind::kInformation},
       false,
       "done\n",
       "",
       IDOK},
      {"a problem with the information icon",
       {u"wrong", MB_ICONINFORMATION, MessageKind::kProblem},
       false,
       "",
       "kolvexconv: wrong\n",
       IDOK},
      {"a problem in a check",
       {u"wrong", MB_ICONERROR, MessageKind::kProblem},
       true,
       "",
       "kolvexconv: Check: wrong\n",
       IDOK},
      {"an outcome, its details left to the summary",
       {success, MB_ICONINFORMATION, MessageKind::kOutcome, u"TBdoc row 3"},
       false,
       U8(success) + "\n",
       "",
       IDOK},
      {"a check's outcome, which says itself that it is one",
       {u"would succeed\nmore", MB_ICONINFORMATION, MessageKind::kOutcome},
       true,
       "would succeed\nmore\n",
       "",
       IDOK},
      {"a question answered by --yes",
       {u"overwrite?", MB_ICONINFORMATION | MB_YESNO, MessageKind::kQuestion},
       false,
       "",
       "overwrite?\n",
       IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err};
    TerminalMessages messages(console, true, true, {}, c.check);
    EXPECT_EQ(messages.Show(c.message), c.answer);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
