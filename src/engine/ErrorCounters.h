#pragma once
// The three numbers that carry what went wrong in a run into its outcome message.
// Reset when a run starts; reported in this order.

#include <cstdint>

namespace ErrorCounters {
inline std::int32_t FinalDbErrorCode = 0;  // result code of the final commit
inline std::int32_t MemberRowErrors = 0;   // member rows abandoned on a source error
inline std::int32_t LetterBodyErrors = 0;  // letters whose body could not be read
}  // namespace ErrorCounters
