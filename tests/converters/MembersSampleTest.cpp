// The members converter on the fixture databases: members, member_prefs and fees_members must
// hold exactly the rows worked out from each fixture's JSON truth by members_expected.py
// (every column, ids included), whether the rows come from the JSON or from the real .mdb.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ConvertedTarget.h"
#include "access/AccessFile.h"

using namespace testing_support;

namespace {

// A JSON null becomes an empty Cell and stays distinct from an empty text. Other values must be
// JSON strings, numbers included, or get throws.
Rows RowsOf(const nlohmann::json& rows) {
  Rows out;
  for (const auto& row : rows) {
    std::vector<Cell> cells;
    for (const auto& cell : row)
      cells.push_back(cell.is_null() ? Cell() : Cell(cell.get<std::string>()));
    out.push_back(std::move(cells));
  }
  return out;
}

enum class From { kJson, kMdb };

// One run of the test: which fixture, read from which source, in which interface language.
struct Case {
  std::string fixture;  // name under tests/data, without extension
  From from;
  bool english;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.fixture << (c.from == From::kJson ? " from JSON" : " from .mdb")
      << (c.english ? ", English" : ", Hebrew");
}

// GoogleTest allows no hyphen in a test name, so each becomes an underscore: v1-sample from the
// .mdb in English is named v1_sample_mdb_english.
std::string Name(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.fixture + (info.param.from == From::kJson ? "_json" : "_mdb") +
                     (info.param.english ? "_english" : "_hebrew");
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

class MembersSampleTest : public ::testing::TestWithParam<Case> {};

TEST_P(MembersSampleTest, ConvertsToTheExpectedRows) {
  const Case& param = GetParam();
  const nlohmann::json expected = LoadJson(TestData(param.fixture + ".members-expected.json"));

  CDatabase source;
  if (param.from == From::kJson)
    source.Open(MakeMemorySource(TablesFromJson(LoadJson(TestData(param.fixture + ".json")))));
  else
    source.Open(OpenAccessFile(U(TestData(param.fixture + ".mdb"))));
  ConvertedTarget target(param.english);
  target.Convert(source, {&ConvertMembers});
  // The count of failed rows is part of the expected data, so a row that fails without being meant
  // to is noticed even before the tables are compared.
  EXPECT_EQ(target.run.counters.MemberRowErrors, expected.at("member_row_errors").get<int>());

  // SELECT * ties the expected rows to the column order of the schema: a column added or moved
  // there needs new expected files. Among the three tables, member_prefs alone has a separate
  // expectation for each language, as its comments are translated.
  EXPECT_EQ(target.Query("SELECT * FROM members ORDER BY id"), RowsOf(expected.at("members")));
  EXPECT_EQ(target.Query("SELECT * FROM member_prefs ORDER BY id"),
            RowsOf(expected.at(param.english ? "member_prefs_english" : "member_prefs_hebrew")));
  EXPECT_EQ(target.Query("SELECT * FROM fees_members ORDER BY id"),
            RowsOf(expected.at("fees_members")));
}

// Both databases are read from JSON and from the .mdb, so a difference between the two readers
// shows up as one failing case of a pair. The one with the missing column runs in Hebrew alone.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MembersSampleTest,
    ::testing::Values(Case{"v1-sample", From::kJson, false}, Case{"v1-sample", From::kJson, true},
                      Case{"v1-sample", From::kMdb, false}, Case{"v1-sample", From::kMdb, true},
                      Case{"v1-members-missing-obligation-column", From::kJson, false},
                      Case{"v1-members-missing-obligation-column", From::kMdb, false}),
    Name);

}  // namespace
