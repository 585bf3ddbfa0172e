#include "engine/Ledgers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

#include "converters/HallFormat.h"
#include "engine/Messages.h"

namespace {

// The user's words for the records of each kind.
constexpr Message kMember{u"member", u"חבר"};
constexpr Message kFee{u"fee", u"דמי חבר"};
constexpr Message kReceipt{u"receipt", u"קבלה"};
constexpr Message kDonation{u"donation", u"תרומה"};
constexpr Message kPledge{u"pledge", u"התחייבות"};
constexpr Message kDonationsAndPledges{u"donations and pledges", u"תרומות והתחייבויות"};
constexpr Message kExpense{u"expense", u"הוצאה"};
constexpr Message kAliyahKind{u"aliyah kind", u"סוג עליה"};
constexpr Message kAliyah{u"aliyah", u"עליה"};
constexpr Message kLetter{u"letter", u"מכתב"};
constexpr Message kSeatZone{u"seat zone", u"אזור מושבים"};
constexpr Message kWeeklySchedule{u"weekly schedule", u"לוח שבועי"};
constexpr Message kRegularEvent{u"regular event", u"אירוע קבוע"};
// The same, for a table of them.
constexpr Message kMembers{u"members", u"חברים"};
constexpr Message kFees{u"member fees", u"דמי חבר"};
constexpr Message kReceipts{u"receipts", u"קבלות"};
constexpr Message kExpenses{u"expenses", u"הוצאות"};
constexpr Message kAliyahKinds{u"aliyah kinds", u"סוגי עליות"};
constexpr Message kAliyot{u"aliyot", u"עליות"};
constexpr Message kLetters{u"letters", u"מכתבים"};
constexpr Message kSeatZones{u"seat zones", u"אזורי מושבים"};
constexpr Message kRegularEvents{u"regular events", u"אירועים קבועים"};
constexpr Message kSeats{u"seats", u"מושבים"};
constexpr Message kRecord{u"record", u"רשומה"};

constexpr Message kMemberZero{
    u"the member number 0, which the new program needs for what belongs to no member",
    u"חבר מספר 0, שהתוכנה החדשה צריכה עבור מה שאינו שייך לאף חבר"};

// A refused record's label and reason.
constexpr Message kNumber{u"no. ", u"מס' "};
constexpr MessageFormat<CString, CString> kNumberConverted{u"no. %s (%s in the new file)",
                                                           u"מס' %s (בקובץ החדש %s)"};
constexpr MessageFormat<CString> kNoNumber{u"no number (%s in the new file)",
                                           u"ללא מספר (בקובץ החדש %s)"};
constexpr MessageFormat<CString> kNotANumber{u"not a number (%s)", u"לא מספר (%s)"};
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

// What a source table's rows become in the new file. The rows and amounts are queried, never
// counted as the statements go.
struct TableMapping {
  const char16_t* sourceTable;
  const Message* kind;
  std::vector<const char16_t*> targets;  // the tables its rows are inserted into
  const char16_t* rowsSql;
  const char16_t* amountSql;  // in agorot; null for a table without amounts
  long long notFromSource;    // rows of those tables that no source row made
  const Message* notFromSourceWhy;
  // The seat cells: written as the items of each zone's hall, refused with their zone.
  bool hallCells = false;
};

const std::vector<TableMapping>& Mappings() {
  static const std::vector<TableMapping> mappings = {
      {u"TBmitpall",
       &kMembers,
       {u"members"},
       u"SELECT count(*) FROM members",
       nullptr,
       1,
       &kMemberZero},
      {u"TBtarifdemihaver",
       &kFees,
       {u"member_fees"},
       u"SELECT count(*) FROM member_fees",
       u"SELECT coalesce(sum(CAST(round(amount * 100) AS INTEGER)), 0) FROM member_fees",
       0,
       nullptr},
      {u"TBkabalot",
       &kReceipts,
       {u"receipts"},
       u"SELECT count(*) FROM receipts",
       u"SELECT coalesce(sum(CAST(round(amount * 100) AS INTEGER)), 0) FROM receipts",
       0,
       nullptr},
      {u"TBteromot",
       &kDonationsAndPledges,
       {u"credits", u"debts"},
       u"SELECT (SELECT count(*) FROM credits) + (SELECT count(*) FROM debts)",
       u"SELECT (SELECT coalesce(sum(CAST(round(amount * 100) AS INTEGER)), 0) FROM credits) + "
       u"(SELECT coalesce(sum(CAST(round(amount * 100) AS INTEGER)), 0) FROM debts)",
       0,
       nullptr},
      {u"TBhothahot",
       &kExpenses,
       {u"expenses"},
       u"SELECT count(*) FROM expenses",
       u"SELECT coalesce(sum(CAST(round(amount * 100) AS INTEGER)), 0) FROM expenses",
       0,
       nullptr},
      {u"TBtypealiot",
       &kAliyahKinds,
       {u"aliot_types"},
       u"SELECT count(*) FROM aliot_types",
       nullptr,
       0,
       nullptr},
      {u"TBaliot", &kAliyot, {u"aliot"}, u"SELECT count(*) FROM aliot", nullptr, 0, nullptr},
      {u"TBdoc", &kLetters, {u"letters"}, u"SELECT count(*) FROM letters", nullptr, 0, nullptr},
      {u"TBezormap",
       &kSeatZones,
       {u"seats_mapping"},
       u"SELECT count(*) FROM seats_mapping",
       nullptr,
       0,
       nullptr},
      {u"TBmap", &kSeats, {u"seats_mapping"}, nullptr, nullptr, 0, nullptr, true},
      {u"TBeroeihashboa",
       &kWeeklySchedule,
       {u"week_events"},
       u"SELECT count(*) FROM week_events",
       nullptr,
       0,
       nullptr},
      // Each regular event is two settings: its name and its time.
      {u"TBeroeimkvoeim",
       &kRegularEvents,
       {u"settings"},
       u"SELECT count(*) FROM settings WHERE name LIKE 'regular\\_event\\_%' ESCAPE '\\' AND "
       u"name NOT LIKE 'regular\\_event\\_t%' ESCAPE '\\'",
       nullptr,
       0,
       nullptr},
  };
  return mappings;
}

// Where the values of a refused statement stand, by the table it was going to (-1: none).
struct RecordShape {
  const char16_t* targetTable;
  const Message* kind;
  int number = -1;
  int member = -1;
  int amount = -1;
  int date = -1;  // the year; the month and the day follow it
  int name = -1;  // a first name, a subject, a description, a name
  int lastName = -1;
  int madeOutTo = -1;
};

constexpr RecordShape kShapes[] = {
    {u"members", &kMember, 0, -1, -1, -1, 1, 2, -1},
    {u"member_fees", &kFee, 0, -1, 2, -1, 1, -1, -1},
    {u"receipts", &kReceipt, 0, 1, 2, 5, -1, -1, 9},
    {u"credits", &kDonation, 0, 1, 2, 5, -1, -1, -1},
    {u"debts", &kPledge, 0, 1, 2, 4, -1, -1, -1},
    {u"expenses", &kExpense, 0, -1, 1, 3, 2, -1, -1},
    {u"aliot_types", &kAliyahKind, 0, -1, -1, -1, 1, -1, -1},
    {u"aliot", &kAliyah, 0, 1, -1, 3, -1, -1, -1},
    {u"letters", &kLetter, -1, -1, -1, -1, 0, -1, -1},
    {u"seats_mapping", &kSeatZone, -1, -1, -1, -1, -1, -1, -1},
    {u"week_events", &kWeeklySchedule, -1, -1, -1, 0, -1, -1, -1},
    {u"settings", &kRegularEvent, -1, -1, -1, -1, 1, -1, -1},
};

const RecordShape* ShapeOf(const CString& targetTable) {
  for (const RecordShape& shape : kShapes)
    if (targetTable == shape.targetTable) return &shape;
  return nullptr;
}

using Values = std::vector<std::variant<std::int32_t, double, CString>>;

std::optional<std::int32_t> IntAt(const Values& values, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return std::nullopt;
  if (const auto* number = std::get_if<std::int32_t>(&values[static_cast<std::size_t>(index)]))
    return *number;
  return std::nullopt;
}
std::optional<double> RealAt(const Values& values, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return std::nullopt;
  if (const auto* number = std::get_if<double>(&values[static_cast<std::size_t>(index)]))
    return *number;
  return std::nullopt;
}
std::optional<CString> TextAt(const Values& values, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= values.size()) return std::nullopt;
  if (const auto* text = std::get_if<CString>(&values[static_cast<std::size_t>(index)])) {
    // The statement carries texts with their apostrophes doubled.
    CString plain;
    UndoubleQuotes(*text, [&plain](std::u16string_view run) { plain += run; });
    return plain;
  }
  return std::nullopt;
}

// A query that fails counts nothing, as one that answers no row (the halls' cells too).
long long QueryNumber(SQLite::Database& file, const char16_t* sql) {
  const std::optional<std::vector<std::string>> rows = file.QueryColumn(sql);
  return rows && !rows->empty() ? std::atoll(rows->front().c_str()) : 0;
}

// Groups of three digits, separated by commas.
CString Grouped(unsigned long long value) {
  CString digits;
  AppendDigits(digits, value, 1);
  CString out;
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

bool Ledger::Balanced() const {
  if (rowsRead != rowsWritten + rowsRefused + rowsLeftOut) return false;
  return !money || !amountsCountable ||
         amountRead == amountWritten + amountRefused + amountLeftOut.value_or(0);
}

CString FormatCount(long long count) {
  return (count < 0 ? u"-" : u"") + Grouped(static_cast<unsigned long long>(std::llabs(count)));
}

CString FormatAmount(long long agorot) {
  const unsigned long long magnitude = static_cast<unsigned long long>(std::llabs(agorot));
  CString cents;
  AppendDigits(cents, magnitude % 100, 2);
  return (agorot < 0 ? u"-" : u"") + Grouped(magnitude / 100) + u"." + cents;
}

CString FormatMoney(long long agorot, bool english) {
  return english ? u"NIS " + FormatAmount(agorot) : FormatAmount(agorot) + u" \u20AA";
}

CString FormatAnyAmount(double amount, bool english) {
  if (std::isnan(amount) || std::isinf(amount)) {
    const CString value = std::isnan(amount) ? u"nan" : amount > 0 ? u"inf" : u"-inf";
    return Format(kNotANumber.Get(english), value);
  }
  if (const std::optional<long long> agorot = ToAgorot(amount))
    return FormatMoney(*agorot, english);
  // Beyond what a double holds to the agora: whole shekels, and past those its first figures
  // and its power of ten.
  if (std::fabs(amount) < 1e18) {
    const CString figures = FormatCount(std::llround(amount));
    return Format(kAbout.Get(english), english ? u"NIS " + figures : figures + u" \u20AA");
  }
  std::array<char, 32> figures{};
  std::snprintf(figures.data(), figures.size(), "%.3e", amount);
  const CString text = FromUtf8(figures.data());
  return english ? u"NIS " + text : text + u" \u20AA";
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
  switch (rule) {
    case LeftOutRule::kMemberUnreadable:
      return english ? u"member rows that could not be read from the old database"
                     : u"רשומות חברים שלא ניתן היה לקרוא מהמסד הישן";
    case LeftOutRule::kFeeNumberNotAboveZero:
      return english ? u"fees whose number is not above 0 are not converted"
                     : u"דמי חבר שמספרם אינו גדול מ-0 אינם מומרים";
    case LeftOutRule::kBuiltInAliyahKind:
      return english ? u"aliyah kinds 1 to 8 are built into the new program"
                     : u"סוגי עליה 1 עד 8 מובנים בתוכנה החדשה";
    case LeftOutRule::kWeekReplaced:
      return english ? u"weeks replaced by a later week of the same Shabbat"
                     : u"שבועות שהוחלפו בשבוע מאוחר יותר של אותה שבת";
    case LeftOutRule::kRegularEventReplaced:
      return english ? u"regular events replaced by a later one with the same number"
                     : u"אירועים קבועים שהוחלפו באירוע מאוחר יותר עם אותו מספר";
  }
  return CString();
}

std::vector<Ledger> ComputeLedgers(SQLite::Database& file,
                                   const std::vector<CDatabase::TableCount>& rowsRead,
                                   const std::map<CString, TableTally>& tallies,
                                   const std::vector<Refusal>& refused, bool english) {
  std::vector<Ledger> ledgers;
  for (const TableMapping& mapping : Mappings()) {
    const CDatabase::TableCount* read = nullptr;
    for (const CDatabase::TableCount& count : rowsRead)
      if (count.table == mapping.sourceTable) read = &count;
    if (read == nullptr) continue;
    Ledger ledger;
    ledger.sourceTable = mapping.sourceTable;
    ledger.kind = mapping.kind->Get(english);
    ledger.rowsRead = read->rowsRead;
    ledger.rowsNotFromSource = mapping.notFromSource;
    if (mapping.notFromSourceWhy != nullptr)
      ledger.notFromSourceWhy = mapping.notFromSourceWhy->Get(english);
    if (mapping.hallCells) {
      if (const auto halls = file.QueryBlobs(u"SELECT hall FROM seats_mapping"))
        for (const std::vector<unsigned char>& hall : *halls)
          ledger.rowsWritten += CountHallCells(hall).value_or(0);
    } else {
      ledger.rowsWritten = QueryNumber(file, mapping.rowsSql) - mapping.notFromSource;
    }
    const auto tally = tallies.find(mapping.sourceTable);
    ledger.money = mapping.amountSql != nullptr;
    if (ledger.money) ledger.amountWritten = QueryNumber(file, mapping.amountSql);
    for (const Refusal& refusal : refused) {
      // A zone refused takes its cells with it.
      if (mapping.hallCells && refusal.source && refusal.source->table == u"TBezormap" &&
          refusal.targetTable == u"seats_mapping" && tally != tallies.end()) {
        if (const auto cells = tally->second.rowsFor.find(refusal.source->row);
            cells != tally->second.rowsFor.end()) {
          ledger.rowsRefused += cells->second;
          ledger.rowsRefusedWithOther += cells->second;
        }
        continue;
      }
      if (!refusal.source || refusal.source->table != mapping.sourceTable) continue;
      bool inserted = false;
      for (const char16_t* target : mapping.targets)
        inserted = inserted || refusal.targetTable == target;
      if (!inserted) continue;
      ++ledger.rowsRefused;
      if (const RecordShape* shape = ShapeOf(refusal.targetTable))
        if (const std::optional<double> amount = RealAt(refusal.values, shape->amount)) {
          if (const std::optional<long long> agorot = ToAgorot(*amount))
            ledger.amountRefused += *agorot;
          else
            ledger.amountsCountable = false;
        }
    }
    if (tally != tallies.end()) {
      ledger.amountRead = tally->second.amountRead;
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
  for (const TableMapping& mapping : Mappings())
    if (AccessTextEquals(mapping.sourceTable, sourceTable)) return mapping.kind->Get(english);
  return std::nullopt;
}

CString RefusalWhy(const Refusal& refusal, bool english) {
  const RecordShape* shape = ShapeOf(refusal.targetTable);
  const CString kind = (shape != nullptr ? shape->kind : &kRecord)->Get(english);
  switch (refusal.kind) {
    case RefusalKind::kRepeated:
      if (const std::optional<std::int32_t> number =
              IntAt(refusal.values, shape != nullptr ? shape->number : -1))
        return Format(kMsgAnotherHasNumber.Get(english), kind, Figure(*number, english));
      return Format(kMsgAnotherHasSame.Get(english), kind);
    case RefusalKind::kMissingValue: return kMsgMissingValue.Get(english);
    case RefusalKind::kWrongKind: return kMsgWrongKind.Get(english);
    case RefusalKind::kNotANumber: {
      const double value = RealAt(refusal.values, static_cast<int>(refusal.notANumberAt))
                               .value_or(std::numeric_limits<double>::quiet_NaN());
      const CString text = std::isnan(value) ? u"nan" : value > 0 ? u"inf" : u"-inf";
      const bool amount =
          shape != nullptr && static_cast<int>(refusal.notANumberAt) == shape->amount;
      return Format((amount ? kAmountNotANumber : kValueNotANumber).Get(english), text);
    }
    case RefusalKind::kOther: break;
  }
  return Format(kOtherCause.Get(english), static_cast<std::int32_t>(refusal.code));
}

std::optional<RecordInfo> DescribeRecord(const Refusal& refusal, bool english) {
  const RecordShape* shape = ShapeOf(refusal.targetTable);
  if (shape == nullptr || !refusal.source) return std::nullopt;
  const Values& values = refusal.values;
  // A statement given as text carries no values to name its record by: only a shape that
  // reads none is named by its source row's key.
  const bool readsValues =
      shape->number >= 0 || shape->name >= 0 || shape->date >= 0 || shape->amount >= 0;
  if (values.empty() && readsValues) return std::nullopt;
  RecordInfo record;
  record.kind = shape->kind->Get(english);
  std::vector<CString>& parts = record.parts;
  // The number as the old file holds it (its ID), where the user looks for it, and the
  // number it was given beside it when the conversion changed it.
  const std::optional<CString> key =
      refusal.source->key && !Trim(*refusal.source->key).empty()
          ? std::optional(Isolate(Trim(*refusal.source->key), Embedded::kLeftToRight, english))
          : std::nullopt;
  if (const std::optional<std::int32_t> number = IntAt(values, shape->number)) {
    const CString converted = Figure(*number, english);
    if (!key)
      parts.push_back(Format(kNoNumber.Get(english), converted));
    else if (Trim(*refusal.source->key) == Plain(*number))
      parts.push_back(kNumber.Get(english) + converted);
    else
      parts.push_back(Format(kNumberConverted.Get(english), *key, converted));
  }
  if (const std::optional<CString> name = TextAt(values, shape->name)) {
    CString names = *name;
    if (const std::optional<CString> last = TextAt(values, shape->lastName))
      names = Trim(names + u" " + *last);
    if (!names.empty()) parts.push_back(Isolate(names, Embedded::kOwnDirection, english));
  }
  if (const std::optional<std::int32_t> member = IntAt(values, shape->member))
    parts.push_back((english ? u"member " : u"חבר ") + Figure(*member, english));
  const std::optional<std::int32_t> year = IntAt(values, shape->date);
  const std::optional<std::int32_t> month = IntAt(values, shape->date + 1);
  const std::optional<std::int32_t> day = IntAt(values, shape->date + 2);
  if (year && month && day) {
    record.date = ToUtf8(YearMonthDay(*year, *month, *day));
    parts.push_back(Isolate(FormatDate(*year, *month, *day), Embedded::kLeftToRight, english));
  }
  if (const std::optional<double> amount = RealAt(values, shape->amount)) {
    record.amount = ToAgorot(*amount);
    // A figure reads left to right; the words for what is not a number are the sentence's.
    const CString text = FormatAnyAmount(*amount, english);
    parts.push_back(std::isfinite(*amount) ? Isolate(text, Embedded::kLeftToRight, english) : text);
  }
  if (const std::optional<CString> to = TextAt(values, shape->madeOutTo); to && !to->empty())
    parts.push_back((english ? u"to " : u"לכבוד ") +
                    Isolate(*to, Embedded::kOwnDirection, english));
  if (parts.empty() && key) parts.push_back(kNumber.Get(english) + *key);
  for (const CString& part : parts) record.label += (record.label.empty() ? u"" : u", ") + part;
  record.why = RefusalWhy(refusal, english);
  return record;
}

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
      continue;
    }
    CString amount = ledger.kind + u" " + FormatAmount(ledger.amountWritten);
    if (ledger.amountRefused != 0)
      amount =
          Format(kMsgAmountWithRefused.Get(english), amount, FormatAmount(ledger.amountRefused));
    if (!ledger.amountLeftOut)
      amount = Format(kLeftOutUnknown.Get(english), amount, FormatCount(ledger.rowsLeftOut));
    add(amounts, amount, u"; ");
  }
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
