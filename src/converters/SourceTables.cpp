/*
 * Looks up the table descriptions and reads enough of a statement's text to tell which of its
 * values belongs to a column. ValueOfColumn pairs the items of the column list with those of the
 * VALUES list, both cut by ListItems, and counts the directives that come before the wanted one.
 * It relies on the first parenthesis opening the column list and the next one opening the values.
 */
#include "converters/SourceTables.h"

#include <vector>

#include "source/SourceBackend.h"
#include "text/Text.h"

namespace {

// The items of a parenthesized list between open and its closing parenthesis, split at the
// commas outside quotes and inner parentheses.
std::vector<std::u16string_view> ListItems(std::u16string_view text, std::size_t open) {
  std::vector<std::u16string_view> items;
  int depth = 0;
  bool quoted = false;
  std::size_t start = open + 1;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char16_t c = text[i];
    // An apostrophe doubled inside a quoted text flips this twice, so the text stays quoted and
    // its commas and parentheses split nothing.
    if (c == u'\'') quoted = !quoted;
    if (quoted) continue;
    if (c == u'(') ++depth;
    if (c == u')' && --depth == 0) {
      items.push_back(text.substr(start, i - start));
      break;
    }
    if (c == u',' && depth == 1) {
      items.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The directives of a value: each % but the doubled %% that writes one.
std::size_t Directives(std::u16string_view value) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != u'%') continue;
    if (i + 1 < value.size() && value[i + 1] == u'%')
      ++i;
    else
      ++count;
  }
  return count;
}

}  // namespace

const SourceTable* FindSourceTable(std::u16string_view name) {
  for (const SourceTable* table : kSourceTables)
    if (AccessTextEquals(table->name, name)) return table;
  return nullptr;
}

const TargetRecord* FindTargetRecord(std::u16string_view targetTable) {
  for (const SourceTable* table : kSourceTables)
    for (const TargetRecord& record : table->records)
      if (targetTable == record.table) return &record;
  return nullptr;
}

std::optional<std::size_t> ValueOfColumn(std::u16string_view statement,
                                         std::u16string_view column) {
  const std::size_t columnsOpen = statement.find(u'(');
  if (columnsOpen == std::u16string_view::npos) return std::nullopt;
  const std::vector<std::u16string_view> columns = ListItems(statement, columnsOpen);
  const std::size_t valuesOpen = statement.find(u'(', columnsOpen + 1);
  if (valuesOpen == std::u16string_view::npos) return std::nullopt;
  const std::vector<std::u16string_view> values = ListItems(statement, valuesOpen);
  std::size_t first = 0;
  for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
    const std::size_t count = Directives(values[i]);
    // In the receipts INSERT five single directives come before date, so date gives 5; its own
    // three then put comment at 8 and fname at 9. A column written as a literal has a count of 0
    // and gives none, since it took no value.
    if (Trimmed(columns[i]) == column) return count > 0 ? std::optional(first) : std::nullopt;
    first += count;
  }
  return std::nullopt;
}
