#include "engine/Parts.h"

#include <array>

#include "engine/Ledgers.h"
#include "engine/Messages.h"

namespace {

struct Part {
  const char16_t* table;
  Message name;
};

constexpr Part kParts[] = {
    {u"TBmitpall", {u"Members", u"מתפללים"}},
    {u"TBtarifdemihaver", {u"Member fees", u"דמי חבר"}},
    {u"TBkabalot", {u"Receipts", u"קבלות"}},
    {u"TBteromot", {u"Donations and pledges", u"תרומות והתחייבויות"}},
    {u"TBhothahot", {u"Expenses", u"הוצאות"}},
    {u"TBtypealiot", {u"Aliyah kinds", u"סוגי עליות"}},
    {u"TBaliot", {u"Aliyot", u"עליות"}},
    {u"TBdoc", {u"Letters", u"מכתבים"}},
    {u"TBezormap", {u"Seat zones", u"אזורי מושבים"}},
    {u"TBmap", {u"Seats", u"מושבים"}},
    {u"TBeroeihashboa", {u"Weekly schedule", u"לוח הזמנים השבועי"}},
    {u"TBeroeimkvoeim", {u"Regular events", u"אירועים קבועים"}},
};

constexpr auto kTables = [] {
  std::array<const char16_t*, std::size(kParts)> tables{};
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = kParts[i].table;
  return tables;
}();

constexpr MessageFormat<CString, CString> kMsgPartRows{u"%s: %s", u"%s: %s"};
constexpr MessageFormat<CString, CString, CString> kMsgPartRowsOf{u"%s: %s of %s",
                                                                  u"%s: %s מתוך %s"};

}  // namespace

std::span<const char16_t* const> PartTables() { return kTables; }

CString PartName(const CString& table, bool english) {
  for (const Part& part : kParts)
    if (table == part.table) return part.name.Get(english);
  return table;
}

CString PartProgress(const CString& table, long long rowsRead, std::optional<long long> catalogRows,
                     bool english) {
  const CString name = PartName(table, english);
  if (!catalogRows) return Format(kMsgPartRows.Get(english), name, FormatCount(rowsRead));
  return Format(kMsgPartRowsOf.Get(english), name, FormatCount(rowsRead),
                FormatCount(*catalogRows));
}
