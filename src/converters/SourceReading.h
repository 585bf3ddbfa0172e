#pragma once
// How the converters read a version-1 table and build statements for the new database.

#include <cstdint>

#include "converters/SourceTables.h"
#include "source/SourceDatabase.h"
#include "text/Text.h"

// A civil date split from a source date text; same fields as the calendar's HebrewDate.
struct SourceDate {
  std::uint8_t day = 0;
  std::uint8_t month = 0;
  std::int32_t year = 0;
};

// The query of every row of a source table, in the order the file holds them.
inline CString AllRowsOf(const SourceTable& table) {
  return u"SELECT * FROM " + CString(table.name);
}

// Reads the named column of the current row as text (NULL gives the empty text).
void ReadField(CRecordset& recordset, std::u16string_view column, CString& value);

// Doubles every apostrophe, for a text that goes between single quotes in a statement.
CString EscapeQuotes(const CString& text);

// Splits "YYYY-MM-DD ..." into year, month and day; never fails.
SourceDate ParseSourceDate(const CString& text);

// "%0.4d-%0.2d-%0.2d" of the date's year, month and day.
CString TargetDate(const SourceDate& date);

// Integer, real and flag values of a source text.
inline std::int32_t ToInt(const CString& text) { return TextToInt(text); }
inline double ToReal(const CString& text) { return TextToReal(text); }
inline std::int32_t ToFlag(const CString& text) { return TextToInt(text) != 0 ? 1 : 0; }
