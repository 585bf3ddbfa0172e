/*
 * Checks with real Windows events that a handle has one owner at a time, which closes it when
 * destroyed or assigned over. Each test keeps the raw value beside the owner and asks the system
 * whether it is still open. The last one also closes the raw value directly, to make the owner's
 * own close fail.
 */
#include "platform/HandleWin32.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

TEST(Handle, ClosesWhatItOwnsOnceWhereverItWasMoved) {
  const HANDLE event = NewEvent();
  ASSERT_NE(event, nullptr);
  {
    Handle first(event);
    Handle second(std::move(first));
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): moved from, it owns nothing
    EXPECT_EQ(second.Get(), event);
    Handle third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(event));
  }
  EXPECT_FALSE(IsOpen(event));
}

TEST(Handle, AssignedOverItClosesWhatItHeldAndAFailedOpenIsNone) {
  const HANDLE held = NewEvent();
  const HANDLE given = NewEvent();
  ASSERT_NE(held, nullptr);
  ASSERT_NE(given, nullptr);
  Handle owner(held);
  owner = Handle(given);
  EXPECT_FALSE(IsOpen(held));
  EXPECT_TRUE(IsOpen(given));
  // INVALID_HANDLE_VALUE is what CreateFileW gives on failure, where CreateEventW gives null; the
  // owner counts it as holding nothing.
  EXPECT_FALSE(Handle(INVALID_HANDLE_VALUE));
}

TEST(Handle, CloseTellsAFailedCloseAndReleaseGivesItAway) {
  const HANDLE event = NewEvent();
  ASSERT_NE(event, nullptr);
  Handle closedBehindItsBack(event);
  ASSERT_NE(CloseHandle(event), 0);
  EXPECT_FALSE(closedBehindItsBack.Close());
  // Read straight after the failed close, before another system call can overwrite the error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(closedBehindItsBack);
  EXPECT_TRUE(closedBehindItsBack.Close());  // nothing left to close

  const HANDLE kept = NewEvent();
  ASSERT_NE(kept, nullptr);
  { EXPECT_EQ(Handle(kept).Release(), kept); }
  EXPECT_TRUE(IsOpen(kept));
  EXPECT_NE(CloseHandle(kept), 0);
}

}  // namespace
