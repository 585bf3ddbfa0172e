// The members converter on small in-memory member tables: one rule per test, values checked in
// the target file.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConvertedTarget.h"

using namespace testing_support;

namespace {

// Every column of the member table, in the old program's order.
const std::vector<std::string> kMemberColumns = {"ID",
                                                 "family",
                                                 "privt",
                                                 "privt1",
                                                 "ID_aba",
                                                 "min",
                                                 "D_leda",
                                                 "woman",
                                                 "woman1",
                                                 "status",
                                                 "nam_av",
                                                 "nam_av1",
                                                 "nam_em",
                                                 "nam_em1",
                                                 "address",
                                                 "city",
                                                 "zip_cod",
                                                 "הערה",
                                                 "telephone",
                                                 "tel_work",
                                                 "selolar",
                                                 "married",
                                                 "dat_married",
                                                 "תאריך_עליה",
                                                 "typ",
                                                 "tariff",
                                                 "Email",
                                                 "חזן",
                                                 "דבר_תורה",
                                                 "cnst",
                                                 "parashat_br_mitzva",
                                                 "zhot",
                                                 "nam_am_woman",
                                                 "nam_am_woman1",
                                                 "nam_av_woman",
                                                 "nam_av_woman1",
                                                 "D_leda_woman",
                                                 "det_P_av",
                                                 "det_P_em",
                                                 "תאריך_חיוב_לועזי0",
                                                 "תיאור_חיוב0",
                                                 "שם_חיוב_ראשון0",
                                                 "שם_חיוב_שני0",
                                                 "תאריך_חיוב_לועזי1",
                                                 "תיאור_חיוב1",
                                                 "שם_חיוב_ראשון1",
                                                 "שם_חיוב_שני1",
                                                 "תאריך_חיוב_לועזי2",
                                                 "תיאור_חיוב2",
                                                 "שם_חיוב_ראשון2",
                                                 "שם_חיוב_שני2"};

// A source row by column name; columns not named are NULL.
using Member = std::map<std::string, std::string>;

// Builds the cells in the order of the given columns. A value whose column is not in the list is
// left out without a message; the missing-column tests rely on this to reuse the same members with
// a shorter list.
MemoryTable MemberTable(const std::vector<Member>& members,
                        const std::vector<std::string>& columns = kMemberColumns) {
  std::vector<SourceRow> rows;
  for (const auto& member : members) {
    std::vector<Cell> cells;
    for (const auto& column : columns) {
      auto found = member.find(column);
      cells.push_back(found == member.end() ? Cell() : Cell(found->second));
    }
    rows.push_back(Row(cells));
  }
  return Table("TBmitpall", columns, std::move(rows));
}

// Works on its own copy, so kMemberColumns stays whole for the other tests. A name that is not in
// the list changes nothing, and the test would then run with every column.
std::vector<std::string> Without(std::vector<std::string> columns, const std::string& column) {
  std::erase(columns, column);
  return columns;
}

class MembersTest : public ::testing::Test {
 protected:
  // Converts the members into a fresh target; returns the member row errors counted.
  int Convert(const MemoryTable& table, bool english = false) {
    // Each call replaces the earlier target, so a test may convert twice without rows, ids or
    // error counts from the first run. The new target is in place before the converters start, and
    // stays readable when one of them throws.
    m_target = std::make_unique<ConvertedTarget>(english);
    m_target->Convert({table}, {&ConvertMembers});
    return m_target->run.counters.MemberRowErrors;
  }

  // One column of the members row with this id.
  Cell Column(const std::string& column, int id = 1) {
    // The size check does not stop the test, so the return handles an empty result itself. The
    // column name goes into the SQL as it stands.
    Rows rows = Query("SELECT " + column + " FROM members WHERE id = " + std::to_string(id));
    EXPECT_EQ(rows.size(), 1u) << column << " of member " << id;
    return rows.empty() ? Cell() : rows[0][0];
  }

  Rows Query(const std::string& sql) { return m_target->Query(sql); }

  // member_id, date, pref, comment, hebmonth, hebday of every record, in id order.
  Rows Prefs() {
    return Query(
        "SELECT member_id, date, pref, comment, hebmonth, hebday FROM member_prefs ORDER BY id");
  }

  // Null until Convert has run, so Query, Column and Prefs must come after it.
  std::unique_ptr<ConvertedTarget> m_target;
};

// Member 0 is there even without a single source row, which is why other tests filter on id > 0 or
// list it first. It brings neither a record nor a fee link.
TEST_F(MembersTest, EmptyTableLeavesOnlyThePlaceholderMember) {
  EXPECT_EQ(Convert(MemberTable({})), 0);
  EXPECT_EQ(Query("SELECT id, fname, father_id, parasha_id, sex FROM members"),
            (Rows{{"0", std::nullopt, "-1", "-1", "0"}}));
  EXPECT_TRUE(Query("SELECT * FROM member_prefs").empty());
  EXPECT_TRUE(Query("SELECT * FROM fees_members").empty());
}

// The blanks and tabs around the values show which columns are trimmed and on which side.
TEST_F(MembersTest, NamesPhonesAndPartnerNamesAreTrimmedPerColumn) {
  Convert(MemberTable({{{"ID", "1"},
                        {"family", " Cohen "},
                        {"privt", "\tDavid"},
                        {"privt1", "M "},
                        {"woman", "  Rachel  "},
                        {"woman1", " Lea\t"},
                        {"nam_av", " Avraham "},
                        {"nam_av1", " z\"l "},
                        {"nam_em", "\tChana"},
                        {"nam_em1", "  "},
                        {"telephone", " 02-6234567 "},
                        {"tel_work", " 03-1111111 "},
                        {"nam_am_woman", " Sara "},
                        {"nam_am_woman1", " Lea "},
                        {"nam_av_woman", "  Yaakov"},
                        {"nam_av_woman1", "  "},
                        {"address", " Main 1 "},
                        {"zip_cod", " 123 "}},
                       {{"ID", "2"}, {"woman1", "Lea"}, {"tel_work", "050"}, {"nam_em1", "x"}}}));
  // Single columns such as family, privt and address keep their blanks. Joined names and phones
  // lose them on both sides: "  Rachel  " and " Lea\t" give "Rachel Lea". The names of the
  // partner's parents lose just the trailing ones, so " Sara " and " Lea " give " Sara  Lea". An
  // empty second part leaves no separator at the end, as "Chana" shows.
  EXPECT_EQ(
      Query("SELECT lname, fname, mname, partner_name, father_name, mother_name, phone, "
            "partner_mother_name, partner_father_name, address, zip FROM members WHERE id = 1"),
      (Rows{{" Cohen ", "\tDavid", "M ", "Rachel Lea", "Avraham z\"l", "Chana",
             "02-6234567, 03-1111111", " Sara  Lea", "  Yaakov", " Main 1 ", " 123 "}}));
  // An empty first part leaves the separator at the start; texts never stay NULL.
  EXPECT_EQ(Query("SELECT partner_name, phone, mother_name, lname, email, comment FROM members "
                  "WHERE id = 2"),
            (Rows{{" Lea", ", 050", " x", "", "", ""}}));
}

// The values near the accepted ones matter most: a blank before or after a word, a negative
// number, and text where a number belongs.
TEST_F(MembersTest, NumbersAndFlags) {
  Convert(MemberTable(
      {{{"ID", "1"},
        {"ID_aba", "7"},
        {"min", "1"},
        {"married", "1"},
        {"חזן", "1"},
        {"דבר_תורה", "-1"},
        {"cnst", "1"},
        {"typ", "כהן"},
        {"status", "נפטר"}},
       {{"ID", "2"}, {"ID_aba", "0"}, {"min", ""}, {"typ", "לוי"}, {"status", " נפטר"}},
       {{"ID", "3"}, {"ID_aba", "-4"}, {"min", "0"}, {"typ", "כהן "}, {"status", "נפטר "}},
       {{"ID", "4"}, {"min", "abc"}, {"married", "0"}}}));
  // A father number of 0, below 0 or NULL becomes -1. sex is 0 for min 1 and 1 for 0, empty text
  // and "abc". A flag of -1 counts as set. The typ and status words must match exactly: "כהן "
  // with a trailing blank gives status 0 instead of 2, and a blank on either side of the other
  // word leaves dead at 0.
  EXPECT_EQ(Query("SELECT id, father_id, sex, married, kore, chazan, dover, ole, status, dead "
                  "FROM members WHERE id > 0 ORDER BY id"),
            (Rows{{"1", "7", "0", "1", "1", "1", "1", "1", "2", "1"},
                  {"2", "-1", "1", "0", "0", "0", "0", "0", "1", "0"},
                  {"3", "-1", "1", "0", "0", "0", "0", "0", "0", "0"},
                  {"4", "-1", "1", "0", "0", "0", "0", "0", "0", "0"}}));
}

// 1900-01-01 stands for no date, with or without blanks around it: the column gets an empty text
// and no record is written. Member 1 has it in seven columns and must leave no trace in
// member_prefs.
TEST_F(MembersTest, DatesAndTheNoDateValue) {
  Convert(MemberTable({{{"ID", "1"},
                        {"D_leda", "1900-01-01 00:00:00"},
                        {"dat_married", " 1900-01-01 00:00:00 "},
                        {"תאריך_עליה", "1900-01-01 00:00:00"},
                        {"D_leda_woman", "1900-01-01 00:00:00"},
                        {"det_P_av", "1900-01-01 00:00:00"},
                        {"det_P_em", "1900-01-01 00:00:00"},
                        {"תאריך_חיוב_לועזי0", "1900-01-01 00:00:00"}},
                       {{"ID", "2"},
                        {"married", "0"},
                        {"dat_married", " 2009-05-17 00:00:00 "},
                        {"תאריך_עליה", " 2010-1-2 00:00:00"},
                        {"D_leda_woman", "1950-12-31 00:00:00"}}}));
  // A missing birth date gives an empty text too, and no mitzva date can follow from it. Blanks
  // around a date are trimmed, and 2010-1-2 is padded to 2010-01-02.
  EXPECT_EQ(
      Query("SELECT birth, mitzva, wedding, last_alia, partner_birth FROM members WHERE id > 0 "
            "ORDER BY id"),
      (Rows{{"", "", "", "", ""}, {"", "", "2009-05-17", "2010-01-02", "1950-12-31"}}));
  // Only the wedding of member 2 is a record; married 0 does not matter. 17 May 2009 is
  // 23 Iyar 5769.
  EXPECT_EQ(Prefs(), (Rows{{"2", "2009-05-17", "-2", std::nullopt, "8", "23"}}));
}

// sex 1 (min 0) gives the bat mitzvah at 12 Hebrew years, otherwise 13.
TEST_F(MembersTest, BirthdayRecordAndBarBatMitzvahDate) {
  // min and birth go into the source row; the other three are the results expected for it.
  struct Case {
    std::string min, birth, mitzva, hebmonth, hebday;
  };
  // 14 Feb 2011 = 10 Adar I 5771; 16 Mar 2011 = 10 Adar II 5771; 1 Mar 2010 = 15 Adar 5770.
  const std::vector<Case> cases = {
      {"1", "2011-02-14", "2024-02-19", "20", "10"},  // 10 Adar I 5784
      {"0", "2011-02-14", "2023-03-03", "20", "10"},  // 10 Adar 5783
      {"1", "2011-03-16", "2024-03-20", "30", "10"},  // 10 Adar II 5784
      {"0", "2011-03-16", "2023-03-03", "30", "10"},  // 10 Adar 5783
      {"1", "2010-03-01", "2023-03-08", "6", "15"},   // 15 Adar 5783
      {"", "2010-03-01", "2022-02-16", "6", "15"},    // 15 Adar I 5782: Adar stays month 6
  };
  std::vector<Member> members;
  // Numbers start at 1, because 0 belongs to the placeholder member.
  for (std::size_t i = 0; i < cases.size(); ++i)
    members.push_back({{"ID", std::to_string(i + 1)},
                       {"min", cases[i].min},
                       {"D_leda", cases[i].birth + " 00:00:00"}});
  Convert(MemberTable(members));
  Rows prefs = Prefs();
  // ASSERT and not EXPECT: with fewer records, prefs[i] below would read past the end.
  ASSERT_EQ(prefs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int id = static_cast<int>(i + 1);
    EXPECT_EQ(Column("birth", id), cases[i].birth);
    EXPECT_EQ(Column("mitzva", id), cases[i].mitzva)
        << "min '" << cases[i].min << "' " << cases[i].birth;
    // A birth date is the one date each member has, so record i belongs to member i + 1. Birthday
    // records have pref -1 and a NULL comment.
    EXPECT_EQ(prefs[i], (std::vector<Cell>{std::to_string(id), cases[i].birth, "-1", std::nullopt,
                                           cases[i].hebmonth, cases[i].hebday}));
  }
}

TEST_F(MembersTest, PortionPositionIgnoresSpacesAndCaseAndTakesTheLastMatch) {
  struct Case {
    std::string text, position;
  };
  // The whole name has to match once spaces are removed: "בשלח" alone finds nothing, although a
  // longer name begins with it. No match gives 0, the same position as "בראשית", so the position
  // alone cannot tell the two apart.
  const std::vector<Case> cases = {
      {"לך לך", "2"},
      {"לךלך", "2"},
      {" לך  לך ", "2"},
      {"בראשית", "0"},
      {"", "0"},
      {"פרשה שלא קיימת", "0"},
      {"בהר : בחו\"ל אמור", "84"},  // stored at 82 and 84
      {"בהר:בחו\"לאמור", "84"},
      {"שבועות", "119"},
      {"אחרי-קדושים", "100"},
      {"בשלח - שבת שירה", "15"},
      {"בשלח", "0"},
  };
  std::vector<Member> members;
  for (std::size_t i = 0; i < cases.size(); ++i)
    members.push_back({{"ID", std::to_string(i + 1)}, {"parashat_br_mitzva", cases[i].text}});
  Convert(MemberTable(members));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int id = static_cast<int>(i + 1);
    // The position comes from the compared form, while the text column keeps the source text with
    // all its spaces, even if no portion matched.
    EXPECT_EQ(Column("parasha_id", id), cases[i].position) << cases[i].text;
    EXPECT_EQ(Column("parasha", id), cases[i].text);
  }
}

// Apostrophes must arrive in the same number as in the source, whether the text goes into members
// directly, through a joined name or into a record's comment. The value of two apostrophes has to
// come back as two, so pairs may not be merged into one either.
TEST_F(MembersTest, ApostrophesAreStoredOnce) {
  Convert(MemberTable({{{"ID", "1"},
                        {"family", "O'Neil"},
                        {"address", "רח' ז'בוטינסקי"},
                        {"nam_av", "Sh'mu'el"},
                        {"parashat_br_mitzva", "''"},
                        {"det_P_av", "2009-05-17 00:00:00"},
                        {"תאריך_חיוב_לועזי0", "2009-05-17 00:00:00"},
                        {"תיאור_חיוב0", "it's"}}}),
          /*english=*/true);
  EXPECT_EQ(Query("SELECT lname, address, father_name, parasha FROM members WHERE id = 1"),
            (Rows{{"O'Neil", "רח' ז'בוטינסקי", "Sh'mu'el", "''"}}));
  // The first comment mixes an apostrophe from the English wording with two from the father's
  // name. The second has no names after its description, so it ends with the dash.
  EXPECT_EQ(Query("SELECT comment FROM member_prefs ORDER BY id"),
            (Rows{{"Father's Chiuv - Sh'mu'el"}, {"it's -"}}));
}

// The same table is converted once per language, and just the fixed words change. The father's
// name follows after a dash; the mother has no name here, so her comment has no dash at all. Both
// records have pref 0, and the blanks around the father's date do no harm.
TEST_F(MembersTest, ObligationCommentsFollowTheInterfaceLanguage) {
  const MemoryTable table = MemberTable({{{"ID", "5"},
                                          {"nam_av", "Avraham"},
                                          {"det_P_av", " 2011-02-14 00:00:00 "},
                                          {"det_P_em", "2011-03-16 00:00:00"}}});
  Convert(table, /*english=*/true);
  EXPECT_EQ(Prefs(), (Rows{{"5", "2011-02-14", "0", "Father's Chiuv - Avraham", "20", "10"},
                           {"5", "2011-03-16", "0", "Mother's Chiuv", "30", "10"}}));
  Convert(table, /*english=*/false);
  EXPECT_EQ(Prefs(), (Rows{{"5", "2011-02-14", "0", "חיוב אב - Avraham", "20", "10"},
                           {"5", "2011-03-16", "0", "חיוב אם", "30", "10"}}));
}

TEST_F(MembersTest, NumberedObligationComments) {
  // 1 March 2010 is 15 Adar 5770, a common year, so every record below has month 6 and day 15.
  const std::string date = "2010-03-01 00:00:00";
  // Member 1 covers absent descriptions and names, member 2 a blank date, which must write no
  // record even though a description is there. The text with the NUL is built with its length of
  // 10, as the constructor would otherwise stop at the NUL and the test would lose its point.
  Convert(MemberTable({{{"ID", "1"},
                        {"תאריך_חיוב_לועזי0", date},
                        {"תיאור_חיוב0", "Yahrzeit"},
                        {"תאריך_חיוב_לועזי1", date},
                        {"תאריך_חיוב_לועזי2", date},
                        {"תיאור_חיוב2", " Yahrzeit "},
                        {"שם_חיוב_שני2", "Levi "}},
                       {{"ID", "2"},
                        {"תאריך_חיוב_לועזי0", "  "},
                        {"תיאור_חיוב0", "not written"},
                        {"תאריך_חיוב_לועזי1", date},
                        {"תיאור_חיוב1", "Azkara"},
                        {"שם_חיוב_ראשון1", "Moshe"},
                        {"שם_חיוב_שני1", "ben Sara"}},
                       {{"ID", "3"},
                        {"תאריך_חיוב_לועזי0", date},
                        {"תיאור_חיוב0", std::string("Azkara\0old", 10)},
                        {"שם_חיוב_ראשון0", "Moshe"}}}));
  // A comment is the description, a dash and the names. Without names the blank after the dash
  // goes: "Yahrzeit -". With nothing at all the dash remains. " Yahrzeit " loses its leading blank
  // but keeps the trailing one, hence two blanks before the dash, and a missing first name adds
  // none before "Levi". In the last row the names still follow the description that was cut.
  EXPECT_EQ(
      Query("SELECT member_id, comment, pref, hebmonth, hebday FROM member_prefs ORDER BY id"),
      (Rows{{"1", "Yahrzeit -", "0", "6", "15"},
            {"1", "-", "0", "6", "15"},
            {"1", "Yahrzeit  - Levi", "0", "6", "15"},
            {"2", "Azkara - Moshe ben Sara", "0", "6", "15"},
            {"3", "Azkara - Moshe", "0", "6", "15"}}));  // cut at the NUL
}

// A missing tariff and one that is not a number both give fee 0, and the link is still written.
// The link ids count up from 1 in row order.
TEST_F(MembersTest, FeeLinkForEveryRowAlsoWithoutTariff) {
  Convert(
      MemberTable({{{"ID", "1"}, {"tariff", "3"}}, {{"ID", "2"}}, {{"ID", "3"}, {"tariff", "x"}}}));
  EXPECT_EQ(Query("SELECT id, fee_id, member_id FROM fees_members ORDER BY id"),
            (Rows{{"1", "3", "1"}, {"2", "0", "2"}, {"3", "0", "3"}}));
}

// An empty ID reads as 0, which the placeholder already has. The expected error count is 0: the
// refused member is not reported as a failed row, and the converter goes on with the rest of that
// row.
TEST_F(MembersTest, MemberIdZeroCollidesWithThePlaceholderButKeepsItsRecords) {
  EXPECT_EQ(Convert(MemberTable({{{"ID", ""},
                                  {"privt", "Lost"},
                                  {"tariff", "2"},
                                  {"D_leda", "2010-03-01 00:00:00"},
                                  {"det_P_av", "2010-03-01 00:00:00"}},
                                 {{"ID", "1"}, {"privt", "Kept"}}})),
            0);
  // Member 0 still has a NULL name, so "Lost" neither replaced the placeholder nor changed it.
  EXPECT_EQ(Query("SELECT id, fname FROM members ORDER BY id"),
            (Rows{{"0", std::nullopt}, {"1", "Kept"}}));
  // The birthday (-1) and the father's obligation (0) are written under member 0.
  EXPECT_EQ(Query("SELECT member_id, pref FROM member_prefs ORDER BY id"),
            (Rows{{"0", "-1"}, {"0", "0"}}));
  EXPECT_EQ(Query("SELECT fee_id, member_id FROM fees_members ORDER BY id"),
            (Rows{{"2", "0"}, {"0", "1"}}));
}

// A missing column fails each row at that column, counted once per row; the statements of the
// row before it stay written.
TEST_F(MembersTest, MissingColumnFailsEachRowOnceKeepingEarlierStatements) {
  // Member 1 has a date for each kind of record, so the records that are left show how far the row
  // got. Member 2 has no wedding and no date for the mother, yet still has to fail, because the
  // column is missing for every row.
  const std::vector<Member> members = {
      {{"ID", "1"},
       {"D_leda", "2010-03-01 00:00:00"},
       {"dat_married", "2009-05-17 00:00:00"},
       {"det_P_av", "2010-03-01 00:00:00"},
       {"det_P_em", "2010-03-01 00:00:00"}},
      {{"ID", "2"}, {"D_leda", "2011-02-14 00:00:00"}, {"det_P_av", "2011-02-14 00:00:00"}},
  };
  // Before the members insert: the birthday and wedding records stay, nothing after them.
  EXPECT_EQ(Convert(MemberTable(members, Without(kMemberColumns, "zhot"))), 2);
  EXPECT_EQ(Query("SELECT id FROM members"), (Rows{{"0"}}));
  // The order of the statements can be read here: birthday (-1) and wedding (-2) come before the
  // members insert, while the father's obligation (0) comes after it and is absent for both
  // members.
  EXPECT_EQ(Query("SELECT member_id, pref FROM member_prefs ORDER BY id"),
            (Rows{{"1", "-1"}, {"1", "-2"}, {"2", "-1"}}));
  EXPECT_TRUE(Query("SELECT * FROM fees_members").empty());

  // After it: the member, the fee link and the father's obligation stay.
  EXPECT_EQ(Convert(MemberTable(members, Without(kMemberColumns, "det_P_em"))), 2);
  EXPECT_EQ(Query("SELECT id FROM members ORDER BY id"), (Rows{{"0"}, {"1"}, {"2"}}));
  // Each member has a single record with pref 0, the father's. Member 1 also has a date for the
  // mother, which would have given a second one had the row not stopped at that column.
  EXPECT_EQ(Query("SELECT member_id, pref FROM member_prefs ORDER BY id"),
            (Rows{{"1", "-1"}, {"1", "-2"}, {"1", "0"}, {"2", "-1"}, {"2", "0"}}));
  // Both links exist, so the fee link is written before the mother's obligation is read.
  EXPECT_EQ(Query("SELECT member_id FROM fees_members ORDER BY id"), (Rows{{"1"}, {"2"}}));
}

// The other columns of a numbered obligation are read only when it has a date.
TEST_F(MembersTest, NumberedObligationColumnsReadOnlyWithADate) {
  // The column taken out is the second name of the last numbered obligation. Member 1 has no date
  // there and member 2 has the no-date value, so neither row reaches the missing column; member 3
  // does, and is the one error expected.
  const auto columns = Without(kMemberColumns, "שם_חיוב_שני2");
  EXPECT_EQ(Convert(MemberTable({{{"ID", "1"}},
                                 {{"ID", "2"}, {"תאריך_חיוב_לועזי2", "1900-01-01 00:00:00"}},
                                 {{"ID", "3"}, {"תאריך_חיוב_לועזי2", "2010-03-01 00:00:00"}}},
                                columns)),
            1);
  // Member 3 is stored although its row failed, because the numbered obligations are handled after
  // the members insert.
  EXPECT_EQ(Query("SELECT id FROM members ORDER BY id"), (Rows{{"0"}, {"1"}, {"2"}, {"3"}}));
  // No record is left for member 3 either: its names are read before the record is written, so the
  // failure comes first.
  EXPECT_TRUE(Query("SELECT * FROM member_prefs").empty());
}

// A missing table is an error of the whole conversion and not of a row: the exception leaves the
// converter, and the count of failed rows stays 0.
TEST_F(MembersTest, MissingTableIsNotCaughtByTheRowGuard) {
  EXPECT_THROW(Convert(Table("TBother", {}, {})), CDBException);
  EXPECT_EQ(m_target->run.counters.MemberRowErrors, 0);
  // The placeholder comes first.
  EXPECT_EQ(Query("SELECT id FROM members"), (Rows{{"0"}}));
}

}  // namespace
