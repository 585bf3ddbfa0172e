#include <limits>
#include <vector>

#include "converters/Converters.h"
#include "converters/HallFormat.h"
#include "converters/SourceReading.h"

namespace {

// A zone is named by its source row: its statement carries no values.
constexpr TargetRecord kZoneRecords[] = {
    {.table = u"seats_mapping", .kind = {u"seat zone", u"אזור מושבים"}},
};

// Source positions and sizes are in units of 40 hall points.
constexpr double kSourceUnit = 40.0;
constexpr std::int32_t kCellSize = 20;

// Truncates toward zero; a value beyond the 32-bit range gives the nearest limit.
std::int32_t TruncateToInt32(double v) {
  if (v <= std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Left or top edge of the cell at a row or seat number counted from 1; wraps at the 32-bit
// limits instead of overflowing.
std::int32_t CellOffset(std::int32_t number) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(number) - 1u) *
                                   static_cast<std::uint32_t>(kCellSize));
}

// Places the working item at a source position with the ark's size, as a non-seat with a label.
void PlaceFixture(HallItem& item, double x, double y, double w, double h, const CString& label) {
  item.x = TruncateToInt32(x * kSourceUnit);
  item.y = TruncateToInt32(y * kSourceUnit);
  item.width = TruncateToInt32(w * kSourceUnit);
  item.height = TruncateToInt32(h * kSourceUnit);
  item.isSeat = 0;
  item.label = label;
}

// Appends one item per TBmap cell of the zone, in source order. The working item keeps what
// the previous cell left in fields a cell does not set.
void AppendCells(CDatabase& source, const CString& zone, HallItem& item,
                 std::vector<HallItem>& items) {
  CRecordset cells(&source);
  cells.Open(AllRowsOf(kSeatsTable) + Format(u" WHERE אזור='%s'", EscapeQuotes(zone)));
  if (!cells.IsBOF()) cells.MoveFirst();
  CString value;
  while (!cells.IsEOF()) {
    ReadField(cells, u"עמוד", value);
    item.isSeat = ToInt(value) == 0 ? 1 : 0;
    ReadField(cells, u"שורה", value);
    item.y = CellOffset(ToInt(value));
    ReadField(cells, u"כיסא", value);
    item.x = CellOffset(ToInt(value));
    if (item.isSeat) {
      ReadField(cells, u"family", item.label);
      ReadField(cells, u"privt", item.firstName);
    } else {
      item.label.assign(1, u'#');  // not = u"#", in which GCC 12 sees a false overlap
      item.firstName.clear();
    }
    items.push_back(item);
    item.label.clear();
    item.firstName.clear();
    cells.MoveNext();
  }
  cells.Close();
}

}  // namespace

const SourceTable kSeatZonesTable{
    .name = u"TBezormap", .kind = {u"seat zones", u"אזורי מושבים"}, .records = kZoneRecords};
const SourceTable kSeatsTable{
    .name = u"TBmap", .kind = {u"seats", u"מושבים"}, .cellsOf = &kSeatZonesTable};

// One seats_mapping row per zone: the ark and the bimah when they lie in view, then the zone's
// cells, drawn into the hall value with the list's bounding box.
void ConvertSeatsMap(CDatabase& source, TargetWriter& target, RunContext& run) {
  TableTally& cellTally = run.tallies[kSeatsTable.name];
  CRecordset zones(&source);
  zones.Open(AllRowsOf(kSeatZonesTable));
  if (!zones.IsBOF()) zones.MoveFirst();
  CString zone;
  CString value;
  while (!zones.IsEOF()) {
    ReadField(zones, u"אזור", zone);
    ReadField(zones, u"ארוןX", value);
    const double arkX = ToReal(value);
    ReadField(zones, u"ארוןY", value);
    const double arkY = ToReal(value);
    ReadField(zones, u"תיבהX", value);
    const double bimahX = ToReal(value);
    ReadField(zones, u"תיבהY", value);
    const double bimahY = ToReal(value);
    ReadField(zones, u"ארוןW", value);
    const double width = ToReal(value);
    ReadField(zones, u"ארוןH", value);
    const double height = ToReal(value);

    std::vector<HallItem> items;
    HallItem item;
    if (arkX >= -width && arkY >= -height) {
      PlaceFixture(item, arkX, arkY, width, height, u"ארון קודש");
      items.push_back(item);
      item.label.clear();
    }
    // The source has no size of the bimah's own: it takes the ark's.
    if (bimahX >= -width && bimahY >= -height) {
      PlaceFixture(item, bimahX, bimahY, width, height, u"בימה");
      items.push_back(item);
      item.label.clear();
    }
    item.width = kCellSize;
    item.height = kCellSize;
    const std::size_t fixtures = items.size();
    AppendCells(source, zone, item, items);
    if (const std::optional<CDatabase::RowPlace> row = source.CurrentRow())
      cellTally.rowsFor[row->row] = static_cast<long long>(items.size() - fixtures);

    const HallValue hall = SerializeHall(items);
    target.ExecuteWithBlob(
        u"INSERT INTO seats_mapping (name, hall, bound_x1, bound_y1, bound_x2, bound_y2) "
        u"VALUES('%s', ?, %d, %d, %d, %d)",
        hall.bytes, EscapeQuotes(zone), hall.x1, hall.y1, hall.x2, hall.y2);
    zones.MoveNext();
  }
  zones.Close();
}
