/*
 * Turns source tables into words for the user: PartTables lists their names from kSourceTables,
 * and PartProgress puts the name it gets from PartName before the row counts.
 */
#include "engine/Parts.h"

#include <vector>

#include "converters/SourceTables.h"
#include "engine/Ledgers.h"
#include "engine/Messages.h"

namespace {

constexpr MessageFormat<CString, CString> kMsgPartRows{u"%s: %s", u"%s: %s"};
constexpr MessageFormat<CString, CString, CString> kMsgPartRowsOf{u"%s: %s of %s",
                                                                  u"%s: %s מתוך %s"};

}  // namespace

std::vector<const char16_t*> PartTables() {
  std::vector<const char16_t*> tables;
  for (const SourceTable* table : kSourceTables) tables.push_back(table->name);
  return tables;
}

CString PartName(const CString& table, bool english) {
  const SourceTable* part = FindSourceTable(table);
  if (part == nullptr) return table;
  // The name heads its line: a capital in English, as Hebrew has none.
  CString name = part->kind.Get(english);
  // The empty test must come first, as front() needs a character. Only a to z is shifted: 'd' is 3
  // past 'a', so it becomes 'D'.
  if (!name.empty() && name.front() >= u'a' && name.front() <= u'z')
    name.front() = static_cast<char16_t>(name.front() - u'a' + u'A');
  return name;
}

CString PartProgress(const CString& table, long long rowsRead, std::optional<long long> catalogRows,
                     bool english) {
  const CString name = PartName(table, english);
  // This tests whether a count is present, not its value: a catalog count of zero still takes the
  // form with a total.
  if (!catalogRows) return Format(kMsgPartRows.Get(english), name, FormatCount(rowsRead));
  return Format(kMsgPartRowsOf.Get(english), name, FormatCount(rowsRead),
                FormatCount(*catalogRows));
}
