#include <set>

#include "converters/Converters.h"
#include "converters/SourceReading.h"

namespace {
// Each is two settings, its name and its time: the record is its name's.
constexpr TargetRecord kEventRecords[] = {
    {.table = u"settings",
     .kind = {u"regular event", u"אירוע קבוע"},
     .rowsWhere = u"name LIKE 'regular\\_event\\_%' ESCAPE '\\' AND name NOT LIKE "
                  u"'regular\\_event\\_t%' ESCAPE '\\'",
     .name = u"value"},
};
}  // namespace

const SourceTable kRegularEventsTable{.name = u"TBeroeimkvoeim",
                                      .kind = {u"regular events", u"אירועים קבועים"},
                                      .records = kEventRecords};

// Each regular event becomes two settings, its name and its time, keyed by its position
// (the source number less one); a later row with the same number overwrites them.
void ConvertRegularEvents(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& tally = run.tallies[kRegularEventsTable.name];
  std::set<std::int32_t> positions;
  CRecordset recordset(&source);
  recordset.Open(AllRowsOf(kRegularEventsTable));
  if (!recordset.IsBOF()) recordset.MoveFirst();
  CString value;
  while (!recordset.IsEOF()) {
    ReadField(recordset, u"ID", value);
    // Wraps at the 32-bit limit instead of overflowing.
    const auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(ToInt(value)) - 1u);
    if (!positions.insert(position).second) ++tally.leftOut[LeftOutRule::kRegularEventReplaced];
    CString event;
    ReadField(recordset, u"אירוע", event);
    CString time;
    ReadField(recordset, u"זמן", time);

    target.Execute(u"REPLACE INTO settings (name, value) VALUES('regular_event_%d', '%s')",
                   position, EscapeQuotes(event));
    target.Execute(u"REPLACE INTO settings (name, value) VALUES('regular_event_t%d', '%s')",
                   position, EscapeQuotes(time));
    recordset.MoveNext();
  }
  recordset.Close();
}
