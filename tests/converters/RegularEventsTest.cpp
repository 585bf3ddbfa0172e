/*
 * Runs ConvertRegularEvents over small event tables and reads back the settings it writes. One
 * source row becomes two settings, a name and a time, whose keys end in the row's ID minus one,
 * with a t before it for the time. Rows that share a key overwrite each other, so source order
 * decides which texts remain.
 */
#include <gtest/gtest.h>

#include "ConvertedTarget.h"

namespace testing_support {
namespace {

using Cells = std::vector<Cell>;

TEST(ConvertRegularEvents, WritesNameAndTimeSettingsByPosition) {
  ConvertedTarget target;
  target.Convert({Table("TBeroeimkvoeim", {"ID", "אירוע", "זמן"},
                        {
                            Row({"1", "שיעור דף יומי", "05:45"}),
                            Row({"5", "שיעור לנשים - יום ג'", "10 דק' לפני השקיעה"}),
                            Row({"12", "first", " 7:00 "}),
                            // The same number again: the later row's texts remain.
                            Row({"12", "second", "08:00"}),
                            // No number: position -1.
                            Row({"", "empty id", ""}),
                            Row({std::nullopt, "null id", std::nullopt}),
                            Row({"abc", "text id", "x"}),
                        })},
                 {&ConvertRegularEvents});

  // ID 12 gives regular_event_11 and regular_event_t11. Empty, null and non-numeric IDs all land
  // on position -1, where the last of them, "abc", supplies both texts. Names sort as text, which
  // puts 11 before 4 and the t keys last.
  EXPECT_EQ(target.Query("SELECT name, value FROM settings WHERE name LIKE 'regular_event_%' "
                         "ORDER BY name"),
            (Rows{
                Cells{"regular_event_-1", "text id"},
                Cells{"regular_event_0", "שיעור דף יומי"},
                Cells{"regular_event_11", "second"},
                Cells{"regular_event_4", "שיעור לנשים - יום ג'"},
                Cells{"regular_event_t-1", "x"},
                Cells{"regular_event_t0", "05:45"},
                Cells{"regular_event_t11", "08:00"},
                Cells{"regular_event_t4", "10 דק' לפני השקיעה"},
            }));
}

TEST(ConvertRegularEvents, EmptyTableWritesNoSetting) {
  ConvertedTarget target;
  target.Convert({Table("TBeroeimkvoeim", {"ID", "אירוע", "זמן"}, {})}, {&ConvertRegularEvents});
  EXPECT_TRUE(target.Query("SELECT * FROM settings").empty());
}

}  // namespace
}  // namespace testing_support
