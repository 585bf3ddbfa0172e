/*
 * Writes a hall's items as one block of bytes and counts the cells in such a block. SerializeHall
 * first adds up the size and the bounding box, then allocates once and fills the block through
 * Writer; CountHallCells walks the same layout and gives no count when the bytes run out. The two
 * must change together: a header, then for each item its position, size, seat flag, number, two
 * texts and 3 closing bytes.
 */
#include "converters/HallFormat.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t kHeaderSize = 12;
// What the size field counts per item besides its texts; the record itself takes 4 bytes
// less, and the difference is zero filler at the end of the value.
constexpr std::size_t kItemSize = 36;

// A label of 2 units and no first name count as 36 + 4 = 40, of which the record fills 36.
std::size_t ItemSize(const HallItem& item) {
  return kItemSize + 2 * (item.label.size() + item.firstName.size());
}

// Puts numbers low byte first. It neither grows the vector nor checks its end, so the bytes must
// be sized beforehand.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
  void U8(std::uint8_t v) { m_bytes[m_at++] = v; }
  void I16(std::int16_t v) { Unsigned(static_cast<std::uint16_t>(v), 2); }
  void I32(std::int32_t v) { Unsigned(static_cast<std::uint32_t>(v), 4); }
  void Text(const CString& text) {
    I32(static_cast<std::int32_t>(text.size()));
    for (char16_t c : text) Unsigned(c, 2);
  }

 private:
  void Unsigned(std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) m_bytes[m_at++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::vector<std::uint8_t>& m_bytes;
  std::size_t m_at = 0;
};

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::optional<long long> CountHallCells(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  // A little-endian number of at most 4 bytes.
  const auto read = [&](std::size_t size) -> std::optional<std::uint32_t> {
    // Compared with what is left, since at + size could wrap; at never passes the end.
    if (bytes.size() - at < size) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= std::uint32_t{bytes[at + i]} << (8 * i);
    at += size;
    return v;
  };
  const auto skip = [&](std::size_t size) {
    if (bytes.size() - at < size) return false;
    at += size;
    return true;
  };
  // A text: its length, then its units; only "#" is asked of it (a non-seat cell's label).
  const auto readText = [&]() -> std::optional<bool> {
    const std::optional<std::uint32_t> length = read(4);
    // Halving the rest avoids doubling the length, which could wrap in 32 bits: 0x80000000 units
    // would come out as 0 bytes.
    if (!length || (bytes.size() - at) / 2 < *length) return std::nullopt;
    const bool hash = *length == 1 && bytes[at] == '#' && bytes[at + 1] == 0;
    at += 2 * std::size_t{*length};
    return hash;
  };
  const std::optional<std::uint32_t> count = read(4);
  if (!count || !skip(8)) return std::nullopt;
  long long cells = 0;
  // A count higher than the records present ends without a result at the first that does not fit.
  for (std::uint32_t i = 0; i < *count; ++i) {
    if (!skip(16)) return std::nullopt;  // the position and size
    const std::optional<std::uint32_t> isSeat = read(1);
    if (!isSeat || !skip(4)) return std::nullopt;
    const std::optional<bool> hash = readText();
    if (!hash || !readText() || !skip(3)) return std::nullopt;
    if (*isSeat != 0 || *hash) ++cells;
  }
  return cells;
}

HallValue SerializeHall(const std::vector<HallItem>& items) {
  HallValue value;
  std::size_t size = kHeaderSize;
  // Started at the far ends, so that the first item sets all four sides.
  std::int64_t x1 = std::numeric_limits<std::int64_t>::max();
  std::int64_t y1 = x1;
  std::int64_t x2 = std::numeric_limits<std::int64_t>::min();
  std::int64_t y2 = x2;
  for (const HallItem& item : items) {
    size += ItemSize(item);
    x1 = std::min<std::int64_t>(x1, item.x);
    y1 = std::min<std::int64_t>(y1, item.y);
    // Summed in 64 bits: x 2147483647 with width 1 gives 2147483648, which ClampToInt32 later
    // brings down to 2147483647.
    x2 = std::max<std::int64_t>(x2, std::int64_t{item.x} + item.width);
    y2 = std::max<std::int64_t>(y2, std::int64_t{item.y} + item.height);
  }

  value.bytes.assign(size, 0);  // the filler after the last record stays zero
  Writer out(value.bytes);
  out.I32(static_cast<std::int32_t>(items.size()));
  out.I32(static_cast<std::int32_t>(size));
  out.I32(0);
  for (const HallItem& item : items) {
    out.I32(item.x);
    out.I32(item.y);
    out.I32(item.width);
    out.I32(item.height);
    out.U8(item.isSeat);
    out.I32(item.intValue);
    out.Text(item.label);
    out.Text(item.firstName);
    out.U8(item.byteValue);
    out.I16(item.shortValue);
  }

  // Without items the starting limits are no box, so the four sides keep their defaults and bytes
  // holds the 12-byte header alone.
  if (!items.empty()) {
    value.x1 = ClampToInt32(x1);
    value.y1 = ClampToInt32(y1);
    value.x2 = ClampToInt32(x2);
    value.y2 = ClampToInt32(y2);
  }
  return value;
}
