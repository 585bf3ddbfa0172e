/*
 * Reads the command line into Options, words the mistakes in it, and holds the help text and the
 * choice of language from the locale. ParseOptions walks the arguments once: long and short
 * options are looked up in one table and end in Apply, and everything else is gathered as a path
 * for TakePaths. The Parsing struct carries the options and the first error through these steps.
 * An error does not stop the walk, so options after it still take effect, and errors are kept in
 * both languages until the caller knows which to show.
 */
#include "cli/Options.h"

#include <algorithm>
#include <string_view>

#include "engine/Messages.h"

namespace {

// One option the program knows; the name includes its two dashes.
struct OptionWord {
  std::string_view name;
  char shortName;  // 0: none
  bool takesValue;
};

// Lookup, suggestions and the check for a value all read this table, but what an option does
// stands in Apply, so a new entry needs a branch there as well. Options with a short letter take
// no value, which ApplyShort relies on.
constexpr OptionWord kOptionWords[] = {
    {"--check", 0, false}, {"--dump", 0, false},    {"--help", 'h', false},
    {"--lang", 0, true},   {"--no", 0, false},      {"--quiet", 'q', false},
    {"--report", 0, true}, {"--version", 0, false}, {"--yes", 'y', false},
};

constexpr MessageFormat<CString> kMsgUnknownOption{u"unknown option %s", u"אפשרות לא מוכרת %s"};
constexpr MessageFormat<CString, CString> kMsgUnknownOptionNear{
    u"unknown option %s (did you mean %s?)", u"אפשרות לא מוכרת %s (האם הכוונה היא %s?)"};
constexpr MessageFormat<CString> kMsgNeedsValue{u"%s needs a value", u"%s דורש ערך"};
constexpr MessageFormat<CString> kMsgTakesNoValue{u"%s takes no value", u"%s אינו מקבל ערך"};
constexpr Message kMsgLangNeeded{u"--lang needs he or en", u"--lang דורש he או en"};
constexpr MessageFormat<CString> kMsgLangValue{u"--lang takes he or en, not %s",
                                               u"--lang מקבל he או en, לא %s"};
constexpr Message kMsgYesAndNo{u"--yes and --no exclude each other", u"אין לתת גם --yes וגם --no"};
constexpr Message kMsgReportNeedsName{u"--report needs a file name", u"--report דורש שם קובץ"};
constexpr Message kMsgDumpFirst{u"--dump comes first: kolvexconv --dump SOURCE [OUT.json]",
                                u"--dump בא ראשון: kolvexconv --dump SOURCE [OUT.json]"};
constexpr Message kMsgCheckSourceAlone{u"--check takes SOURCE alone", u"--check מקבל SOURCE בלבד"};
constexpr Message kMsgGivePaths{u"give SOURCE and TARGET_FOLDER", u"יש לתת SOURCE ו-TARGET_FOLDER"};

// Both languages are filled in at once, because a --lang later on the line may still change which
// one is shown.
OptionError Both(const Message& message) { return {message.english, message.hebrew}; }
template <typename... Args>
OptionError Both(const MessageFormat<Args...>& message, const Args&... args) {
  return {Format(message.english, args...), Format(message.hebrew, args...)};
}

// The edit distance of a and b, a swap of two neighbours counted as one edit.
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i letters of a and the first j letters of b, so the
  // last cell is the answer.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty text, the distance is the number of letters to delete or to insert.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of a deletion, an insertion, and a replacement that costs nothing when the
      // letters are equal.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two letters in swapped order cost one edit on top of the texts before them: "chekc" is 1
      // away from "check", where replacements alone would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The option the user most likely meant by an unknown word: one it begins, or one a few
// edits away.
std::optional<std::string_view> Nearest(std::string_view word) {
  // A value is no part of the name: "--reprot=a.json" is compared as "reprot". Without an equals
  // sign find gives npos, and the whole word stays.
  word = word.substr(0, word.find('='));
  // For a word of dashes alone find_first_not_of gives npos; the minimum then removes the whole
  // word instead of running past its end.
  word.remove_prefix(std::min(word.find_first_not_of('-'), word.size()));
  if (word.empty()) return std::nullopt;
  std::optional<std::string_view> nearest;
  // Starts one above the greatest distance allowed, which is a third of the word's length and at
  // least 1. "quite" has 5 letters, so best is 2 and one edit passes; "versoin" has 7, so best is
  // 3 and two edits pass.
  std::size_t best = std::max<std::size_t>(1, word.size() / 3) + 1;
  for (const OptionWord& option : kOptionWords) {
    const std::string_view name = option.name.substr(2);
    // A beginning of two letters or more counts as a full match: "rep" finds --report, though it
    // is 3 edits away. A single letter is too little to go by and is measured like any other word.
    const std::size_t distance =
        word.size() >= 2 && name.starts_with(word) ? 0 : Distance(word, name);
    // Only a smaller distance replaces the last find, so of two equally near options the earlier
    // in the table is suggested.
    if (distance < best) {
      best = distance;
      nearest = option.name;
    }
  }
  return nearest;
}

OptionError Unknown(const std::string& word) {
  // The message shows the word as typed, dashes and value included.
  const CString text = FromUtf8(word);
  if (const std::optional<std::string_view> near = Nearest(word))
    return Both(kMsgUnknownOptionNear, text, FromUtf8(*near));
  return Both(kMsgUnknownOption, text);
}

// Only the exact name matches, dashes included; a shortened one such as "--rep" is unknown and
// merely leads to a suggestion. The pointer leads into the constant table and stays valid.
const OptionWord* Find(std::string_view name) {
  for (const OptionWord& option : kOptionWords)
    if (option.name == name) return &option;
  return nullptr;
}
const OptionWord* FindShort(char letter) {
  for (const OptionWord& option : kOptionWords)
    if (option.shortName == letter) return &option;
  return nullptr;
}

// The options read so far, and the first error among them.
struct Parsing {
  // A reference to the caller's options, so what was read before or after an error is still there
  // when ParseOptions returns. The caller can thus answer --help even when another argument was
  // wrong.
  Options& options;
  std::optional<OptionError> error;
  void Fail(OptionError e) {
    // Later mistakes are dropped: the user is told the first one on the line.
    if (!error) error = std::move(e);
  }
};

// One option with its value, if it takes one.
void Apply(Parsing& parsing, const OptionWord& option, const std::optional<std::string>& value) {
  // The value is present for options that take one, since ApplyLong ends with an error otherwise;
  // --lang and --report read it without a further test.
  Options& options = parsing.options;
  const std::string_view name = option.name;
  if (name == "--help") {
    options.help = true;
  } else if (name == "--version") {
    options.version = true;
  } else if (name == "--lang") {
    if (*value != "he" && *value != "en")
      return parsing.Fail(Both(kMsgLangValue, FromUtf8(*value)));
    // The last --lang wins, and it also sets the language in which an error from any place on the
    // line is told.
    options.english = *value == "en";
  } else if (name == "--yes" || name == "--no") {
    const bool yes = name == "--yes";
    // Giving the same answer twice is allowed; only a --yes and a --no together are an error.
    if (options.overwrite && *options.overwrite != yes) parsing.Fail(Both(kMsgYesAndNo));
    options.overwrite = yes;
  } else if (name == "--report") {
    // This catches "--report=" as well as an empty argument after --report.
    if (value->empty()) return parsing.Fail(Both(kMsgReportNeedsName));
    options.reportPath = *value;
  } else if (name == "--quiet") {
    options.quiet = true;
  } else if (name == "--check") {
    options.check = true;
  } else {
    // --dump is the one word in the table without a branch above. It gets here when it is not the
    // first argument, as RunCommandLine handles that case itself.
    parsing.Fail(Both(kMsgDumpFirst));
  }
}

// The long option args[i], as --name or --name=value; a value it needs and lacks is the next
// argument, and i moves past it.
void ApplyLong(Parsing& parsing, const std::vector<std::string>& args, std::size_t& i) {
  const std::string& word = args[i];
  const std::size_t equals = word.find('=');
  // The name is what stands before the first equals sign; with none, equals is npos and substr
  // takes the whole word.
  const OptionWord* option = Find(std::string_view(word).substr(0, equals));
  if (option == nullptr) return parsing.Fail(Unknown(word));
  std::optional<std::string> value;
  // Only the first equals sign divides, so "--report=a=b.json" gives the value "a=b.json".
  if (equals != std::string::npos) value = word.substr(equals + 1);
  // Even an empty value is refused here, so "--quiet=" is an error.
  if (!option->takesValue && value)
    return parsing.Fail(Both(kMsgTakesNoValue, FromUtf8(option->name)));
  if (option->takesValue && !value) {
    if (i + 1 >= args.size()) {
      // --lang and --report have messages of their own that say what kind of value is wanted; the
      // general one serves other options.
      return parsing.Fail(option->name == "--lang" ? Both(kMsgLangNeeded)
                          : option->name == "--report"
                              ? Both(kMsgReportNeedsName)
                              : Both(kMsgNeedsValue, FromUtf8(option->name)));
    }
    // The next argument is taken whatever it looks like, so "--report -q" names a file "-q".
    // Moving i here keeps the loop in ParseOptions from reading the value again as an option or a
    // path.
    value = args[++i];
  }
  Apply(parsing, *option, value);
}

// Short options, alone or together (-yq).
void ApplyShort(Parsing& parsing, const std::string& word) {
  std::vector<const OptionWord*> found;
  for (const char letter : std::string_view(word).substr(1)) found.push_back(FindShort(letter));
  // All letters are looked up before one is applied, so a group with an unknown letter changes
  // nothing: "-yx" is an error and does not answer yes.
  if (std::find(found.begin(), found.end(), nullptr) != found.end())
    return parsing.Fail(Unknown(word));
  for (const OptionWord* option : found) Apply(parsing, *option, std::nullopt);
}

// SOURCE alone for a check, else SOURCE and TARGET_FOLDER.
void TakePaths(Parsing& parsing, const std::vector<std::string>& paths) {
  // The paths are stored only when their number fits; otherwise source and targetFolder stay as
  // the caller set them.
  Options& options = parsing.options;
  // A check leaves targetFolder untouched, as it has no target to name.
  if (options.check && paths.size() == 1) {
    options.source = paths[0];
  } else if (options.check) {
    parsing.Fail(Both(kMsgCheckSourceAlone));
  } else if (paths.size() == 2) {
    options.source = paths[0];
    options.targetFolder = paths[1];
  } else {
    parsing.Fail(Both(kMsgGivePaths));
  }
}

}  // namespace

// Fields that no option sets keep the caller's values, which is how the locale's language holds
// when --lang is absent. The options are filled in even when an error is returned.
std::optional<OptionError> ParseOptions(const std::vector<std::string>& args, Options& options) {
  Parsing parsing{options, std::nullopt};
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // Everything after "--" is a path, even with a leading dash, so a file named "-old.mdb" can
      // be given. The + 1 steps over the "--" itself.
      paths.insert(paths.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // An argument that is just "-" passes neither dash test and is taken as a path.
    if (a.starts_with("--"))
      ApplyLong(parsing, args, i);
    else if (a.size() > 1 && a[0] == '-')
      ApplyShort(parsing, a);
    else
      paths.push_back(a);
  }
  // The paths are judged after the loop, because --check may come after them: "old.mdb --check" is
  // valid. A wrong number of paths is told only if no option failed earlier.
  TakePaths(parsing, paths);
  return parsing.error;
}

namespace {

// The Hebrew text: each line that holds Hebrew holds nothing in Latin letters, and the options,
// paths and commands stand on lines of their own: a terminal that lays out right-to-left text and
// one that does not both keep each Hebrew sentence whole.
constexpr Message kMsgUsage{
    u"Usage: kolvexconv [--lang=he|en] [-y | --no] [--report=FILE] [-q] SOURCE TARGET_FOLDER\n"
    u"       kolvexconv --check [--lang=he|en] [--report=FILE] [-q] SOURCE\n"
    u"       kolvexconv --dump SOURCE [OUT.json]\n"
    u"       kolvexconv            (opens the conversion dialog)\n"
    u"       kolvexconv -h | --help | --version\n"
    u"\n"
    u"Converts a version-1 Kolvex database (an Access file, usually Kolvex.dat) into\n"
    u"TARGET_FOLDER/Kolvex2.dat. An existing Kolvex2.dat is moved to Kolvex2.dat.bak (or\n"
    u".bak~, .bak~~, ...) after asking, once the new file is complete and checked; until then\n"
    u"the target folder stays as it was. The source file is only read.\n"
    u"\n"
    u"Options (a value as --report=FILE or --report FILE):\n"
    u"  --lang=he|en   the language of the messages; without it, the locale's (LANGUAGE,\n"
    u"                 LC_ALL, LC_MESSAGES, LANG): Hebrew for he, English for any other\n"
    u"                 language, Hebrew when none is set or the locale is C or POSIX\n"
    u"  -y, --yes      answer yes to the overwrite question\n"
    u"  --no           answer no to it (asked on a terminal otherwise, answered no without one)\n"
    u"  --report=FILE  write the outcome as JSON to FILE, or as a printable report\n"
    u"                 when FILE ends in .pdf\n"
    u"  -q, --quiet    no summary and no progress\n"
    u"  --check        a dry run: converts into a temporary file, tells what would be\n"
    u"                 refused and how many records of each kind the new file would get,\n"
    u"                 keeps no file\n"
    u"  --dump         write every table of SOURCE as JSON, as the program reads it\n"
    u"  -h, --help     show this help\n"
    u"  --version      show the version\n"
    u"\n"
    u"Exit codes:\n"
    u"  0    converted\n"
    u"  1    converted, with errors to report\n"
    u"  2    nothing done: a path, another run in the folder, the overwrite question or the\n"
    u"       options\n"
    u"  3    the run failed: the target or the source could not be opened, or the source is\n"
    u"       damaged\n"
    u"  4    the old database lacks a table or column the conversion needs\n"
    u"  5    converted, but the report could not be written\n"
    u"  129  stopped, nothing converted: the terminal closed\n"
    u"  130  stopped, nothing converted: Ctrl-C\n"
    u"  143  stopped, nothing converted: SIGTERM\n",
    u"שימוש:\n"
    u"  kolvexconv [--lang=he|en] [-y | --no] [--report=FILE] [-q] SOURCE TARGET_FOLDER\n"
    u"  kolvexconv --check [--lang=he|en] [--report=FILE] [-q] SOURCE\n"
    u"  kolvexconv --dump SOURCE [OUT.json]\n"
    u"  kolvexconv\n"
    u"  kolvexconv -h | --help | --version\n"
    u"\n"
    u"ממיר מסד נתונים של קולווקס בגרסה 1 (קובץ אקסס) לקובץ חדש בתיקית היעד:\n"
    u"  TARGET_FOLDER/Kolvex2.dat\n"
    u"קובץ קודם באותו שם מועבר, לאחר שאלה, לשם גיבוי, כשהקובץ החדש שלם ונבדק:\n"
    u"  Kolvex2.dat.bak, Kolvex2.dat.bak~, ...\n"
    u"עד אז תיקית היעד נשארת כפי שהייתה. קובץ המקור רק נקרא.\n"
    u"בלי ארגומנטים נפתח חלון ההמרה.\n"
    u"\n"
    u"אפשרויות (ערך ניתן גם אחרי סימן שוויון):\n"
    u"  --lang=he|en\n"
    u"      שפת ההודעות. בלעדיה, שפת המקום של המשתמש: עברית לעברית, אנגלית לכל שפה אחרת,\n"
    u"      ועברית כשלא נקבעה שפה\n"
    u"  -y, --yes\n"
    u"      התשובה כן לשאלה אם לדרוס\n"
    u"  --no\n"
    u"      התשובה לא לשאלה זו. בלי שתיהן השאלה נשאלת במסוף, ובלי מסוף התשובה היא לא\n"
    u"  --report=FILE\n"
    u"      כתיבת התוצאה כקובץ ג'ייסון, או כדוח להדפסה כששם הקובץ מסתיים בסיומת:\n"
    u"      .pdf\n"
    u"  -q, --quiet\n"
    u"      בלי סיכום ובלי התקדמות\n"
    u"  --check\n"
    u"      הרצת ניסיון: ממיר לקובץ זמני, מספר מה היה נדחה וכמה רשומות מכל סוג היה מקבל\n"
    u"      הקובץ החדש, ואינו משאיר שום קובץ\n"
    u"  --dump\n"
    u"      כתיבת כל הטבלאות של קובץ המקור כקובץ ג'ייסון, כפי שהתוכנה קוראת אותן\n"
    u"  -h, --help\n"
    u"      הצגת העזרה הזו\n"
    u"  --version\n"
    u"      הצגת הגרסה\n"
    u"\n"
    u"קודי יציאה:\n"
    u"  0    הומר\n"
    u"  1    הומר, עם שגיאות לדיווח\n"
    u"  2    לא נעשה דבר: נתיב, המרה אחרת בתיקיה, שאלת הדריסה או האפשרויות\n"
    u"  3    ההמרה נכשלה: לא ניתן היה לפתוח את היעד או את המקור, או שהמקור פגום\n"
    u"  4    במסד הישן חסרים טבלה או עמודה שההמרה צריכה\n"
    u"  5    הומר, אך לא ניתן היה לכתוב את הדוח\n"
    u"  129  נעצר ודבר לא הומר: המסוף נסגר\n"
    u"  130  נעצר ודבר לא הומר: המשתמש עצר את ההמרה מהמקלדת\n"
    u"  143  נעצר ודבר לא הומר: המערכת ביקשה לסיים את התוכנה\n"};

// The language a locale name (he_IL.UTF-8, en, C) or a LANGUAGE entry gives: its letters before
// the territory, the encoding and the modifier.
std::string_view LanguageOf(std::string_view name) {
  // "he_IL.UTF-8" gives "he" and "en@euro" gives "en"; a name without any of these marks is
  // returned whole.
  return name.substr(0, name.find_first_of("_.@"));
}

}  // namespace

std::string Usage(bool english) { return ToUtf8(kMsgUsage.Get(english)); }

bool LocaleIsEnglish(const LocaleVariables& locale) {
  // The first variable that is not empty decides, so LC_ALL set to C hides a LANG of en_US.
  std::string_view name = !locale.lcAll.empty()        ? locale.lcAll
                          : !locale.lcMessages.empty() ? locale.lcMessages
                                                       : locale.lang;
  const std::string_view language = LanguageOf(name);
  // This is decided before LANGUAGE is looked at: with no locale, or with C or POSIX, the answer
  // is Hebrew even when LANGUAGE says en. "C.UTF-8" counts as C, its encoding having been cut off.
  if (language.empty() || language == "C" || language == "POSIX") return false;
  // LANGUAGE's first entry; an empty one is skipped, as gettext skips it.
  std::string_view preferred = locale.language;
  while (preferred.starts_with(':')) preferred.remove_prefix(1);
  // The first entry replaces the locale's name: ":en:he" gives "en". With LANGUAGE empty, the name
  // chosen above stays.
  if (!preferred.empty()) name = preferred.substr(0, preferred.find(':'));
  // "iw" is Hebrew's former code, still found in old settings.
  return LanguageOf(name) != "he" && LanguageOf(name) != "iw";
}
