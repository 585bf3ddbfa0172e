/*
 * Settles the accounts of a run: for each source table, the rows and money read must equal what
 * was written, refused and left out. ComputeLedgers counts the written part back from the new file
 * with queries, and takes the rest from the read counts, the converters' tallies and the list of
 * refusals; Balanced compares the sides and DescribeLedgers puts them in words. DescribeRecord and
 * RefusalWhy work from a single refusal, finding its values by column name in the statement's
 * text. Money is summed in whole agorot, so the comparison is exact.
 */
#include "engine/Ledgers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <tuple>
#include <variant>

#include "converters/HallFormat.h"
#include "converters/SourceTables.h"
#include "engine/Messages.h"

namespace {

// A record of a table no source table describes.
constexpr Message kRecord{u"record", u"רשומה"};

// A refused record's label and reason.
constexpr Message kNumber{u"no. ", u"מס' "};
constexpr MessageFormat<CString, CString> kNumberConverted{u"no. %s (%s in the new file)",
                                                           u"מס' %s (בקובץ החדש %s)"};
constexpr MessageFormat<CString> kNoNumber{u"no number (%s in the new file)",
                                           u"ללא מספר (בקובץ החדש %s)"};
constexpr MessageFormat<CString> kNotANumber{u"not a number (%s)", u"לא מספר (%s)"};
// An amount with its currency, as each language writes it.
constexpr MessageFormat<CString> kMoney{u"NIS %s", u"%s \u20AA"};
constexpr MessageFormat<CString> kAmountNotANumber{u"the amount is not a number (%s)",
                                                   u"הסכום אינו מספר (%s)"};
constexpr MessageFormat<CString> kValueNotANumber{u"a value is not a number (%s)",
                                                  u"ערך שאינו מספר (%s)"};
constexpr MessageFormat<std::int32_t> kOtherCause{u"the new database could not store it (error %d)",
                                                  u"המסד החדש לא יכול היה לשמור אותה (שגיאה %d)"};

// The ledgers in words.
constexpr MessageFormat<CString, CString, CString, CString, CString> kAllAccountedWithOther{
    u"Every record is accounted for: %s read, %s written, %s refused (%s of them inside refused "
    u"records of another kind), %s left out by the conversion's rules.",
    u"כל רשומה נמצאה בחשבון: %s נקראו, %s נכתבו, %s נדחו (%s מהן בתוך רשומות שנדחו מסוג אחר), "
    u"%s הושארו בחוץ לפי כללי ההמרה."};
constexpr MessageFormat<CString> kAbout{u"about %s", u"כ-%s"};
constexpr MessageFormat<CString> kAmountsNotAddedUp{
    u"Not added up: %s (an amount that is not a number, or too large to count to the agora).",
    u"לא סוכמו: %s (סכום שאינו מספר, או גדול מכדי לספור אותו עד האגורה)."};
constexpr MessageFormat<CString, CString> kLeftOutUnknown{
    u"%s (the amounts of the %s left out are not read)",
    u"%s (הסכומים של %s שהושארו בחוץ אינם נקראים)"};

// The rules in words.
constexpr Message kMemberUnreadable{u"member rows that could not be read from the old database",
                                    u"רשומות חברים שלא ניתן היה לקרוא מהמסד הישן"};
constexpr Message kFeeNumberNotAboveZero{u"fees whose number is not above 0 are not converted",
                                         u"דמי חבר שמספרם אינו גדול מ-0 אינם מומרים"};
constexpr Message kBuiltInAliyahKind{u"aliyah kinds 1 to 8 are built into the new program",
                                     u"סוגי עליה 1 עד 8 מובנים בתוכנה החדשה"};
constexpr Message kWeekReplaced{u"weeks replaced by a later week of the same Shabbat",
                                u"שבועות שהוחלפו בשבוע מאוחר יותר של אותה שבת"};
constexpr Message kRegularEventReplaced{
    u"regular events replaced by a later one with the same number",
    u"אירועים קבועים שהוחלפו באירוע מאוחר יותר עם אותו מספר"};
// A record's part that names a member, or to whom it was made out.
constexpr Message kMemberPart{u"member ", u"חבר "};
constexpr Message kMadeOutTo{u"to ", u"לכבוד "};

using Value = std::variant<std::int32_t, double, CString>;

// The value a refused statement gave a column of its record (offset: the directives after its
// first, a date's month and day); none when it gave none.
const Value* ValueOf(const Refusal& refusal, const char16_t* column, std::size_t offset = 0) {
  // A TargetRecord leaves the columns it lacks null, so callers can ask for any of its fields
  // without checking first.
  if (column == nullptr) return nullptr;
  const std::optional<std::size_t> first = ValueOfColumn(refusal.statement, column);
  // For a receipt's date the first value stands at 5, so offset 1 reads the month at 6 and offset
  // 2 the day at 7. The bound matters when a refusal holds fewer values than its statement has
  // directives.
  if (!first || *first + offset >= refusal.values.size()) return nullptr;
  return &refusal.values[*first + offset];
}
std::optional<std::int32_t> IntOf(const Refusal& refusal, const char16_t* column,
                                  std::size_t offset = 0) {
  if (const Value* value = ValueOf(refusal, column, offset))
    if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
  return std::nullopt;
}
// Answers only for a value stored as a double: an integer given to the column yields none and is
// not converted. The same holds for IntOf and TextOf with their own types.
std::optional<double> RealOf(const Refusal& refusal, const char16_t* column) {
  if (const Value* value = ValueOf(refusal, column))
    if (const auto* number = std::get_if<double>(value)) return *number;
  return std::nullopt;
}
std::optional<CString> TextOf(const Refusal& refusal, const char16_t* column) {
  const Value* value = ValueOf(refusal, column);
  const auto* text = value != nullptr ? std::get_if<CString>(value) : nullptr;
  if (text == nullptr) return std::nullopt;
  // The statement carries texts with their apostrophes doubled.
  CString plain;
  UndoubleQuotes(*text, [&plain](std::u16string_view run) { plain += run; });
  return plain;
}

// The record of the table that a refused statement was, when it was one. The source row names
// its table as the file spells it.
const TargetRecord* RecordOf(const SourceTable& table, const Refusal& refusal) {
  // Compares addresses: FindSourceTable returns the one description of a table, so the letter case
  // of the file's spelling makes no difference here.
  if (!refusal.source || FindSourceTable(refusal.source->table) != &table) return nullptr;
  for (const TargetRecord& record : table.records)
    if (refusal.targetTable == record.table) return &record;
  return nullptr;
}

// The number a query answers, 0 for no row; none when it fails.
std::optional<long long> QueryNumber(SQLite::Database& file, const CString& sql) {
  const std::optional<std::vector<std::string>> rows = file.QueryColumn(sql);
  if (!rows) return std::nullopt;
  return rows->empty() ? 0 : std::atoll(rows->front().c_str());
}

// The rows of a table's records in the new file, and of those the rows no source row made.
std::optional<std::pair<long long, long long>> RowsWritten(SQLite::Database& file,
                                                           const SourceTable& table) {
  long long rows = 0;
  long long notFromSource = 0;
  for (const TargetRecord& record : table.records) {
    const CString all =
        u"SELECT count(*) FROM " + CString(record.table) +
        (record.rowsWhere != nullptr ? u" WHERE " + CString(record.rowsWhere) : u"");
    const std::optional<long long> counted = QueryNumber(file, all);
    if (!counted) return std::nullopt;
    rows += *counted;
    // The second condition narrows the first, so the rows no source row made are already in the
    // count above and are subtracted once at the end. Both are joined by a plain AND, so a
    // condition with an OR at its top level needs its own parentheses.
    if (record.notFromSource == nullptr) continue;
    const std::optional<long long> made = QueryNumber(
        file, all + (record.rowsWhere != nullptr ? u" AND " : u" WHERE ") + record.notFromSource);
    if (!made) return std::nullopt;
    notFromSource += *made;
  }
  return std::pair{rows - notFromSource, notFromSource};
}

// The cells drawn in the halls of the zones' records.
std::optional<long long> CellsWritten(SQLite::Database& file, const SourceTable& zones) {
  long long cells = 0;
  for (const TargetRecord& record : zones.records) {
    const auto halls = file.QueryBlobs(u"SELECT hall FROM " + CString(record.table));
    if (!halls) return std::nullopt;
    // A hall that yields no count adds 0 and does not fail the query, so its seats then appear as
    // rows not accounted for.
    for (const std::vector<unsigned char>& hall : *halls) cells += CountHallCells(hall).value_or(0);
  }
  return cells;
}

// The amounts of a table's records in agorot, into the ledger; false when a query fails. SQLite
// fails a sum of integers that overflows: then the sum is taken again in units of 10^9 agorot
// and what is below them, and a total beyond 64 bits is not counted.
bool AddAmountsWritten(SQLite::Database& file, const SourceTable& table, Ledger& ledger) {
  // One SELECT per record that has an amount, each rounding row by row: 12.34 becomes 1234. UNION
  // ALL keeps equal amounts apart, where a plain UNION would merge two receipts of the same sum
  // into one.
  CString agorot;
  for (const TargetRecord& record : table.records)
    if (record.amount != nullptr)
      agorot += (agorot.empty() ? u"" : u" UNION ALL ") +
                (u"SELECT CAST(round(" + CString(record.amount) +
                 u" * 100) AS INTEGER) AS agorot FROM " + CString(record.table));
  ledger.money = !agorot.empty();
  if (!ledger.money) return true;
  // SQLite's sum over no rows is NULL; coalesce makes an empty table count as 0.
  const auto sum = [&](const CString& of) {
    return QueryNumber(file, u"SELECT coalesce(sum(" + of + u"), 0) FROM (" + agorot + u")");
  };
  if (const std::optional<long long> total = sum(u"agorot")) {
    ledger.amountWritten = *total;
    return true;
  }
  // A row of 3,500,000,007 agorot adds 3 to the high sum and 500,000,007 to the low one. SQLite's
  // division truncates toward zero and the remainder keeps the sign, so high * 10^9 + low gives
  // the exact total for negative amounts too.
  const std::optional<long long> high = sum(u"agorot / 1000000000");
  const std::optional<long long> low = high ? sum(u"agorot % 1000000000") : std::nullopt;
  // low is also empty when high failed, so this one check covers both queries. A failure here
  // means the file could not be read, unlike the overflow below, which only marks the amounts as
  // not countable.
  if (!low) return false;
  long long total = 0;
  if (__builtin_mul_overflow(*high, 1000000000LL, &total) ||
      __builtin_add_overflow(total, *low, &total))
    ledger.amountsCountable = false;
  else
    ledger.amountWritten = total;
  return true;
}

// Groups of three digits, separated by commas.
CString Grouped(unsigned long long value) {
  CString digits;
  AppendDigits(digits, value, 1);
  CString out;
  // A comma goes before a digit when the digits left, itself included, are a multiple of three: in
  // 1234567 that is at i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The test on i keeps
  // 123 from starting with a comma.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
    out += digits[i];
  }
  return out;
}

// A record's number as it is written on it.
CString Plain(std::int32_t number) {
  CString text;
  AppendInteger(text, number, 1);
  return text;
}
// The same inside a sentence, its sign kept on its left in Hebrew too.
CString Figure(std::int32_t number, bool english) {
  return Isolate(Plain(number), Embedded::kLeftToRight, english);
}

}  // namespace

// Rows are checked for every table, amounts only where the table has money and all of it could be
// counted. An unknown left-out amount counts as 0, which keeps the sides equal because the rows
// left out never had their amount added to amountRead.
bool Ledger::Balanced() const {
  if (rowsRead != rowsWritten + rowsRefused + rowsLeftOut) return false;
  return !money || !amountsCountable ||
         amountRead == amountWritten + amountRefused + amountLeftOut.value_or(0);
}

CString FormatCount(long long count) {
  return (count < 0 ? u"-" : u"") + Grouped(static_cast<unsigned long long>(std::llabs(count)));
}

// The sign comes from the whole amount and not from the shekels: -5 agorot has 0 shekels and would
// otherwise lose its minus. For -1234505 the magnitude splits into 12,345 and a remainder of 5,
// written in two digits.
CString FormatAmount(long long agorot) {
  const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(agorot));
  CString cents;
  AppendDigits(cents, magnitude % 100, 2);
  return (agorot < 0 ? u"-" : u"") + Grouped(magnitude / 100) + u"." + cents;
}

CString FormatMoney(long long agorot, bool english) {
  return Format(kMoney.Get(english), FormatAmount(agorot));
}

CString FormatAnyAmount(double amount, bool english) {
  if (std::isnan(amount) || std::isinf(amount)) {
    // NaN is tested first because comparing it with 0 is false, which would name it -inf.
    const CString value = std::isnan(amount) ? u"nan" : amount > 0 ? u"inf" : u"-inf";
    return Format(kNotANumber.Get(english), value);
  }
  if (const std::optional<long long> agorot = ToAgorot(amount))
    return FormatMoney(*agorot, english);
  // Beyond what a double holds to the agora: whole shekels, and past those its first figures
  // and its power of ten.
  if (std::fabs(amount) < 1e18) {
    // Under 10^18 the rounded value fits in 64 bits, whose limit is about 9.2 * 10^18, so llround
    // has a defined result.
    const CString figures = FormatCount(std::llround(amount));
    return Format(kAbout.Get(english), Format(kMoney.Get(english), figures));
  }
  // Reached only from 10^18 up, where the plain figure might not fit in 64 bits: 1.5 * 10^20 is
  // written 1.500e+20.
  std::array<char, 32> figures{};
  std::snprintf(figures.data(), figures.size(), "%.3e", amount);
  return Format(kMoney.Get(english), FromUtf8(figures.data()));
}

CString FormatDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  CString date;
  AppendInteger(date, day, 2);
  date += u'/';
  AppendInteger(date, month, 2);
  date += u'/';
  AppendInteger(date, year, 4);
  return date;
}

CString RuleWords(LeftOutRule rule, bool english) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a rule is added. A value without a case gives the empty text.
  switch (rule) {
    case LeftOutRule::kMemberUnreadable: return kMemberUnreadable.Get(english);
    case LeftOutRule::kFeeNumberNotAboveZero: return kFeeNumberNotAboveZero.Get(english);
    case LeftOutRule::kBuiltInAliyahKind: return kBuiltInAliyahKind.Get(english);
    case LeftOutRule::kWeekReplaced: return kWeekReplaced.Get(english);
    case LeftOutRule::kRegularEventReplaced: return kRegularEventReplaced.Get(english);
  }
  return CString();
}

// Builds one ledger for each table that has a read count, in the order of kSourceTables; a table
// without one is skipped and not shown as zero. Gives none as soon as a query on the new file
// fails, so a caller never gets a partial list.
std::optional<std::vector<Ledger>> ComputeLedgers(
    SQLite::Database& file, const std::vector<CDatabase::TableCount>& rowsRead,
    const std::map<CString, TableTally>& tallies, const std::vector<Refusal>& refused,
    bool english) {
  std::vector<Ledger> ledgers;
  for (const SourceTable* table : kSourceTables) {
    const CDatabase::TableCount* read = nullptr;
    for (const CDatabase::TableCount& count : rowsRead)
      if (FindSourceTable(count.table) == table) read = &count;
    if (read == nullptr) continue;
    Ledger ledger;
    ledger.sourceTable = table->name;
    ledger.kind = table->kind.Get(english);
    ledger.rowsRead = read->rowsRead;
    for (const TargetRecord& record : table->records)
      if (record.notFromSourceWhy) ledger.notFromSourceWhy = record.notFromSourceWhy->Get(english);
    // Seats have no rows of their own in the new file: they are cells inside the hall blob of
    // their zone, so they are counted by opening the halls and not by a row count.
    if (table->cellsOf != nullptr) {
      const std::optional<long long> cells = CellsWritten(file, *table->cellsOf);
      if (!cells) return std::nullopt;
      ledger.rowsWritten = *cells;
    } else {
      const auto rows = RowsWritten(file, *table);
      if (!rows) return std::nullopt;
      std::tie(ledger.rowsWritten, ledger.rowsNotFromSource) = *rows;
    }
    if (!AddAmountsWritten(file, *table, ledger)) return std::nullopt;
    const auto tally = tallies.find(table->name);
    for (const Refusal& refusal : refused) {
      // A zone refused takes its cells with it.
      if (table->cellsOf != nullptr && RecordOf(*table->cellsOf, refusal) != nullptr &&
          tally != tallies.end()) {
        // RecordOf answered, so refusal.source is set. rowsFor was filled by the zone converter
        // under the zone's source row: if that zone held 120 cells, its refusal adds 120 refused
        // seats here, although the list of refusals shows a single zone.
        if (const auto cells = tally->second.rowsFor.find(refusal.source->row);
            cells != tally->second.rowsFor.end()) {
          ledger.rowsRefused += cells->second;
          ledger.rowsRefusedWithOther += cells->second;
        }
        continue;
      }
      // Refusals of other tables give null and are passed over, so the whole list can be walked
      // again for each table.
      const TargetRecord* record = RecordOf(*table, refusal);
      if (record == nullptr) continue;
      ++ledger.rowsRefused;
      if (const std::optional<double> amount = RealOf(refusal, record->amount)) {
        // A refused amount that cannot be expressed in agorot makes the whole table's money
        // uncountable; leaving it out of the sum would show up as a false difference.
        if (const std::optional<long long> agorot = ToAgorot(*amount))
          ledger.amountRefused += *agorot;
        else
          ledger.amountsCountable = false;
      }
    }
    if (tally != tallies.end()) {
      ledger.amountRead = tally->second.amountRead;
      // Combined with the earlier result and not assigned over it: the written total or a refused
      // amount may already have made the money uncountable.
      ledger.amountsCountable = ledger.amountsCountable && tally->second.amountsCountable;
      for (const auto& [rule, rows] : tally->second.leftOut) {
        ledger.leftOutRules.emplace_back(rule, rows);
        ledger.rowsLeftOut += rows;
      }
    }
    // The rules leave a row out before its amount is read.
    if (ledger.money && ledger.rowsLeftOut == 0) ledger.amountLeftOut = 0;
    ledgers.push_back(std::move(ledger));
  }
  return ledgers;
}

std::optional<CString> TableKind(const CString& sourceTable, bool english) {
  if (const SourceTable* table = FindSourceTable(sourceTable)) return table->kind.Get(english);
  return std::nullopt;
}

CString RefusalWhy(const Refusal& refusal, bool english) {
  // Found by target table alone, since the reason needs the kind of record and its columns but not
  // the source row. A table with no description is called just a record.
  const TargetRecord* record = FindTargetRecord(refusal.targetTable);
  const CString kind = (record != nullptr ? record->kind : kRecord).Get(english);
  switch (refusal.kind) {
    case RefusalKind::kRepeated:
      // Week records, for example, have no number column: IntOf then gets null and answers none,
      // and the message without a number is used.
      if (const std::optional<std::int32_t> number =
              IntOf(refusal, record != nullptr ? record->number : nullptr))
        return Format(kMsgAnotherHasNumber.Get(english), kind, Figure(*number, english));
      return Format(kMsgAnotherHasSame.Get(english), kind);
    case RefusalKind::kMissingValue: return kMsgMissingValue.Get(english);
    case RefusalKind::kWrongKind: return kMsgWrongKind.Get(english);
    case RefusalKind::kNotANumber: {
      const double* number = refusal.notANumberAt < refusal.values.size()
                                 ? std::get_if<double>(&refusal.values[refusal.notANumberAt])
                                 : nullptr;
      // When the position is out of range or does not hold a double, NaN stands in, so the message
      // still has a word to show.
      const double value = number != nullptr ? *number : std::numeric_limits<double>::quiet_NaN();
      const CString text = std::isnan(value) ? u"nan" : value > 0 ? u"inf" : u"-inf";
      // For the receipts INSERT the amount is value 2, so a position of 2 blames the amount and
      // another position blames just a value. A column the statement gives no value compares
      // unequal to every position.
      const bool amount = record != nullptr && record->amount != nullptr &&
                          ValueOfColumn(refusal.statement, record->amount) == refusal.notANumberAt;
      return Format((amount ? kAmountNotANumber : kValueNotANumber).Get(english), text);
    }
    case RefusalKind::kOther: break;
  }
  return Format(kOtherCause.Get(english), static_cast<std::int32_t>(refusal.code));
}

// Builds the label from whichever columns the record has, in a fixed order: number, name, member,
// date, amount, made out to. Gives none when the target table has no description, the source row
// is unknown, or the statement came without the values its columns need.
std::optional<RecordInfo> DescribeRecord(const Refusal& refusal, bool english) {
  const TargetRecord* shape = FindTargetRecord(refusal.targetTable);
  if (shape == nullptr || !refusal.source) return std::nullopt;
  // A statement given without values has none to name its record by: only a record that reads
  // none is named by its source row's key.
  const bool readsValues = shape->number != nullptr || shape->name != nullptr ||
                           shape->date != nullptr || shape->amount != nullptr;
  if (refusal.values.empty() && readsValues) return std::nullopt;
  RecordInfo record;
  record.kind = shape->kind.Get(english);
  std::vector<CString>& parts = record.parts;
  // The number as the old file holds it (its ID), where the user looks for it, and the
  // number it was given beside it when the conversion changed it.
  const std::optional<CString> key =
      refusal.source->key && !Trim(*refusal.source->key).empty()
          ? std::optional(Isolate(Trim(*refusal.source->key), Embedded::kLeftToRight, english))
          : std::nullopt;
  if (const std::optional<std::int32_t> number = IntOf(refusal, shape->number)) {
    const CString converted = Figure(*number, english);
    if (!key)
      parts.push_back(Format(kNoNumber.Get(english), converted));
    else if (Trim(*refusal.source->key) == Plain(*number))
      parts.push_back(kNumber.Get(english) + converted);
    else
      parts.push_back(Format(kNumberConverted.Get(english), *key, converted));
  }
  if (const std::optional<CString> name = TextOf(refusal, shape->name)) {
    // Joining and then trimming drops the extra space when either name is empty. The last name is
    // looked up only when the record gave a first one.
    CString names = *name;
    if (const std::optional<CString> last = TextOf(refusal, shape->lastName))
      names = Trim(names + u" " + *last);
    if (!names.empty()) parts.push_back(Isolate(names, Embedded::kOwnDirection, english));
  }
  if (const std::optional<std::int32_t> member = IntOf(refusal, shape->member))
    parts.push_back(kMemberPart.Get(english) + Figure(*member, english));
  const std::optional<std::int32_t> year = IntOf(refusal, shape->date);
  const std::optional<std::int32_t> month = IntOf(refusal, shape->date, 1);
  const std::optional<std::int32_t> day = IntOf(refusal, shape->date, 2);
  // All three parts are needed, as a statement may give the column a single text instead.
  // record.date keeps the year-first form, while the label shows the day first.
  if (year && month && day) {
    record.date = ToUtf8(YearMonthDay(*year, *month, *day));
    parts.push_back(Isolate(FormatDate(*year, *month, *day), Embedded::kLeftToRight, english));
  }
  if (const std::optional<double> amount = RealOf(refusal, shape->amount)) {
    // Stays empty when the amount does not convert to agorot, while the label below still shows it
    // in words or rounded figures.
    record.amount = ToAgorot(*amount);
    // A figure reads left to right; the words for what is not a number are the sentence's.
    const CString text = FormatAnyAmount(*amount, english);
    parts.push_back(std::isfinite(*amount) ? Isolate(text, Embedded::kLeftToRight, english) : text);
  }
  if (const std::optional<CString> to = TextOf(refusal, shape->madeOutTo); to && !to->empty())
    parts.push_back(kMadeOutTo.Get(english) + Isolate(*to, Embedded::kOwnDirection, english));
  // This is how a seat zone gets its label: its description names no columns, so only the key of
  // its source row can identify it.
  if (parts.empty() && key) parts.push_back(kNumber.Get(english) + *key);
  for (const CString& part : parts) record.label += (record.label.empty() ? u"" : u", ") + part;
  record.why = RefusalWhy(refusal, english);
  return record;
}

// Walks the ledgers once, adding up the rows and sorting each table's money into one of three
// lists: balanced, not countable, or differing. Row differences go into the same list as differing
// amounts, so a table can appear there twice.
CString DescribeLedgers(const std::vector<Ledger>& ledgers, bool english) {
  long long read = 0, written = 0, refused = 0, refusedWithOther = 0, leftOut = 0;
  CString amounts, uncountable, differ;
  const auto add = [](CString& list, const CString& item, const char16_t* separator) {
    list += (list.empty() ? u"" : separator) + item;
  };
  for (const Ledger& ledger : ledgers) {
    read += ledger.rowsRead;
    written += ledger.rowsWritten;
    refused += ledger.rowsRefused;
    refusedWithOther += ledger.rowsRefusedWithOther;
    leftOut += ledger.rowsLeftOut;
    // Positive when rows read are missing from the account, negative when it holds more than were
    // read: 100 read, 95 written, 2 refused and 1 left out gives 2.
    const long long rowsOff =
        ledger.rowsRead - ledger.rowsWritten - ledger.rowsRefused - ledger.rowsLeftOut;
    if (rowsOff != 0)
      add(differ,
          Format(kMsgLedgerRows.Get(english), ledger.kind, FormatCount(ledger.rowsRead),
                 FormatCount(ledger.rowsWritten), FormatCount(ledger.rowsRefused),
                 FormatCount(ledger.rowsLeftOut), FormatCount(rowsOff)),
          u"; ");
    if (!ledger.money) continue;
    if (!ledger.amountsCountable) {
      add(uncountable, ledger.kind, u", ");
      // With an amount missing from the sums, the difference below would mean nothing.
      continue;
    }
    const long long amountOff = ledger.amountRead - ledger.amountWritten - ledger.amountRefused -
                                ledger.amountLeftOut.value_or(0);
    if (amountOff != 0) {
      add(differ,
          Format(kMsgLedgerAmounts.Get(english), ledger.kind, FormatAmount(ledger.amountRead),
                 FormatAmount(ledger.amountWritten), FormatAmount(ledger.amountRefused),
                 FormatAmount(amountOff)),
          u"; ");
      // A table whose amounts differ must not also be listed among those that balance.
      continue;
    }
    CString amount = ledger.kind + u" " + FormatAmount(ledger.amountWritten);
    if (ledger.amountRefused != 0)
      amount =
          Format(kMsgAmountWithRefused.Get(english), amount, FormatAmount(ledger.amountRefused));
    // Left-out rows whose amounts are unknown cannot be part of the figure, so the text says how
    // many there were.
    if (!ledger.amountLeftOut)
      amount = Format(kLeftOutUnknown.Get(english), amount, FormatCount(ledger.rowsLeftOut));
    add(amounts, amount, u"; ");
  }
  // A single difference replaces the whole report: the totals and balanced amounts are given only
  // when every table's rows and countable amounts agree.
  if (!differ.empty()) return Format(kMsgLedgersDiffer.Get(english), differ);
  // The refused rows inside refused records of another table are not in the list of
  // refusals: they are told apart, so that the counts agree with it.
  CString text =
      refusedWithOther == 0
          ? Format(kMsgAllAccounted.Get(english), FormatCount(read), FormatCount(written),
                   FormatCount(refused), FormatCount(leftOut))
          : Format(kAllAccountedWithOther.Get(english), FormatCount(read), FormatCount(written),
                   FormatCount(refused), FormatCount(refusedWithOther), FormatCount(leftOut));
  if (!amounts.empty()) text += u" " + Format(kMsgAmountsBalance.Get(english), amounts);
  if (!uncountable.empty()) text += u" " + Format(kAmountsNotAddedUp.Get(english), uncountable);
  return text;
}
