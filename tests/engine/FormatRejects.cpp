// Messages whose arguments do not match their directives in one of the languages. Each case is
// built alone and must stop the build with the fault tests/engine/CMakeLists.txt names for it.

#include <cstdint>

#include "engine/Messages.h"

CString Rejected() {
#if defined(LANGUAGES_DIFFER)
  constexpr MessageFormat<std::int32_t> message{u"%d errors", u"%s שגיאות"};
  return Format(message.Get(true), 1);
#else
#error "no such case"
#endif
}
