// Formats whose arguments do not match their directives. Each case is built alone and must
// stop the build with the fault tests/text/CMakeLists.txt names for it.

#include <array>
#include <cstdint>

#include "text/Text.h"

CString Rejected() {
#if defined(MISSING_ARGUMENT)
  return Format(u"%d, %d", 1);
#elif defined(EXTRA_ARGUMENT)
  return Format(u"%d", 1, 2);
#elif defined(TEXT_FOR_INT)
  return Format(u"%d", CString(u"1"));
#elif defined(INT64_FOR_INT)
  return Format(u"%d", std::int64_t{1});
#elif defined(UINT32_FOR_INT)
  return Format(u"%d", std::uint32_t{1});
#elif defined(DOUBLE_FOR_INT)
  return Format(u"%d", 1.0);
#elif defined(INT_FOR_TEXT)
  return Format(u"'%s'", 1);
#elif defined(UNKNOWN_DIRECTIVE)
  return Format(u"%x", 1);
#elif defined(UNFINISHED_DIRECTIVE)
  return Format(u"100%");
#elif defined(SHORT_RUN)
  return Format(u"%d: %s %s %s", 1, std::array<CString, 2>{});
#else
#error "no such case"
#endif
}
