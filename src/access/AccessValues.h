#pragma once
// Stored Access values to the text forms the converters rely on, decoded from the raw bytes
// of a row (never through the library's own text conversion, which loses data). Each writes
// its text into out, replacing what out held: the reader spells millions of values into the
// same row, and reusing their storage spares an allocation for each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/Text.h"

using ByteView = std::basic_string_view<unsigned char>;

// Jet 4 text: UTF-16LE, or the compressed form that starts with FF FE (single bytes stand
// for U+0000-U+00FF; each 00 byte switches between single bytes and UTF-16 units).
void DecodeJet4Text(ByteView bytes, CString& out);

// Jet 3 text in the database's Windows code page. Windows-1255 and Windows-1252 are decoded
// by table; another code page through the system (iconv, or Windows' own conversion). A byte the
// code page leaves undefined becomes the character of the same number, so that nothing is lost.
void DecodeCodePageText(ByteView bytes, int codePage, CString& out);

// Date/Time: days since 1899-12-30 (before that day the integer part is negative and the
// fraction is still the time of day) as "YYYY-MM-DD HH:MM:SS", to the whole second.
void FormatAccessDate(double days, CString& out);

// The shortest decimal that reads back as the same value, plain notation unless that would
// be longer than 30 characters. C locale, whatever the process locale is.
void FormatDouble(double value, CString& out);
void FormatSingle(float value, CString& out);

// An integer in decimal, as std::to_string writes it.
void FormatInteger(std::int64_t value, CString& out);

// Currency: a count of ten-thousandths, with exactly four decimals.
void FormatCurrency(std::int64_t tenThousandths, CString& out);

// Replication ID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the first three groups stored
// little-endian.
void FormatGuid(ByteView sixteenBytes, CString& out);

// The pages a table's usage map marks as the table's, ascending; page 0, the file's header,
// is never one. Type 0 holds the bitmap itself, after the page of its first bit (4 bytes).
// Type 1 lists map pages (4 bytes each, 0 for none): the n-th holds, after a 4-byte header,
// the bits of the n-th run of (pageSize - 4) * 8 pages. mapPage gives a map page's pageSize
// bytes. The list ends with the first page at or past pageCount, the end of the file: a
// damaged map may mark millions, and the reading stops there anyway. nullopt for a map of
// another type or too short for its start.
std::optional<std::vector<std::uint64_t>> UsedPages(
    ByteView map, std::size_t pageSize, std::uint64_t pageCount,
    const std::function<ByteView(std::uint32_t)>& mapPage);
