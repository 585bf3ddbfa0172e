#include <array>
#include <set>
#include <string_view>
#include <tuple>

#include "converters/Converters.h"
#include "converters/SourceReading.h"
#include "hebcal/WeeklyPortions.h"

namespace {

// The value columns of TBeroeihashboa, in reading order.
constexpr std::array<std::u16string_view, 41> kValueColumns = {
    u"קורא_בתורה",
    u"חזן_ערבית",
    u"חזן_שחרית",
    u"חזן_מוסף",
    u"סעודה_שלישית",
    u"דבר_תורה",
    u"זמן_מנחה_גדולה_ערב_שבת",
    u"זמן_מנחה_וקבלת_שבת",
    u"זמן_שחרית_מניין_א",
    u"זמן_שחרית_מניין_ב",
    u"זמן_מנחה_מניין_א",
    u"זמן_מנחה_מניין_ב",
    u"זמן_מנחה_מניין_ג",
    u"זמן_ערבית_מוצש",
    u"ארוע_נוסף1",
    u"ארוע_נוסף2",
    u"ארוע_נוסף3",
    u"ארוע_נוסף4",
    u"זמן_נוסף1",
    u"זמן_נוסף2",
    u"זמן_נוסף3",
    u"זמן_נוסף4",
    u"זמן_שחרית_חול1",
    u"זמן_שחרית_חול2",
    u"זמן_שחרית_חול3",
    u"זמן_מנחה_חול1",
    u"זמן_מנחה_חול2",
    u"זמן_מנחה_חול3",
    u"זמן_ערבית_חול1",
    u"זמן_ערבית_חול2",
    u"זמן_ערבית_חול3",
    u"ארועי_השבוע0",
    u"ארועי_השבוע1",
    u"ארועי_השבוע2",
    u"ארועי_השבוע3",
    u"ארועי_השבוע4",
    u"זמן_ארועי_השבוע0",
    u"זמן_ארועי_השבוע1",
    u"זמן_ארועי_השבוע2",
    u"זמן_ארועי_השבוע3",
    u"זמן_ארועי_השבוע4",
};

// The source column of each week_events value, in the statement's order (s_0 to s_11,
// sa_8 to sa_11, sr_0 to sr_5, w_0 to w_13, wa_9 to wa_13). sr_6 and sr_7 have none.
constexpr std::array<std::u16string_view, 41> kTargetSources = {
    // s_0 to s_11
    u"זמן_מנחה_גדולה_ערב_שבת",
    u"זמן_מנחה_וקבלת_שבת",
    u"זמן_שחרית_מניין_א",
    u"זמן_שחרית_מניין_ב",
    u"זמן_מנחה_מניין_א",
    u"זמן_מנחה_מניין_ב",
    u"זמן_מנחה_מניין_ג",
    u"זמן_ערבית_מוצש",
    u"זמן_נוסף1",
    u"זמן_נוסף2",
    u"זמן_נוסף3",
    u"זמן_נוסף4",
    // sa_8 to sa_11
    u"ארוע_נוסף1",
    u"ארוע_נוסף2",
    u"ארוע_נוסף3",
    u"ארוע_נוסף4",
    // sr_0 to sr_5
    u"קורא_בתורה",
    u"חזן_ערבית",
    u"חזן_שחרית",
    u"חזן_מוסף",
    u"סעודה_שלישית",
    u"דבר_תורה",
    // w_0 to w_13
    u"זמן_שחרית_חול1",
    u"זמן_שחרית_חול2",
    u"זמן_שחרית_חול3",
    u"זמן_מנחה_חול1",
    u"זמן_מנחה_חול2",
    u"זמן_מנחה_חול3",
    u"זמן_ערבית_חול1",
    u"זמן_ערבית_חול2",
    u"זמן_ערבית_חול3",
    u"זמן_ארועי_השבוע0",
    u"זמן_ארועי_השבוע1",
    u"זמן_ארועי_השבוע2",
    u"זמן_ארועי_השבוע3",
    u"זמן_ארועי_השבוע4",
    // wa_9 to wa_13
    u"ארועי_השבוע0",
    u"ארועי_השבוע1",
    u"ארועי_השבוע2",
    u"ארועי_השבוע3",
    u"ארועי_השבוע4",
};

constexpr std::u16string_view kInsert =
    u"REPLACE INTO week_events (date, s_0, s_1, s_2, s_3, s_4, s_5, s_6, s_7, s_8, s_9, s_10, "
    u"s_11, sa_8, sa_9, sa_10, sa_11, sr_0, sr_1, sr_2, sr_3, sr_4, sr_5, w_0, w_1, w_2, w_3, "
    u"w_4, w_5, w_6, w_7, w_8, w_9, w_10, w_11, w_12, w_13, wa_9, wa_10, wa_11, wa_12, wa_13) "
    u"VALUES('%0.4d-%0.2d-%0.2d', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', "
    u"'%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', "
    u"'%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', '%s', "
    u"'%s', '%s', '%s')";

// Where each target value stands among the values read; a name missing from the reading list
// stops the build.
constexpr std::array<std::size_t, kTargetSources.size()> TargetReadingIndexes() {
  std::array<std::size_t, kTargetSources.size()> indexes{};
  for (std::size_t i = 0; i < kTargetSources.size(); ++i) {
    std::size_t j = 0;
    while (j < kValueColumns.size() && kValueColumns[j] != kTargetSources[i]) ++j;
    if (j == kValueColumns.size()) throw "a target column without a source column";
    indexes[i] = j;
  }
  return indexes;
}
constexpr auto kTargetIndexes = TargetReadingIndexes();

// One name for the schedule and for each of its weeks, as the progress window shows it.
constexpr Message kWeeklySchedule{u"weekly schedule", u"לוח הזמנים השבועי"};

constexpr TargetRecord kWeekRecords[] = {
    {.table = u"week_events", .kind = kWeeklySchedule, .date = u"date"},
};

}  // namespace

const SourceTable kWeekEventsTable{
    .name = u"TBeroeihashboa", .kind = kWeeklySchedule, .records = kWeekRecords};

// Each week of the schedule goes under the civil date of its Shabbat; a later week that comes
// to the same date replaces the earlier one.
void ConvertWeekEvents(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kWeekEventsTable.name];
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> shabbatot;
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kWeekEventsTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString year;
  CString portion;
  std::array<CString, kValueColumns.size()> values;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"שנה", year);
    ReadField(recordset, u"פרשה", portion);
    for (std::size_t i = 0; i < kValueColumns.size(); ++i)
      ReadField(recordset, kValueColumns[i], values[i]);

    const HebrewDate shabbat = ShabbatOfPortion(year, portion);
    if (!shabbatot.emplace(shabbat.year, shabbat.month, shabbat.day).second)
      ++tally.leftOut[LeftOutRule::kWeekReplaced];
    std::array<CString, kTargetSources.size()> escaped;
    for (std::size_t i = 0; i < kTargetSources.size(); ++i)
      escaped[i] = EscapeQuotes(values[kTargetIndexes[i]]);
    target.Execute(kInsert, shabbat.year, shabbat.month, shabbat.day, escaped);
    recordset.MoveNext();
  }
  recordset.Close();
}
