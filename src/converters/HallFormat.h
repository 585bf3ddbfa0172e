#pragma once
// The drawing of one seating zone as the version-2 program reads it from seats_mapping.hall:
// a packed little-endian list of items, texts in UTF-16LE with their length in code units.

#include <cstdint>
#include <optional>
#include <vector>

#include "text/Text.h"

// One thing drawn in a zone: the ark, the bimah, a seat or a non-seat cell.
struct HallItem {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 20;
  std::int32_t height = 20;
  std::uint8_t isSeat = 1;
  std::int32_t intValue = -1;    // the reader's own; always the default here
  CString label;                 // empty for no text
  CString firstName;             // empty for no text
  std::uint8_t byteValue = 255;  // the reader's own
  std::int16_t shortValue = -1;  // the reader's own
};

// A serialized list and its bounding box; all four bounds are 0 for an empty list.
struct HallValue {
  std::vector<std::uint8_t> bytes;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
};

HallValue SerializeHall(const std::vector<HallItem>& items);

// How many of a serialized list's items are a zone's cells (seats and non-seat cells, not the
// ark or the bimah); none when the bytes are not such a list.
std::optional<long long> CountHallCells(const std::vector<std::uint8_t>& bytes);
