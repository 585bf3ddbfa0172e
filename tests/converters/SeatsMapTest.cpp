// The seats map: the hall format byte for byte, and the zones and cells it is built from.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConvertedTarget.h"
#include "access/AccessFile.h"
#include "converters/HallFormat.h"

using namespace testing_support;

namespace {

// Order of the cells in the zone rows below: ID, zone name, ark X and Y, bimah X and Y, then the
// width and height that ark and bimah share.
const std::vector<std::string> kZoneColumns = {"ID",    "אזור",  "ארוןX", "ארוןY",
                                               "תיבהX", "תיבהY", "ארוןW", "ארוןH"};
// Cell rows follow this order unless a test gives its own columns: ID, zone, row, seat, column,
// then the two name texts. A non-zero column value marks a cell that is not a seat.
const std::vector<std::string> kCellColumns = {"ID",   "אזור",   "שורה", "כיסא",
                                               "עמוד", "family", "privt"};

// The seats_mapping rows: name, hall bytes, the four bounds.
const char* const kSeatsQuery =
    "SELECT name, hall, bound_x1, bound_y1, bound_x2, bound_y2 FROM seats_mapping ORDER BY rowid";

// A new target for each call keeps runs apart, so a refused duplicate name can come only from the
// tables passed in. Rows return in rowid order, which lets the tests index zones in source order.
Rows ConvertSeats(std::vector<MemoryTable> tables) {
  ConvertedTarget target;
  target.Convert(std::move(tables), {&ConvertSeatsMap});
  return target.Query(kSeatsQuery);
}

// Reads a hall value back, independently of the writer: little-endian fields, UTF-16LE
// texts after their length, and checks the header's count and size and the zero filler.
class HallReader {
 public:
  // Keeps a reference, not a copy, so the string must outlive the reader.
  explicit HallReader(const std::string& bytes) : m_bytes(bytes) {}

  // Walks the value once from m_at = 0 and turns each item into text such as "40,40 80x40 fixed
  // [ארון קודש][]". Format constants are checked on the way and left out of the text. A failed
  // EXPECT does not stop the walk; running off the end does, by an exception.
  std::vector<std::string> Items() {
    const std::int32_t count = I32();
    // The size covers the whole value, header and filler included: 114 in the worked example.
    EXPECT_EQ(I32(), static_cast<std::int32_t>(m_bytes.size())) << "size field";
    EXPECT_EQ(I32(), 0);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < count; ++i) {
      // Each read moves m_at, so the order of these statements is the field order: x, y, width,
      // height, seat flag, then the two labels with fixed markers before and after them.
      std::string item = std::to_string(I32());
      item += "," + std::to_string(I32());
      item += " " + std::to_string(I32());
      item += "x" + std::to_string(I32());
      item += Byte() ? " seat" : " fixed";
      EXPECT_EQ(I32(), -1) << "intValue";
      item += " [" + Text() + "]";
      item += "[" + Text() + "]";
      EXPECT_EQ(Byte(), 255) << "byteValue";
      EXPECT_EQ(Byte() | (Byte() << 8), 0xFFFF) << "shortValue";
      items.push_back(item);
    }
    // The filler is four zero bytes per item: 8 for two items, none for an empty list. Checking
    // the remainder's length first also catches extra or lost bytes in the items.
    EXPECT_EQ(m_bytes.size() - m_at, 4u * static_cast<std::size_t>(count)) << "filler length";
    while (m_at < m_bytes.size()) EXPECT_EQ(Byte(), 0) << "filler at " << m_at;
    return items;
  }

 private:
  // The bound check turns a cut value or a wrong text length into an exception, which fails the
  // test, instead of a read past the end. The cast keeps a byte such as 0xff at 255 rather than
  // -1.
  unsigned Byte() {
    if (m_at >= m_bytes.size()) throw std::runtime_error("hall value too short");
    return static_cast<unsigned char>(m_bytes[m_at++]);
  }
  // Lowest byte first: 72 00 00 00 gives 0x72, which is 114, and four ff bytes give -1.
  std::int32_t I32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= Byte() << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  // The length counts UTF-16 units, not bytes: ארון קודש has length 9 and takes 18 bytes. The
  // result is UTF-8, to compare with the plain literals in the tests.
  std::string Text() {
    const std::int32_t length = I32();
    CString text;
    for (std::int32_t i = 0; i < length; ++i) text += static_cast<char16_t>(Byte() | (Byte() << 8));
    return U8(text);
  }

  const std::string& m_bytes;
  std::size_t m_at = 0;
};

// A NULL hall throws from value(). The reader lives only within this expression, while the cell
// still holds the bytes it refers to.
std::vector<std::string> HallItems(const Cell& hall) { return HallReader(hall.value()).Items(); }

// The indexes follow kSeatsQuery, where the bounds come after name and hall.
std::vector<Cell> Bounds(const std::vector<Cell>& row) { return {row[2], row[3], row[4], row[5]}; }
std::vector<Cell> Bounds(int x1, int y1, int x2, int y2) {
  return {std::to_string(x1), std::to_string(y1), std::to_string(x2), std::to_string(y2)};
}

// Writes the high half of each byte first, two digits per byte, so 114 bytes give 228 digits to
// match kExampleHex.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The worked example: an ark of 2 × 1 at (1, 1), a seat of כהן דוד at row 1, seat 1.
// Header: 2 items, 114 bytes. Ark: (40, 40) 80 × 40, not a seat, label "ארון קודש" (9 units).
// Seat: (0, 0) 20 × 20, labels "כהן" and "דוד". Then 8 zero bytes of filler.
const std::string kExampleHex =
    "02000000"
    "72000000"
    "00000000"
    "28000000"
    "28000000"
    "50000000"
    "28000000"
    "00"
    "ffffffff"
    "09000000"
    "d005e805d505df052000e705d505d305e905"
    "00000000"
    "ff"
    "ffff"
    "00000000"
    "00000000"
    "14000000"
    "14000000"
    "01"
    "ffffffff"
    "03000000"
    "db05d405df05"
    "03000000"
    "d305d505d305"
    "ff"
    "ffff"
    "0000000000000000";

TEST(SerializeHall, WorkedExampleByteForByte) {
  HallItem ark;
  ark.x = 40;
  ark.y = 40;
  ark.width = 80;
  ark.height = 40;
  ark.isSeat = 0;
  ark.label = u"ארון קודש";
  HallItem seat;
  // Position, size and isSeat keep their defaults, which the expected bytes show as (0, 0), 20 ×
  // 20 and 1.
  seat.label = u"כהן";
  seat.firstName = u"דוד";

  const HallValue hall = SerializeHall({ark, seat});
  // 12 header bytes, then 32 per item plus 2 per text unit (50 for the ark, 44 for the seat), then
  // 8 of filler make 114.
  EXPECT_EQ(hall.bytes.size(), 114u);
  EXPECT_EQ(Hex(hall.bytes), kExampleHex);
  EXPECT_EQ(hall.x1, 0);
  EXPECT_EQ(hall.y1, 0);
  // Both far edges come from the ark: 40 + 80 = 120 across and 40 + 40 = 80 down.
  EXPECT_EQ(hall.x2, 120);
  EXPECT_EQ(hall.y2, 80);
}

// With no items there is no edge to take a bound from, so all four are zero, and the size field
// holds just the 12 header bytes.
TEST(SerializeHall, EmptyListIsTheHeaderAloneWithZeroBounds) {
  const HallValue hall = SerializeHall({});
  EXPECT_EQ(Hex(hall.bytes),
            "00000000"
            "0c000000"
            "00000000");
  EXPECT_EQ(std::vector<int>({hall.x1, hall.y1, hall.x2, hall.y2}), std::vector<int>({0, 0, 0, 0}));
}

TEST(SerializeHall, BoundsSpanEveryItemIncludingNegativeOnes) {
  HallItem a;
  a.x = -30;
  a.y = 50;
  a.width = 10;
  a.height = 5;
  HallItem b;
  b.x = 100;
  b.y = -7;
  b.width = 0;
  b.height = 0;
  HallItem wide;  // not the rightmost left edge, but the furthest right edge
  wide.x = 90;
  wide.y = 0;
  wide.width = 200;
  const HallValue hall = SerializeHall({a, b, wide});
  // Each bound may come from a different item: -30 from a, -7 from b, 290 = 90 + 200 from wide,
  // and 55 = 50 + 5 from a.
  EXPECT_EQ(std::vector<int>({hall.x1, hall.y1, hall.x2, hall.y2}),
            std::vector<int>({-30, -7, 290, 55}));
}

// The cells of a zone are counted back from its hall: seats and non-seat cells, not the ark or
// the bimah; bytes that are not a whole list count nothing.
TEST(SerializeHall, CellsAreCountedBackFromTheBytes) {
  HallItem ark{.isSeat = 0, .label = u"ארון קודש"};
  HallItem seat{.label = u"כהן", .firstName = u"דוד"};
  HallItem unnamedSeat;
  // The ark and this item are both non-seats and differ only in their label, so it is "#" that
  // makes this one count as a cell.
  HallItem aisle{.isSeat = 0, .label = u"#"};
  const HallValue hall = SerializeHall({ark, seat, aisle, unnamedSeat});
  // Counts seat, aisle and unnamedSeat; an empty label does not exclude a seat.
  EXPECT_EQ(CountHallCells(hall.bytes), 3);
  EXPECT_EQ(CountHallCells(SerializeHall({}).bytes), 0);
  std::vector<std::uint8_t> cut = hall.bytes;
  // 40 bytes leave the header and 28 of the ark's 50 bytes, while the count field still says 4.
  cut.resize(40);
  EXPECT_FALSE(CountHallCells(cut));
}

TEST(ConvertSeatsMap, WorkedExampleZone) {
  // The ark at (1, 1) is scaled by 40 to (40, 40). The bimah at (-5, -5) lies beyond minus the 2 ×
  // 1 size and is dropped, so the two items of the SerializeHall example remain.
  const Rows rows = ConvertSeats(
      {Table("TBezormap", kZoneColumns, {Row({"1", "אולם", "1", "1", "-5", "-5", "2", "1"})}),
       Table("TBmap", kCellColumns, {Row({"1", "אולם", "1", "1", "0", "כהן", "דוד"})})});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "אולם");
  const std::string& hall = rows[0][1].value();
  EXPECT_EQ(Hex(std::vector<std::uint8_t>(hall.begin(), hall.end())), kExampleHex);
  EXPECT_EQ(Bounds(rows[0]), Bounds(0, 0, 120, 80));
}

// Zone rows with the items they draw; every zone has the cells below only where named.
struct ZoneCase {
  const char* what;
  std::vector<Cell> zone;
  std::vector<std::string> items;
  std::vector<Cell> bounds;
};

TEST(ConvertSeatsMap, ArkAndBimahInclusionAndTruncation) {
  const std::vector<ZoneCase> cases = {
      {"all zero: both at the origin with no size",
       {"1", "z", "0", "0", "0", "0", "0", "0"},
       {"0,0 0x0 fixed [ארון קודש][]", "0,0 0x0 fixed [בימה][]"},
       Bounds(0, 0, 0, 0)},
      {"all NULL reads as zero",
       {"1", "z", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt},
       {"0,0 0x0 fixed [ארון קודש][]", "0,0 0x0 fixed [בימה][]"},
       Bounds(0, 0, 0, 0)},
      {"truncation toward zero; the bimah takes the ark's size",
       {"1", "z", "1.99", "-0.51", "-0.99", "2.999", "1", "1"},
       {"79,-20 40x40 fixed [ארון קודש][]", "-39,119 40x40 fixed [בימה][]"},
       Bounds(-39, -20, 119, 159)},
      {"exactly at minus the size is still in view",
       {"1", "z", "-2", "-1", "0", "0", "2", "1"},
       {"-80,-40 80x40 fixed [ארון קודש][]", "0,0 80x40 fixed [בימה][]"},
       Bounds(-80, -40, 80, 40)},
      {"ark too far left, bimah too far up",
       {"1", "z", "-2.01", "0", "0", "-1.5", "2", "1"},
       {},
       Bounds(0, 0, 0, 0)},
      {"ark too far up; bimah in",
       {"1", "z", "3", "-1.01", "-1", "-1", "2", "1"},
       {"-40,-40 80x40 fixed [בימה][]"},
       Bounds(-40, -40, 40, 0)},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(c.what);
    // TBmap is empty but present, since the converter throws without it; items and bounds then
    // come from the zone row alone.
    const Rows rows = ConvertSeats(
        {Table("TBezormap", kZoneColumns, {Row(c.zone)}), Table("TBmap", kCellColumns, {})});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(HallItems(rows[0][1]), c.items);
    EXPECT_EQ(Bounds(rows[0]), c.bounds);
  }
}

// Row and seat numbers start at 1: x = (seat - 1) * 20 and y = (row - 1) * 20. Row 3, seat 5 lands
// at (80, 40), and row 0 at y = -20, which also moves the top bound.
TEST(ConvertSeatsMap, CellsOfTheZoneInSourceOrder) {
  std::vector<SourceRow> zones = {
      Row({"1", "צד ג'", "-9", "0", "-9", "0", "1", "1"}),  // no ark, no bimah
      Row({"2", "other", "-9", "0", "-9", "0", "1", "1"}),
  };
  // Items must keep this order, not row or seat order. Cell 7 has no zone and cell 8 lacks the
  // apostrophe in its zone name, so neither appears in a hall. A column of -1 marks a non-seat
  // just as 1 does.
  std::vector<SourceRow> cells = {
      Row({"1", "צד ג'", "3", "5", "0", "כהן", "דוד"}),
      Row({"2", "other", "1", "1", "0", "לוי", "משה"}),
      Row({"3", "צד ג'", "0", "1", "1", "ignored", "ignored"}),  // non-seat: "#", names not read
      Row({"4", "צד ג'", "2", "2", "0", std::nullopt, std::nullopt}),
      Row({"5", "צד ג'", "1", "3", "-1", std::nullopt, std::nullopt}),
      Row({"6", "צד ג'", "1", "4", "0", "צ'רנוביץ", "ז'קלין"}),
      Row({"7", std::nullopt, "1", "1", "0", "nowhere", ""}),
      Row({"8", "צד ג", "1", "1", "0", "other zone", ""}),
  };
  const Rows rows = ConvertSeats({Table("TBezormap", kZoneColumns, std::move(zones)),
                                  Table("TBmap", kCellColumns, std::move(cells))});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "צד ג'");
  EXPECT_EQ(HallItems(rows[0][1]), std::vector<std::string>({
                                       "80,40 20x20 seat [כהן][דוד]",
                                       "0,-20 20x20 fixed [#][]",
                                       "20,20 20x20 seat [][]",
                                       "40,0 20x20 fixed [#][]",
                                       "60,0 20x20 seat [צ'רנוביץ][ז'קלין]",
                                   }));
  // The right edge, 80 + 20, and the lower edge, 40 + 20, both come from the first cell.
  EXPECT_EQ(Bounds(rows[0]), Bounds(0, -20, 100, 60));
  EXPECT_EQ(rows[1][0], "other");
  EXPECT_EQ(HallItems(rows[1][1]), std::vector<std::string>({"0,0 20x20 seat [לוי][משה]"}));
}

// Case is ignored but a trailing space is not: MAIN joins Main, while "main " is left out.
TEST(ConvertSeatsMap, ZoneNamesMatchCellsIgnoringLetterCase) {
  const Rows rows = ConvertSeats(
      {Table("TBezormap", kZoneColumns, {Row({"1", "Main", "-9", "0", "-9", "0", "1", "1"})}),
       Table("TBmap", kCellColumns,
             {Row({"1", "MAIN", "1", "1", "0", "a", "b"}),
              Row({"2", "main ", "1", "2", "0", "c", "d"})})});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(HallItems(rows[0][1]), std::vector<std::string>({"0,0 20x20 seat [a][b]"}));
}

// This TBmap has no family or privt column, so the converter must produce the "#" item without
// those names when the column value is non-zero, here 7.
TEST(ConvertSeatsMap, NonSeatCellsNeedNoNameColumns) {
  const Rows rows = ConvertSeats(
      {Table("TBezormap", kZoneColumns, {Row({"1", "z", "-9", "0", "-9", "0", "1", "1"})}),
       Table("TBmap", {"אזור", "שורה", "כיסא", "עמוד"}, {Row({"z", "1", "1", "7"})})});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(HallItems(rows[0][1]), std::vector<std::string>({"0,0 20x20 fixed [#][]"}));
}

// The second z has an ark and a bimah in view, so an empty hall in the result shows that the first
// row was the one kept.
TEST(ConvertSeatsMap, EmptyZoneAndDuplicateName) {
  const Rows rows = ConvertSeats({Table("TBezormap", kZoneColumns,
                                        {Row({"1", "z", "-9", "0", "-9", "0", "1", "1"}),
                                         Row({"2", "z", "0", "0", "0", "0", "1", "1"})}),
                                  Table("TBmap", kCellColumns, {})});
  // Every zone row gives an insert; the second with the same name is refused.
  ASSERT_EQ(rows.size(), 1u);
  // The explicit length 12 is needed because the literal starts with a zero byte, which would
  // otherwise end the string at once. Its fields are count 0, size 12 and 0.
  EXPECT_EQ(rows[0][1], std::string("\0\0\0\0\x0c\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(Bounds(rows[0]), Bounds(0, 0, 0, 0));
}

// The error must reach the caller as a CDBException rather than end in an empty result. The second
// call supplies a zone row, so there is a zone whose cells are needed.
TEST(ConvertSeatsMap, MissingTablesLeaveTheConverter) {
  EXPECT_THROW(ConvertSeats({Table("TBmap", kCellColumns, {})}), CDBException);
  EXPECT_THROW(ConvertSeats({Table("TBezormap", kZoneColumns,
                                   {Row({"1", "z", "0", "0", "0", "0", "0", "0"})})}),
               CDBException);
}

// The sample's three zones: the ark and bimah worked out by hand from their six reals, the
// cells taken from TBmap in source order.
TEST(ConvertSeatsMap, SampleGivesThePrescribedRows) {
  const nlohmann::json truth = LoadJson(TestData("v1-sample.json"));
  struct Zone {
    std::string name;
    // Ark and bimah items in HallItems form; the second zone draws only its bimah.
    std::vector<std::string> fixtures;
  };
  const std::vector<Zone> zones = {
      {"עזרת גברים", {"400,20 80x60 fixed [ארון קודש][]", "380,250 80x60 fixed [בימה][]"}},
      {"עזרת נשים", {"79,-20 40x40 fixed [בימה][]"}},
      {"בית המדרש - צד ג'", {"0,0 0x0 fixed [ארון קודש][]", "0,0 0x0 fixed [בימה][]"}},
  };
  // Kept in the order of zones, because the loop indexes both by z. Bounds take in cells as well
  // as fixtures: the third zone's fixtures have no size, so its -20, 120 and 40 come from cells.
  const std::vector<std::vector<Cell>> bounds = {Bounds(0, 0, 480, 310), Bounds(0, -20, 160, 80),
                                                 Bounds(0, -20, 120, 40)};

  const Rows rows = ConvertSeats(TablesFromJson(truth));
  // Stops the test on a wrong count, since rows[z] below could otherwise run past the end.
  ASSERT_EQ(rows.size(), zones.size());
  for (std::size_t z = 0; z < zones.size(); ++z) {
    SCOPED_TRACE(zones[z].name);
    // Fixtures go first because a hall lists them before the cells.
    std::vector<std::string> expected = zones[z].fixtures;
    for (const auto& table : truth["tables"]) {
      if (table["name"] != "TBmap") continue;
      for (const auto& cell : table["rows"]) {  // ID, zone, row, seat, column, family, privt
        // A null zone is unequal to the name, so such a cell is skipped too.
        if (cell[1] != zones[z].name) continue;
        // The position is worked out here from the source numbers, independently of the converter.
        const int y = (std::stoi(cell[2].get<std::string>()) - 1) * 20;
        const int x = (std::stoi(cell[3].get<std::string>()) - 1) * 20;
        const bool seat = cell[4] == "0";
        // A null name is expected as an empty label.
        auto text = [](const nlohmann::json& v) { return v.is_null() ? "" : v.get<std::string>(); };
        expected.push_back(std::to_string(x) + "," + std::to_string(y) + " 20x20 " +
                           (seat ? "seat [" + text(cell[5]) + "][" + text(cell[6]) + "]"
                                 : std::string("fixed [#][]")));
      }
    }
    EXPECT_EQ(rows[z][0], zones[z].name);
    EXPECT_EQ(HallItems(rows[z][1]), expected);
    EXPECT_EQ(Bounds(rows[z]), bounds[z]);
  }
}

// The Access file read by the real library gives the same rows as its JSON truth.
TEST(ConvertSeatsMap, SampleFileMatchesItsTruth) {
  // The source here is an opened Access file instead of in-memory tables, so the file reader is
  // tested together with the converter.
  ConvertedTarget fromFile;
  CDatabase source;
  source.Open(OpenAccessFile(U(TestData("v1-sample.mdb"))));
  fromFile.Convert(source, {&ConvertSeatsMap});
  const Rows fromTruth = ConvertSeats(TablesFromJson(LoadJson(TestData("v1-sample.json"))));
  // Without this count, two empty results would compare equal and pass.
  ASSERT_EQ(fromFile.Query("SELECT * FROM seats_mapping ORDER BY rowid").size(), 3u);
  EXPECT_EQ(fromFile.Query(kSeatsQuery), fromTruth);
}

}  // namespace
