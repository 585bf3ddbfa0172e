// Week events: each schedule week under the civil date of its Shabbat, every text copied as is.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConvertedTarget.h"

using namespace testing_support;

namespace {

// Each week_events column with the TBeroeihashboa column it comes from.
const std::vector<std::pair<std::string, std::string>> kTargetSources = {
    {"s_0", "זמן_מנחה_גדולה_ערב_שבת"},
    {"s_1", "זמן_מנחה_וקבלת_שבת"},
    {"s_2", "זמן_שחרית_מניין_א"},
    {"s_3", "זמן_שחרית_מניין_ב"},
    {"s_4", "זמן_מנחה_מניין_א"},
    {"s_5", "זמן_מנחה_מניין_ב"},
    {"s_6", "זמן_מנחה_מניין_ג"},
    {"s_7", "זמן_ערבית_מוצש"},
    {"s_8", "זמן_נוסף1"},
    {"s_9", "זמן_נוסף2"},
    {"s_10", "זמן_נוסף3"},
    {"s_11", "זמן_נוסף4"},
    {"sa_8", "ארוע_נוסף1"},
    {"sa_9", "ארוע_נוסף2"},
    {"sa_10", "ארוע_נוסף3"},
    {"sa_11", "ארוע_נוסף4"},
    {"sr_0", "קורא_בתורה"},
    {"sr_1", "חזן_ערבית"},
    {"sr_2", "חזן_שחרית"},
    {"sr_3", "חזן_מוסף"},
    {"sr_4", "סעודה_שלישית"},
    {"sr_5", "דבר_תורה"},
    {"w_0", "זמן_שחרית_חול1"},
    {"w_1", "זמן_שחרית_חול2"},
    {"w_2", "זמן_שחרית_חול3"},
    {"w_3", "זמן_מנחה_חול1"},
    {"w_4", "זמן_מנחה_חול2"},
    {"w_5", "זמן_מנחה_חול3"},
    {"w_6", "זמן_ערבית_חול1"},
    {"w_7", "זמן_ערבית_חול2"},
    {"w_8", "זמן_ערבית_חול3"},
    {"w_9", "זמן_ארועי_השבוע0"},
    {"w_10", "זמן_ארועי_השבוע1"},
    {"w_11", "זמן_ארועי_השבוע2"},
    {"w_12", "זמן_ארועי_השבוע3"},
    {"w_13", "זמן_ארועי_השבוע4"},
    {"wa_9", "ארועי_השבוע0"},
    {"wa_10", "ארועי_השבוע1"},
    {"wa_11", "ארועי_השבוע2"},
    {"wa_12", "ארועי_השבוע3"},
    {"wa_13", "ארועי_השבוע4"},
};

// "date, s_0, ..., wa_13, sr_6, sr_7": the written columns, then the two never written.
std::string SelectColumns() {
  std::string columns = "date";
  for (const auto& [target, source] : kTargetSources) columns += ", " + target;
  return columns + ", sr_6, sr_7";
}

// A source table with the year, the portion and the value columns (in table order).
struct Week {
  std::string year;
  std::string portion;
  std::map<std::string, Cell> values;  // by source column; others NULL
};

MemoryTable WeekTable(const std::vector<Week>& weeks, const std::string& without = "") {
  std::vector<std::string> columns = {"ID", "שנה", "פרשה"};
  for (const auto& [target, source] : kTargetSources)
    if (source != without) columns.push_back(source);
  std::vector<SourceRow> rows;
  int id = 0;
  for (const Week& week : weeks) {
    std::vector<Cell> cells = {std::to_string(++id), week.year, week.portion};
    for (const auto& [target, source] : kTargetSources) {
      if (source == without) continue;
      auto found = week.values.find(source);
      cells.push_back(found != week.values.end() ? found->second : std::nullopt);
    }
    rows.push_back(Row(cells));
  }
  return Table("TBeroeihashboa", columns, std::move(rows));
}

Rows ConvertWeeks(std::vector<MemoryTable> tables) {
  ConvertedTarget target;
  target.Convert(std::move(tables), {&ConvertWeekEvents});
  return target.Query("SELECT " + SelectColumns() + " FROM week_events ORDER BY date");
}

// A row as the converter should write it: the date, the week's values ('' for NULL), then
// sr_6 and sr_7 NULL.
std::vector<Cell> Expected(const std::string& date, const std::map<std::string, Cell>& values) {
  std::vector<Cell> row = {date};
  for (const auto& [target, source] : kTargetSources) {
    auto found = values.find(source);
    row.push_back(found != values.end() && found->second ? *found->second : "");
  }
  row.push_back(std::nullopt);
  row.push_back(std::nullopt);
  return row;
}

TEST(ConvertWeekEvents, EachValueLandsInItsColumn) {
  Week week{"תשע", "נח", {}};
  for (const auto& [target, source] : kTargetSources) week.values[source] = "<" + source + ">";
  const Rows rows = ConvertWeeks({WeekTable({week})});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], Expected("2009-10-24", week.values));
}

TEST(ConvertWeekEvents, TextsAreCopiedAsTheyAre) {
  const Week week{"תשע",
                  "נח",
                  {{"קורא_בתורה", "ג'ורג' צ'רנוביץ"},
                   {"זמן_שחרית_מניין_א", " 06:30 "},
                   {"ארוע_נוסף1", "שיעור ''מיוחד''"},
                   {"ארועי_השבוע0", "שבת \"מברכים\"\nשורה שנייה"},
                   {"זמן_נוסף1", ""}}};
  const Rows rows = ConvertWeeks({WeekTable({week})});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], Expected("2009-10-24", week.values));
}

TEST(ConvertWeekEvents, DateOfTheShabbatOfThePortion) {
  const std::vector<std::pair<Week, std::string>> cases = {
      {{"תשע", "נח", {}}, "2009-10-24"},
      {{"תש\"ע", "בשלח - שבת שירה", {}}, "2010-01-30"},
      {{"תשסט", "בהעלותך : בחו\"ל נשא", {}}, "2009-06-06"},
      // Not read that year under this name: the first Shabbat of the next year.
      {{"תשעא", "בשלח", {}}, "2011-10-01"},
      // The year with its thousands counts them twice: 5770 + 5000.
      {{"ה'תשע", "נח", {}}, "7009-11-11"},
      // A geresh is no apostrophe: the letters add up to 775.
      {{"ה׳תשע", "נח", {}}, "2014-10-25"},
  };
  for (const auto& [week, date] : cases) {
    SCOPED_TRACE(week.year + " " + week.portion);
    const Rows rows = ConvertWeeks({WeekTable({week})});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], date);
  }
}

TEST(ConvertWeekEvents, LaterWeekOfTheSameDateIsKept) {
  const Rows rows = ConvertWeeks({WeekTable({
      {"תשע", "נח", {{"קורא_בתורה", "first"}}},
      {"תשע", "בשלח", {{"קורא_בתורה", "unmatched"}}},  // 2010-09-11
      {"תש\"ע", "נח", {{"קורא_בתורה", "second"}}},
      {"תשע", "לך  לך", {{"קורא_בתורה", "also unmatched"}}},  // 2010-09-11
  })});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], Expected("2009-10-24", {{"קורא_בתורה", "second"}}));
  EXPECT_EQ(rows[1], Expected("2010-09-11", {{"קורא_בתורה", "also unmatched"}}));
}

TEST(ConvertWeekEvents, EmptyTableWritesNothingAndMissingPartsLeave) {
  EXPECT_TRUE(ConvertWeeks({WeekTable({})}).empty());
  EXPECT_THROW(ConvertWeeks({}), CDBException);
  EXPECT_THROW(ConvertWeeks({WeekTable({{"תשע", "נח", {}}}, "זמן_ארועי_השבוע4")}), CDBException);
}

// The civil date of each sample week by its ID, worked out from the calendar of the Land of
// Israel for 5769, 5770 and 5775 (and the year 10770 for ID 62). IDs 61 and 64 name no
// portion read in 5770 and fall on the first Shabbat of 5771.
const std::map<int, std::string> kSampleDates = {
    {1, "2009-06-06"},  {2, "2009-06-13"},  {3, "2009-06-20"},  {4, "2009-06-27"},
    {5, "2009-07-04"},  {6, "2009-07-11"},  {7, "2009-07-18"},  {8, "2009-07-25"},
    {9, "2009-08-01"},  {10, "2009-08-08"}, {11, "2009-08-15"}, {12, "2009-08-22"},
    {13, "2009-08-29"}, {14, "2009-09-05"}, {15, "2009-09-12"}, {16, "2009-09-19"},
    {17, "2009-09-26"}, {18, "2009-10-03"}, {19, "2009-10-10"}, {20, "2009-10-17"},
    {21, "2009-10-24"}, {22, "2009-10-31"}, {23, "2009-11-07"}, {24, "2009-11-14"},
    {25, "2009-11-21"}, {26, "2009-11-28"}, {27, "2009-12-05"}, {28, "2009-12-12"},
    {29, "2009-12-19"}, {30, "2009-12-26"}, {31, "2010-01-02"}, {32, "2010-01-09"},
    {33, "2010-01-16"}, {34, "2010-01-23"}, {35, "2010-01-30"}, {36, "2010-02-06"},
    {37, "2010-02-13"}, {38, "2010-02-20"}, {39, "2010-02-27"}, {40, "2010-03-06"},
    {41, "2010-03-13"}, {42, "2010-03-20"}, {43, "2010-03-27"}, {44, "2010-04-03"},
    {45, "2010-04-10"}, {46, "2010-04-17"}, {47, "2010-04-24"}, {48, "2010-05-01"},
    {49, "2010-05-08"}, {50, "2010-05-15"}, {51, "2010-05-22"}, {52, "2010-05-29"},
    {53, "2010-06-05"}, {54, "2010-06-12"}, {55, "2010-06-19"}, {56, "2010-06-26"},
    {57, "2010-07-03"}, {58, "2010-07-10"}, {59, "2010-07-17"}, {60, "2010-07-24"},
    {61, "2010-09-11"}, {62, "7009-11-11"}, {63, "2009-10-24"}, {64, "2010-09-11"},
    {65, "2014-10-25"},
};

TEST(ConvertWeekEvents, SampleGivesThePrescribedRows) {
  const nlohmann::json truth = LoadJson(TestData("v1-sample.json"));
  std::map<std::string, std::vector<Cell>> expected;  // by date; a later week replaces
  for (const auto& table : truth["tables"]) {
    if (table["name"] != "TBeroeihashboa") continue;
    std::vector<std::string> columns;
    for (const auto& column : table["columns"]) columns.push_back(column["name"]);
    for (const auto& row : table["rows"]) {
      std::map<std::string, Cell> values;
      for (std::size_t i = 0; i < columns.size(); ++i)
        values[columns[i]] = row[i].is_null() ? Cell() : Cell(row[i].get<std::string>());
      const std::string date = kSampleDates.at(std::stoi(values["ID"].value()));
      expected[date] = Expected(date, values);
    }
  }
  ASSERT_EQ(expected.size(), 63u);

  const Rows rows = ConvertWeeks(TablesFromJson(truth));
  ASSERT_EQ(rows.size(), expected.size());
  auto next = expected.begin();
  for (const auto& row : rows) EXPECT_EQ(row, (next++)->second);
}

}  // namespace
