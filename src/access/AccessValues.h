#pragma once
// Stored Access values to the text forms the converters rely on, decoded from the raw bytes
// of a row (never through the library's own text conversion, which loses data).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"

using ByteView = std::basic_string_view<unsigned char>;

// Jet 4 text: UTF-16LE, or the compressed form that starts with FF FE (single bytes stand
// for U+0000-U+00FF; each 00 byte switches between single bytes and UTF-16 units).
CString DecodeJet4Text(ByteView bytes);

// Jet 3 text in the database's Windows code page. Windows-1255 and Windows-1252 are decoded
// by table; another code page through iconv. A byte the code page leaves undefined becomes
// the character of the same number, so that nothing is lost.
CString DecodeCodePageText(ByteView bytes, int codePage);

// Date/Time: days since 1899-12-30 (before that day the integer part is negative and the
// fraction is still the time of day) as "YYYY-MM-DD HH:MM:SS", to the whole second.
CString FormatAccessDate(double days);

// The shortest decimal that reads back as the same value, plain notation unless that would
// be longer than 30 characters. C locale, whatever the process locale is.
CString FormatDouble(double value);
CString FormatSingle(float value);

// Currency: a count of ten-thousandths, with exactly four decimals.
CString FormatCurrency(std::int64_t tenThousandths);

// Replication ID: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the first three groups stored
// little-endian.
CString FormatGuid(ByteView sixteenBytes);
