#pragma once
// The eleven table converters, each given the open source, the writer of the open target and
// the run's context, and the order in which a run calls them; the tables they read are
// described beside them (SourceTables.h).

#include <array>

#include "converters/SourceTables.h"
#include "run/RunContext.h"
#include "run/TargetWriter.h"
#include "source/SourceDatabase.h"

void ConvertMembers(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertMemberFees(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertReceipts(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertCredits(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertExpenses(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertAliyaTypes(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertAliyot(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertLetters(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertSeatsMap(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertWeekEvents(CDatabase& source, TargetWriter& target, RunContext& run);
void ConvertRegularEvents(CDatabase& source, TargetWriter& target, RunContext& run);

using Converter = void (*)(CDatabase& source, TargetWriter& target, RunContext& run);

// The order of a run: receipts exist before credits link to them, members before the
// receipts take their names.
inline constexpr std::array<Converter, 11> kConverterOrder = {
    &ConvertMembers,  &ConvertMemberFees, &ConvertReceipts,      &ConvertCredits,
    &ConvertExpenses, &ConvertAliyaTypes, &ConvertAliyot,        &ConvertLetters,
    &ConvertSeatsMap, &ConvertWeekEvents, &ConvertRegularEvents,
};
