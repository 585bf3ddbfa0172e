/*
 * Turns values as an Access file stores them into UTF-16 text: character data, dates, numbers,
 * currency and GUIDs. Each of these functions replaces what out held, so a caller can reuse one
 * string for value after value. Text goes through a table, a code page of the system or the
 * two-byte decoder, while dates are split into day and time before the calendar conversion.
 * UsedPages stands apart: it expands a page usage bitmap into a list of page numbers.
 */
#include "access/AccessValues.h"

#include "access/SystemCodePages.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

// Bytes 0x80-0xFF of Windows-1255 (Hebrew) and Windows-1252 (Western).
constexpr char16_t kWindows1255[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x008A, 0x2039,
    0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x20AA, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00F7, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7,
    0x05B8, 0x05B9, 0x05BA, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF, 0x05C0, 0x05C1, 0x05C2, 0x05C3,
    0x05F0, 0x05F1, 0x05F2, 0x05F3, 0x05F4, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8, 0x05D9, 0x05DA, 0x05DB,
    0x05DC, 0x05DD, 0x05DE, 0x05DF, 0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,
    0x05E8, 0x05E9, 0x05EA, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x00FF,
};
constexpr char16_t kWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

void DecodeByTable(ByteView bytes, const char16_t (&high)[128], CString& out) {
  out.resize(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    out[i] = bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : high[bytes[i] - 0x80];
}

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days), for
// z up to INT64_MAX - 719468; dates are read within a billion days, far inside that. The year
// is counted from 1 March, so that the leap day ends it.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;  // days from 0000-03-01 to 1970-01-01
  // 400-year eras of 146097 days each, the one of 0000-03-01 being era 0.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  // The era is rounded down, so doe is not negative even for days before era 0. For z = 0 at the
  // call: 719468 is era 4 and doe 135080, which give yoe 369, y 1969, doy 306, mp 10, d 1 and m 1;
  // the last step then makes the year 1970.
  const unsigned doe = static_cast<unsigned>(z - era * 146097);                // [0, 146096]
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365], from 1 March
  // Five months from March have 153 days (31, 30, 31, 30, 31), and the pattern repeats from
  // August, so integer arithmetic finds the month without a table.
  const unsigned mp = (5 * doy + 2) / 153;                       // [0, 11], March is 0
  d = doy - (153 * mp + 2) / 5 + 1;                              // [1, 31]
  m = mp < 10 ? mp + 3 : mp - 9;                                 // [1, 12]
  if (m <= 2) ++y;  // January and February belong to the next civil year
}

// The value without its sign, as unsigned so that the smallest value has one too.
std::uint64_t Magnitude(std::int64_t value) {
  // Negating INT64_MIN as a signed number would overflow; the unsigned complement plus one gives
  // 9223372036854775808.
  return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

// Writes the fewest digits that read back as the same Real, so the type matters: 0.1f gives 0.1,
// but widened to double first it would give 0.10000000149011612. Fixed notation longer than 30
// characters gives way to scientific, as 1e300 does.
template <typename Real>
void FormatShortest(Real value, CString& out) {
  char buffer[512];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr - buffer > 30)
    result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
  out.assign(buffer, result.ptr);
}

}  // namespace

// After the mark FF FE, text starts with one byte per character, and a zero byte switches between
// one and two bytes. FF FE 41 00 D0 05 00 42 gives U+0041, U+05D0, U+0042. Without the mark, all
// of it is little-endian UTF-16.
void DecodeJet4Text(ByteView bytes, CString& out) {
  out.clear();
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    out.reserve(bytes.size());
    bool compressed = true;
    std::size_t i = 2;
    while (i < bytes.size()) {
      if (bytes[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        out += static_cast<char16_t>(bytes[i]);
        ++i;
      } else if (i + 1 < bytes.size()) {
        // Both bytes are taken together, so a zero high byte is not mistaken for a switch.
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        i += 2;
      } else {
        break;
      }
    }
    return;
  }
  // An odd last byte is dropped.
  out.resize(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

void DecodeCodePageText(ByteView bytes, int codePage, CString& out) {
  if (codePage == 1255) return DecodeByTable(bytes, kWindows1255, out);
  if (codePage == 1252 || codePage == 0) return DecodeByTable(bytes, kWindows1252, out);
  DecodeBySystem(bytes, codePage, out);
}

// The negated comparison also sends NaN to FormatDouble. Below the limit, the milliseconds stay
// under 8.64e16, well within 64 bits.
void FormatAccessDate(double days, CString& out) {
  // Beyond any real date (Access keeps years 100 to 9999) the number itself is shown.
  if (!(std::fabs(days) < 1e9)) return FormatDouble(days, out);
  constexpr std::int64_t kMsPerDay = 86400000;
  const double whole = std::trunc(days);
  // The fraction counts forward from midnight even when the day is negative: -1.25 is 06:00 on
  // 1899-12-29, not 18:00 on the day before. A fraction that rounds up to a full day carries into
  // the next date.
  std::int64_t ms = static_cast<std::int64_t>(whole) * kMsPerDay +
                    std::llround(std::fabs(days - whole) * kMsPerDay);
  std::int64_t day = ms / kMsPerDay;
  std::int64_t msOfDay = ms % kMsPerDay;
  // Division truncates toward zero, so a negative remainder borrows a day: for -1.25, day 0 and
  // -64800000 ms become day -1 and 21600000 ms.
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --day;
  }
  std::int64_t year;
  unsigned month, dayOfMonth;
  CivilFromDays(day - 25569, year, month, dayOfMonth);  // 1899-12-30 is 25569 days before 1970
  const std::int64_t seconds = msOfDay / 1000;
  // As "%04lld-%02u-%02u %02lld:%02lld:%02lld" with the year's sign before it, without printf:
  // the reader spells hundreds of thousands of dates.
  out.clear();
  AppendInteger(out, year, 4);
  char16_t rest[] = u"-MM-DD hh:mm:ss";
  auto put2 = [&rest](std::size_t at, std::int64_t value) {
    rest[at] = static_cast<char16_t>(u'0' + value / 10);
    rest[at + 1] = static_cast<char16_t>(u'0' + value % 10);
  };
  put2(1, month);
  put2(4, dayOfMonth);
  put2(7, seconds / 3600);
  put2(10, seconds / 60 % 60);
  put2(13, seconds % 60);
  // The array's closing zero is left out.
  out.append(rest, std::size(rest) - 1);
}

void FormatDouble(double value, CString& out) { FormatShortest(value, out); }

void FormatSingle(float value, CString& out) { FormatShortest(value, out); }

void FormatInteger(std::int64_t value, CString& out) {
  out.clear();
  AppendInteger(out, value, 1);
}

// The sign is written apart because a whole part of zero would lose it: -5000 gives -0.5000.
void FormatCurrency(std::int64_t tenThousandths, CString& out) {
  const std::uint64_t magnitude = Magnitude(tenThousandths);
  out.clear();
  if (tenThousandths < 0) out += u'-';
  AppendDigits(out, magnitude / 10000, 1);
  out += u'.';
  AppendDigits(out, magnitude % 10000, 4);
}

// Reads b[0] to b[15], so the caller must pass at least 16 bytes. The first three groups are
// stored little-endian and are therefore printed in reverse byte order.
void FormatGuid(ByteView b, CString& out) {
  char buffer[48];
  const int length = std::snprintf(
      buffer, sizeof(buffer),
      "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2], b[1],
      b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  out.assign(buffer, buffer + length);
}

// Returns the marked pages in ascending order, without page 0, or none if the map is empty, of an
// unknown kind or too short for its start page. The list stops after the first number at or beyond
// pageCount, which is kept as its last entry.
std::optional<std::vector<std::uint64_t>> UsedPages(
    ByteView map, std::size_t pageSize, std::uint64_t pageCount,
    const std::function<ByteView(std::uint32_t)>& mapPage) {
  auto number = [](const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
  };
  std::vector<std::uint64_t> used;
  bool pastTheEnd = false;
  auto addMarked = [&](ByteView bits, std::uint64_t first) {
    for (std::size_t i = 0; i < bits.size() * 8 && !pastTheEnd; ++i)
      if ((bits[i / 8] >> (i % 8)) & 1 && first + i != 0) {
        used.push_back(first + i);
        pastTheEnd = first + i >= pageCount;
      }
  };
  if (map.empty()) return std::nullopt;
  if (map[0] == 0) {
    if (map.size() < 5) return std::nullopt;
    // Kind 0 holds its bitmap inline after a four-byte start page, lowest bit first: start 100 and
    // a byte 0x05 mark pages 100 and 102.
    addMarked(map.substr(5), number(map.data() + 1));
  } else if (map[0] == 1) {
    const std::size_t bitmapBytes = pageSize - 4;
    // Kind 1 lists pages that hold the bitmaps. A zero entry is skipped but still counts in n, as
    // each position covers a fixed range: with 4096-byte pages, entry 1 starts at page 32736.
    for (std::size_t n = 0; 1 + 4 * n + 4 <= map.size() && !pastTheEnd; ++n)
      if (const std::uint32_t page = number(map.data() + 1 + 4 * n); page != 0)
        addMarked(mapPage(page).substr(4, bitmapBytes), n * bitmapBytes * 8);
  } else {
    return std::nullopt;
  }
  return used;
}
