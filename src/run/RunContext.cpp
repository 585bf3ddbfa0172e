/*
 * Sorts a refused statement by its result code, looking at the values only for SQLite's general
 * error code, and records the answer in the refusal itself.
 */
#include "run/RunContext.h"

#include "sqlite/Database.h"

void Classify(Refusal& refusal) {
  switch (refusal.code) {
    case SQLite::kConstraintUnique:
    case SQLite::kConstraintPrimaryKey: refusal.kind = RefusalKind::kRepeated; return;
    case SQLite::kConstraintNotNull: refusal.kind = RefusalKind::kMissingValue; return;
    case SQLite::kConstraintDatatype:
    case SQLite::kMismatch: refusal.kind = RefusalKind::kWrongKind; return;
    case SQLite::kError:
      // The first infinite or NaN double decides: values 7, inf, nan give notANumberAt 1.
      for (std::size_t i = 0; i < refusal.values.size(); ++i)
        if (const auto* number = std::get_if<double>(&refusal.values[i]);
            number != nullptr && !std::isfinite(*number)) {
          refusal.kind = RefusalKind::kNotANumber;
          refusal.notANumberAt = i;
          return;
        }
      // With every double finite, the general error stays kOther.
      break;
    default: break;
  }
  refusal.kind = RefusalKind::kOther;
}
