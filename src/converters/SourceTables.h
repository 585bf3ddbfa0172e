#pragma once
// What a run knows of each table of a version-1 database besides how it converts it: its
// name, what its records are to the user, where they go in the new file and how they are
// counted back from it. Each is described beside its converter.

#include <optional>
#include <span>
#include <string_view>

#include "text/Message.h"

// One record of a source table as a new table holds it, named by the columns of the statement
// that writes it (so a statement whose columns are reordered still names its record right).
struct TargetRecord {
  const char16_t* table;  // the new table
  Message kind;           // one such record, in the user's words ("receipt")
  // Which of the table's rows are these records, when not all are (an SQL condition).
  const char16_t* rowsWhere = nullptr;
  // Of those, the rows that no source row made (an SQL condition), and why the file has them.
  const char16_t* notFromSource = nullptr;
  std::optional<Message> notFromSourceWhy;
  // The columns of what identifies it to a person; null where it has none.
  const char16_t* number = nullptr;
  const char16_t* member = nullptr;
  const char16_t* amount = nullptr;  // in shekels; what the ledger adds up
  const char16_t* date = nullptr;    // written from its year, month and day
  const char16_t* name = nullptr;    // a first name, a subject, a description, a name
  const char16_t* lastName = nullptr;
  const char16_t* madeOutTo = nullptr;
};

struct SourceTable {
  const char16_t* name;  // as the old database spells it
  Message kind;          // its records, in the user's words ("receipts")
  // The new tables its rows are inserted into, a record each; none for rows written inside
  // the records of another table.
  std::span<const TargetRecord> records;
  // Its rows are the cells drawn in the halls of this table's records (the seats of a zone),
  // counted from those and refused with them.
  const SourceTable* cellsOf = nullptr;
};

extern const SourceTable kMembersTable;
extern const SourceTable kMemberFeesTable;
extern const SourceTable kReceiptsTable;
extern const SourceTable kCreditsTable;
extern const SourceTable kExpensesTable;
extern const SourceTable kAliyaTypesTable;
extern const SourceTable kAliyotTable;
extern const SourceTable kLettersTable;
extern const SourceTable kSeatZonesTable;
extern const SourceTable kSeatsTable;
extern const SourceTable kWeekEventsTable;
extern const SourceTable kRegularEventsTable;

// Every table a run reads, in the order its converters read them.
inline constexpr const SourceTable* kSourceTables[] = {
    &kMembersTable,   &kMemberFeesTable, &kReceiptsTable,   &kCreditsTable,
    &kExpensesTable,  &kAliyaTypesTable, &kAliyotTable,     &kLettersTable,
    &kSeatZonesTable, &kSeatsTable,      &kWeekEventsTable, &kRegularEventsTable,
};

// The table of that name, letter case ignored as Access ignores it; none for a table a run
// does not read.
const SourceTable* FindSourceTable(std::u16string_view name);

// The record a new table holds; none for a table no source row is a record of.
const TargetRecord* FindTargetRecord(std::u16string_view targetTable);

// Where the first value of a column stands among the values a statement was given (its
// directives counted in order), from its text: an INSERT or REPLACE with a column list. None
// when the statement gives the column no value of its own.
std::optional<std::size_t> ValueOfColumn(std::u16string_view statement, std::u16string_view column);
