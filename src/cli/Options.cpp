/*
 * Turns the command line's words into Options and holds the two usage texts. ParseOptions makes
 * one pass over args, filling in fields and collecting bare words as paths, and only then checks
 * the number of paths, since --check may stand after them. A mistake does not end the pass, so a
 * returned error can come with options already filled in, and the caller can word it in the
 * language that was asked for.
 */
#include "cli/Options.h"

std::optional<OptionError> ParseOptions(const std::vector<std::string>& args, Options& options) {
  std::optional<OptionError> error;
  // Keeps the first error alone, so that a later one that follows from it, such as a wrong path
  // count, does not replace it.
  const auto fail = [&error](std::string english, std::string hebrew) {
    if (!error) error = OptionError{std::move(english), std::move(hebrew)};
  };
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--lang") {
      // The last argument has no value after it; without this test args[++i] would read past the
      // end.
      if (i + 1 >= args.size()) {
        fail("--lang needs he or en", "--lang דורש he או en");
        continue;
      }
      // Stepping i takes the value out of the loop, so it is not read again as a path. A wrong
      // value is used up too, and the language stays as it was.
      const std::string& lang = args[++i];
      if (lang != "he" && lang != "en") {
        fail("--lang takes he or en, not " + lang, "--lang מקבל he או en, לא " + lang);
        continue;
      }
      options.english = lang == "en";
    } else if (a == "--yes" || a == "--no") {
      const bool yes = a == "--yes";
      // The same answer twice is accepted; --yes --no is an error, and the later one stays in
      // overwrite.
      if (options.overwrite && *options.overwrite != yes)
        fail("--yes and --no exclude each other", "אין לתת גם --yes וגם --no");
      options.overwrite = yes;
    } else if (a == "--report") {
      if (i + 1 >= args.size()) {
        fail("--report needs a file name", "--report דורש שם קובץ");
        continue;
      }
      // Whatever follows is the file name, even a word that begins with a dash.
      options.reportPath = args[++i];
    } else if (a == "--quiet") {
      options.quiet = true;
    } else if (a == "--check") {
      options.check = true;
    } else if (a == "--") {
      // Everything after -- is a path, dashes or not: "-- -old out" gives the paths -old and out.
      // The cast is there because iterator offsets are signed.
      paths.insert(paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" or an empty argument does not come here; both count as paths.
      fail("unknown option " + a, "אפשרות לא מוכרת " + a);
    } else {
      paths.push_back(a);
    }
  }
  if (options.check && paths.size() == 1) {
    options.source = paths[0];
  } else if (options.check) {
    fail("--check takes SOURCE alone", "--check מקבל SOURCE בלבד");
  } else if (paths.size() == 2) {
    options.source = paths[0];
    options.targetFolder = paths[1];
  } else {
    // This is also reached by --help alone, which has no paths: help is set and an error is
    // returned, so help and version have to be looked at before the error.
    fail("give SOURCE and TARGET_FOLDER", "יש לתת SOURCE ו-TARGET_FOLDER");
  }
  return error;
}

namespace {

// kUsageHebrew tells the same, so a changed option, default or exit code has to be changed in both
// texts.
const char kUsage[] =
    "Usage: kolvexconv [--lang he|en] [--yes | --no] [--report FILE] [--quiet] SOURCE "
    "TARGET_FOLDER\n"
    "       kolvexconv --check [--lang he|en] [--report FILE] [--quiet] SOURCE\n"
    "       kolvexconv --dump SOURCE [OUT.json]\n"
    "       kolvexconv            (opens the conversion dialog)\n"
    "       kolvexconv --help | --version\n"
    "\n"
    "Converts a version-1 Kolvex database (an Access file, usually Kolvex.dat) into\n"
    "TARGET_FOLDER/Kolvex2.dat. An existing Kolvex2.dat is moved to Kolvex2.dat.bak (or\n"
    ".bak~, .bak~~, ...) after asking, once the new file is complete and checked; until then\n"
    "the target folder stays as it was. The source file is only read.\n"
    "\n"
    "  --lang he|en   language of the messages (default he)\n"
    "  --yes, --no    answer to the overwrite question (asked on a terminal otherwise,\n"
    "                 answered no without one)\n"
    "  --report FILE  write the outcome as JSON to FILE, or as a printable report\n"
    "                 when FILE ends in .pdf\n"
    "  --quiet        no summary and no progress\n"
    "  --check        a dry run: converts into a temporary file, tells what would be\n"
    "                 refused and how many rows each table would get, keeps no file\n"
    "  --dump         write every table of SOURCE as JSON, as the program reads it\n"
    "\n"
    "Exit codes: 0 converted; 1 converted, with errors to report; 2 nothing done (a path,\n"
    "another run in the folder, the overwrite question or the options); 3 the run failed (the target or the source\n"
    "could not be opened, or the source is damaged); 4 the old database lacks a table or\n"
    "column the conversion needs; 5 converted, but the report could not be written;\n"
    "129 (terminal closed), 130 (Ctrl-C) or 143 (SIGTERM) stopped, nothing converted.\n";

const char kUsageHebrew[] =
    "שימוש: kolvexconv [--lang he|en] [--yes | --no] [--report FILE] [--quiet] SOURCE "
    "TARGET_FOLDER\n"
    "       kolvexconv --check [--lang he|en] [--report FILE] [--quiet] SOURCE\n"
    "       kolvexconv --dump SOURCE [OUT.json]\n"
    "       kolvexconv            (פותח את חלון ההמרה)\n"
    "       kolvexconv --help | --version\n"
    "\n"
    "ממיר מסד נתונים של Kolvex בגרסה 1 (קובץ Access, בדרך כלל Kolvex.dat) לקובץ\n"
    "TARGET_FOLDER/Kolvex2.dat. קובץ Kolvex2.dat קיים מועבר, לאחר שאלה, לשם\n"
    "Kolvex2.dat.bak (או .bak~, .bak~~, ...) כשהקובץ החדש שלם ונבדק; עד אז תיקית היעד\n"
    "נשארת כפי שהייתה. קובץ המקור רק נקרא.\n"
    "\n"
    "  --lang he|en   שפת ההודעות (ברירת המחדל: he)\n"
    "  --yes, --no    התשובה לשאלה אם לדרוס (אחרת היא נשאלת במסוף, ובלי מסוף\n"
    "                 התשובה היא לא)\n"
    "  --report FILE  כתיבת התוצאה כ-JSON לקובץ FILE, או כדוח להדפסה כשהשם\n"
    "                 מסתיים ב-.pdf\n"
    "  --quiet        בלי סיכום ובלי התקדמות\n"
    "  --check        הרצת ניסיון: ממיר לקובץ זמני, מספר מה היה נדחה וכמה רשומות\n"
    "                 הייתה מקבלת כל טבלה, ואינו משאיר שום קובץ\n"
    "  --dump         כתיבת כל הטבלאות של SOURCE כ-JSON, כפי שהתוכנה קוראת אותן\n"
    "\n"
    "קודי יציאה: 0 הומר; 1 הומר, עם שגיאות לדיווח; 2 לא נעשה דבר (נתיב, המרה אחרת\n"
    "בתיקיה, שאלת הדריסה או האפשרויות); 3 ההמרה נכשלה (לא ניתן היה לפתוח את היעד\n"
    "או את המקור, או שהמקור פגום); 4 במסד הישן חסרים טבלה או עמודה שההמרה צריכה;\n"
    "5 הומר, אך לא ניתן היה לכתוב את הדוח; 129 (המסוף נסגר), 130 (Ctrl-C) או 143\n"
    "(SIGTERM) נעצר, דבר לא הומר.\n";

}  // namespace

// Both texts are static: the pointer stays valid for the whole run and is not to be freed.
const char* Usage(bool english) { return english ? kUsage : kUsageHebrew; }
