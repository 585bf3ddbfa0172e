// TBmitpall -> members, with each member's dated records (member_prefs) and fee link
// (fees_members) written in the same pass. The reads and statements of a row keep a fixed
// order: when a column is missing, exactly the statements before it stay written.

#include <cstdint>
#include <vector>

#include "converters/Converters.h"
#include "converters/SourceReading.h"
#include "hebcal/DateConversions.h"
#include "hebcal/ParashaNames.h"
#include "text/Message.h"

namespace {

// Kinds of member_prefs records.
constexpr std::int32_t kBirthdayPref = -1;
constexpr std::int32_t kWeddingPref = -2;
// Shared by the parents' and the numbered obligations; in member_prefs their comment text is what
// tells them apart.
constexpr std::int32_t kObligationPref = 0;

// The titles of the parents' obligations, stored in the interface language.
constexpr Message kFatherObligation{u"Father's Chiuv", u"חיוב אב"};
constexpr Message kMotherObligation{u"Mother's Chiuv", u"חיוב אם"};

// The old program wrote 1900-01-01 where a date was not known.
bool IsNoDate(const SourceDate& date) {
  // Just this one day counts as unknown: 1900-01-02 is kept as a real date.
  return date.year == 1900 && date.month == 1 && date.day == 1;
}

// The result is a HebrewDate in type only: it carries the civil day, month and year unchanged, as
// input for GregorianToHebrew and ToTargetHebrewMonthDay.
HebrewDate AsCalendarDate(const SourceDate& date) {
  HebrewDate civil;
  civil.day = date.day;
  civil.month = date.month;
  civil.year = date.year;
  return civil;
}

// first, then separator and second when second is not empty.
CString JoinWhenPresent(CString first, FormatString<CString> separator, const CString& second) {
  // The separator is a format with one %s for the second text: u", %s" joins "12" and "34" into
  // "12, 34".
  if (!second.empty()) first += Format(separator, second);
  return first;
}

// Cuts a text at its first U+0000, as a C string would end there (the appends below stop
// there already, through "%s").
CString CutAtNul(CString text) {
  const std::size_t nul = text.find(u'\0');
  if (nul != CString::npos) text.resize(nul);
  return text;
}

// Drops the plain space U+0020 alone; tabs, hyphens and no-break spaces stay and take part in the
// comparison.
CString WithoutSpaces(std::u16string_view text) {
  CString out;
  for (char16_t c : text)
    if (c != u' ') out += c;
  return out;
}

// Position of the portion in the name table, spaces and letter case ignored; the last match
// wins, and no match gives 0.
std::int32_t PortionPosition(const CString& portion) {
  // The table's names without their spaces, made once rather than for every member.
  static const std::vector<CString> names = [] {
    std::vector<CString> stripped;
    stripped.reserve(ParashaNameCount);
    for (std::int32_t i = 0; i < ParashaNameCount; ++i)
      stripped.push_back(WithoutSpaces(ParashaNames[i]));
    return stripped;
  }();
  const CString key = WithoutSpaces(portion);
  std::int32_t position = 0;
  for (std::int32_t i = 0; i < ParashaNameCount; ++i)
    if (AccessTextEquals(key, names[static_cast<std::size_t>(i)])) position = i;
  // A portion without a match is not lost: the member row stores its text in parasha beside this
  // position in parasha_id.
  return position;
}

// The bar mitzvah falls 13 Hebrew years after birth, the bat mitzvah (sex 1) 12.
CString MitzvaDate(const SourceDate& birth, std::int32_t sex) {
  // The years are added in the Hebrew calendar and the result is turned back into a civil date,
  // because a Hebrew date shifts against the civil calendar from year to year. A birth in 5760
  // gives 5772 for sex 1 and 5773 otherwise.
  const HebrewDate hebrewBirth = GregorianToHebrew(AsCalendarDate(birth));
  const HebrewDate hebrewMitzva = AddHebrewYears(sex == 1 ? 12 : 13, hebrewBirth);
  const HebrewDate mitzva = HebrewToGregorian(hebrewMitzva);
  SourceDate civil;
  civil.day = mitzva.day;
  civil.month = mitzva.month;
  civil.year = mitzva.year;
  return TargetDate(civil);
}

// Starts as 0 and 0, which IsValid refuses, so a conversion that sets nothing leads to no record.
struct HebrewMonthDay {
  std::int32_t month = 0;
  std::int32_t day = 0;
  // Months outside the target numbering are not stored.
  bool IsValid() const {
    // Months 1 to 12, 20 and 30 pass; 13 to 19, 21 to 29 and those above 30 do not. The day is
    // checked from below only, so its upper limit rests on the conversion.
    return month > 0 && day > 0 && (month < 13 || month == 20 || month == 30);
  }
};

HebrewMonthDay TargetMonthDay(const SourceDate& civil) {
  HebrewMonthDay result;
  ToTargetHebrewMonthDay(AsCalendarDate(civil), result.month, result.day);
  return result;
}

// Birthday or wedding record.
void WriteDayRecord(TargetWriter& target, std::int32_t memberId, const SourceDate& date,
                    const CString& dateText, std::int32_t pref) {
  // An invalid Hebrew day drops just this record, without a count; the member row still gets the
  // civil date in its birth or wedding column.
  const HebrewMonthDay hebrew = TargetMonthDay(date);
  if (!hebrew.IsValid()) return;
  // dateText goes in without EscapeQuotes because both callers make it with TargetDate; text taken
  // straight from a source column would need escaping.
  target.Execute(
      u"INSERT INTO member_prefs (member_id, date, pref, hebmonth, hebday) VALUES(%d, '%s', %d, %d, %d)",
      memberId, dateText, pref, hebrew.month, hebrew.day);
}

// Takes the parsed date and formats it in the statement itself, padded with zeros as in
// 2001-02-03, so callers need no date text. The comment is escaped here and must arrive unescaped.
void WriteObligationRecord(TargetWriter& target, std::int32_t memberId, const SourceDate& date,
                           const CString& comment) {
  const HebrewMonthDay hebrew = TargetMonthDay(date);
  if (!hebrew.IsValid()) return;
  target.Execute(
      u"INSERT INTO member_prefs (member_id, date, pref, hebmonth, hebday, comment) VALUES(%d, "
      u"'%0.4d-%0.2d-%0.2d', %d, %d, %d, '%s')",
      memberId, date.year, date.month, date.day, kObligationPref, hebrew.month, hebrew.day,
      EscapeQuotes(comment));
}

// The father's or mother's obligation: its date column, its title and the parent's name.
void WriteParentObligation(CRecordset& rs, TargetWriter& target, std::int32_t memberId,
                           const CString& dateColumn, const CString& title,
                           const CString& parentName) {
  CString text;
  ReadField(rs, dateColumn, text);
  text = Trim(text);
  // An empty date column means that there is no such obligation, and nothing is written for it.
  if (text.empty()) return;
  // Without a parent's name the comment is the title alone, with no dangling " - ".
  const CString comment = JoinWhenPresent(title, u" - %s", parentName);
  const SourceDate date = ParseSourceDate(text);
  if (IsNoDate(date)) return;
  WriteObligationRecord(target, memberId, date, comment);
}

// One of the three numbered obligations; its other columns are read only when it has a date.
void WriteNumberedObligation(CRecordset& rs, TargetWriter& target, std::int32_t memberId,
                             int group) {
  // The group number, 0 to 2, is the last character of each column name read below, so group 1
  // reads the four columns that end in 1.
  const CString n = Format(u"%d", group);
  CString text;
  ReadField(rs, u"תאריך_חיוב_לועזי" + n, text);
  text = Trim(text);
  if (text.empty()) return;
  const SourceDate date = ParseSourceDate(text);
  if (IsNoDate(date)) return;

  ReadField(rs, u"תיאור_חיוב" + n, text);
  CString comment = CutAtNul(text);
  ReadField(rs, u"שם_חיוב_ראשון" + n, text);
  // Built up in steps: description "X" with names "A" and "B" becomes "X - A", then "X - A B". The
  // trim after each step removes the space left at the end when a name is empty.
  comment = Trim(comment + Format(u" - %s", text));
  ReadField(rs, u"שם_חיוב_שני" + n, text);
  comment = Trim(comment + Format(u" %s", text));

  WriteObligationRecord(target, memberId, date, comment);
}

// A date column that may be empty or hold the no-date value: its target text, or empty.
CString OptionalDateText(const CString& text) {
  // Serves last_alia and partner_birth, which go into the member row alone. Birth and wedding
  // dates are handled in ConvertMembers, because they also need a member_prefs record.
  if (text.empty()) return CString();
  const SourceDate date = ParseSourceDate(text);
  return IsNoDate(date) ? CString() : TargetDate(date);
}

// The whole text must match; any other value, an empty one included, gives 0.
std::int32_t StatusOf(const CString& typ) {
  if (typ == u"כהן") return 2;
  if (typ == u"לוי") return 1;
  return 0;
}

// The notFromSource condition describes the row that ConvertMembers inserts by itself, so the two
// must change together.
constexpr TargetRecord kMemberRecords[] = {
    {.table = u"members",
     .kind = {u"member", u"חבר"},
     .notFromSource = u"id = 0",
     .notFromSourceWhy =
         Message{u"the member number 0, which the new program needs for what belongs to no member",
                 u"חבר מספר 0, שהתוכנה החדשה צריכה עבור מה שאינו שייך לאף חבר"},
     .number = u"id",
     .name = u"fname",
     .lastName = u"lname"},
};

}  // namespace

// The member number 0 is written before any row, for what belongs to no member.
const SourceTable kMembersTable{
    .name = u"TBmitpall", .kind = {u"members", u"מתפללים"}, .records = kMemberRecords};

// For each source row the birthday and wedding records go out first, then the member, the fee link
// and the obligations. Each row has its own try block, so a database error ends that row and not
// the run through the table.
void ConvertMembers(CDatabase& source, TargetWriter& target, RunContext& run) {
  // Issued before the source table is opened, so it does not depend on whether that table can be
  // read.
  target.Execute(u"insert into members (id) values(0)");

  TableTally& tally = run.tallies[kMembersTable.name];
  CRecordset rs(&source);
  rs.Open(AllRowsOf(kMembersTable));
  if (!rs.IsBOF()) rs.MoveFirst();
  while (!rs.IsEOF()) {
    bool written = false;
    try {
      // Scratch buffer for columns that are converted or trimmed at once; columns stored as read
      // get a string of their own, since the next read into this one replaces its content.
      CString text;

      ReadField(rs, u"ID", text);
      const std::int32_t memberId = ToInt(text);

      ReadField(rs, u"ID_aba", text);
      std::int32_t fatherId = ToInt(text);
      // 0 may not stay as it is: member 0 is a real row in the target, and the father link would
      // point to it.
      if (fatherId < 1) fatherId = -1;

      CString lastName, firstName, middleName;
      ReadField(rs, u"family", lastName);
      ReadField(rs, u"privt", firstName);
      ReadField(rs, u"privt1", middleName);

      ReadField(rs, u"min", text);
      // The flag is turned round: 0 becomes sex 1, any other number sex 0. It has to be read
      // before the birth date, because MitzvaDate chooses between 12 and 13 years by it.
      const std::int32_t sex = ToInt(text) == 0 ? 1 : 0;

      CString birth, mitzva;
      ReadField(rs, u"D_leda", text);
      const SourceDate birthDate = ParseSourceDate(text);
      // With an empty or unknown birth date both birth and mitzva stay empty in the member row,
      // and no birthday record is made.
      if (!text.empty() && !IsNoDate(birthDate)) {
        birth = TargetDate(birthDate);
        // Goes out ahead of the member row it refers to; moving it below that INSERT would change
        // what remains written when a later column fails.
        WriteDayRecord(target, memberId, birthDate, birth, kBirthdayPref);
        mitzva = MitzvaDate(birthDate, sex);
      }

      ReadField(rs, u"woman", text);
      CString partnerName = Trim(text);
      ReadField(rs, u"woman1", text);
      partnerName = JoinWhenPresent(partnerName, u" %s", Trim(text));

      ReadField(rs, u"status", text);
      const std::int32_t dead = text == u"נפטר" ? 1 : 0;

      ReadField(rs, u"nam_av", text);
      CString fatherName = Trim(text);
      ReadField(rs, u"nam_av1", text);
      fatherName = JoinWhenPresent(fatherName, u" %s", Trim(text));
      ReadField(rs, u"nam_em", text);
      CString motherName = Trim(text);
      ReadField(rs, u"nam_em1", text);
      motherName = JoinWhenPresent(motherName, u" %s", Trim(text));

      CString address, city, zip, comment;
      ReadField(rs, u"address", address);
      ReadField(rs, u"city", city);
      ReadField(rs, u"zip_cod", zip);
      ReadField(rs, u"הערה", comment);

      ReadField(rs, u"telephone", text);
      CString phone = Trim(text);
      ReadField(rs, u"tel_work", text);
      phone = JoinWhenPresent(phone, u", %s", Trim(text));

      CString cellphone;
      ReadField(rs, u"selolar", cellphone);

      ReadField(rs, u"married", text);
      const std::int32_t married = ToFlag(text);

      CString wedding;
      ReadField(rs, u"dat_married", text);
      text = Trim(text);
      if (!text.empty()) {
        const SourceDate weddingDate = ParseSourceDate(text);
        if (!IsNoDate(weddingDate)) {
          wedding = TargetDate(weddingDate);
          WriteDayRecord(target, memberId, weddingDate, wedding, kWeddingPref);
        }
      }

      ReadField(rs, u"תאריך_עליה", text);
      const CString lastAlia = OptionalDateText(Trim(text));

      ReadField(rs, u"typ", text);
      const std::int32_t status = StatusOf(text);

      ReadField(rs, u"tariff", text);
      // Not a column of the member row: it is held until the fees_members link is written after
      // it.
      const std::int32_t feeId = ToInt(text);

      CString email;
      ReadField(rs, u"Email", email);

      ReadField(rs, u"חזן", text);
      const std::int32_t kore = ToFlag(text);
      // One source column feeds both kore and chazan, so the two are equal for each converted
      // member.
      const std::int32_t chazan = kore;

      ReadField(rs, u"דבר_תורה", text);
      const std::int32_t dover = ToFlag(text);

      ReadField(rs, u"cnst", text);
      const std::int32_t ole = ToFlag(text);

      CString portion;
      ReadField(rs, u"parashat_br_mitzva", portion);
      const std::int32_t portionPosition = PortionPosition(portion);

      CString idNumber;
      ReadField(rs, u"zhot", idNumber);

      CString partnerMotherName;
      ReadField(rs, u"nam_am_woman", partnerMotherName);
      ReadField(rs, u"nam_am_woman1", text);
      partnerMotherName = JoinWhenPresent(partnerMotherName, u" %s", Trim(text));

      CString partnerFatherName;
      ReadField(rs, u"nam_av_woman", partnerFatherName);
      ReadField(rs, u"nam_av_woman1", text);
      partnerFatherName = JoinWhenPresent(partnerFatherName, u" %s", Trim(text));

      ReadField(rs, u"D_leda_woman", text);
      const CString partnerBirth = OptionalDateText(text);

      // Column names, placeholders and arguments are matched by position alone, so a new column
      // must go in at the same place in all three. Source texts pass through EscapeQuotes; birth,
      // mitzva, wedding, lastAlia and partnerBirth do not, being either empty or made by
      // TargetDate.
      target.Execute(
          u"INSERT INTO members (id, fname, lname, mname, phone, cellphone, idnum, email, city, "
          u"address, zip, comment, birth, mitzva, parasha, parasha_id, wedding, sex, married, status, "
          u"ole, kore, chazan, dover, father_id, father_name, mother_name, partner_name, dead, "
          u"last_alia, partner_father_name, partner_mother_name, partner_birth) VALUES(%d, '%s', "
          u"'%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', %d, '%s', "
          u"%d, %d, %d, %d, %d, %d, %d, %d, '%s', '%s', '%s', %d, '%s', '%s', '%s', '%s')",
          memberId, EscapeQuotes(firstName), EscapeQuotes(lastName), EscapeQuotes(middleName),
          EscapeQuotes(phone), EscapeQuotes(cellphone), EscapeQuotes(idNumber), EscapeQuotes(email),
          EscapeQuotes(city), EscapeQuotes(address), EscapeQuotes(zip), EscapeQuotes(comment),
          birth, mitzva, EscapeQuotes(portion), portionPosition, wedding, sex, married, status, ole,
          kore, chazan, dover, fatherId, EscapeQuotes(fatherName), EscapeQuotes(motherName),
          EscapeQuotes(partnerName), dead, lastAlia, EscapeQuotes(partnerFatherName),
          EscapeQuotes(partnerMotherName), partnerBirth);

      // From here on a failure no longer means a lost member, only that some of the records after
      // it are absent.
      written = true;
      target.Execute(u"insert into fees_members (fee_id, member_id) values(%d, %d)", feeId,
                     memberId);

      // The obligation columns are first read here, after the member row, so one that cannot be
      // read costs this member the remaining obligations but not the row itself.
      WriteParentObligation(rs, target, memberId, u"det_P_av", kFatherObligation.Get(run.english),
                            fatherName);
      WriteParentObligation(rs, target, memberId, u"det_P_em", kMotherObligation.Get(run.english),
                            motherName);
      for (int group = 0; group < 3; ++group) WriteNumberedObligation(rs, target, memberId, group);
    } catch (const CDBException&) {
      // Counts each row that ended in a database error, wherever it happened. Exceptions of other
      // types are not caught here and leave the converter.
      ++run.counters.MemberRowErrors;
      // A failure on det_P_em, for example, raises MemberRowErrors but not this count, because the
      // member was already written; a failure on ID raises both.
      if (!written) ++tally.leftOut[LeftOutRule::kMemberUnreadable];
    }
    // Stands outside the try block so that a failed row is passed over too; otherwise the loop
    // would read the same row again without end.
    rs.MoveNext();
  }
  rs.Close();
}
