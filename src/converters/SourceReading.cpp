/*
 * Turns the texts of source columns into what the converters put in their statements: field
 * values, texts with doubled apostrophes, and dates split into numbers.
 */
#include "converters/SourceReading.h"

void ReadField(CRecordset& recordset, std::u16string_view column, CString& value) {
  recordset.GetFieldValue(column, value);
}

CString EscapeQuotes(const CString& text) {
  CString out;
  out.reserve(text.size());
  for (char16_t c : text) {
    out += c;
    if (c == u'\'') out += u'\'';
  }
  return out;
}

namespace {
// Substring with the lenient bounds the date split relies on.
CString Mid(const CString& text, long start, long count) {
  const long length = static_cast<long>(text.size());
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (start >= length) return CString();
  if (start + count > length) count = length - start;
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count));
}
}  // namespace

SourceDate ParseSourceDate(const CString& text) {
  const long length = static_cast<long>(text.size());
  std::size_t found = text.find(u'-');
  const long first = (found == CString::npos) ? -1 : static_cast<long>(found);
  long second = -1;
  if (first + 1 < length) {
    found = text.find(u'-', static_cast<std::size_t>(first + 1));
    second = (found == CString::npos) ? -1 : static_cast<long>(found);
  }
  SourceDate date;
  date.year = TextToInt(Mid(text, 0, first));
  // The count takes in the second dash: for "2009-03-15", first is 4 and second is 7, so the month
  // is read from "03-" and the day from the two characters at 8. Without a dash both are -1, and
  // Mid's clamping gives empty texts for year and month.
  date.month = static_cast<std::uint8_t>(TextToInt(Mid(text, first + 1, second - first)));
  date.day = static_cast<std::uint8_t>(TextToInt(Mid(text, second + 1, 2)));
  return date;
}

CString TargetDate(const SourceDate& date) { return YearMonthDay(date.year, date.month, date.day); }
