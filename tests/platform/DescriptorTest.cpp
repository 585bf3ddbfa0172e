/*
 * Checks that the owner of a file descriptor closes it, passes it on and gives it away, and that
 * folder and file steps leave none open. The first three tests open /dev/null, hand the number to
 * an owner and then ask the kernel whether that number is still open. The last one compares how
 * many descriptors the process has before and after a run of steps, some of which fail on purpose.
 */
#include "platform/Descriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/TargetFolder.h"

using testing_support::TempDir;

namespace {

// F_GETFD only reads the descriptor's flags, so asking changes nothing; it fails with -1 when the
// number is not open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

// The listing holds a descriptor of its own while it runs and counts it too; that extra one
// cancels out when two counts are compared.
long OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator());
}

TEST(Descriptor, ClosesWhatItOwnsOnceWhereverItWasMoved) {
  const int fd = OpenNull();
  ASSERT_GE(fd, 0);
  {
    Descriptor first(fd);
    Descriptor second(std::move(first));
    EXPECT_EQ(first.Get(), -1);  // NOLINT(bugprone-use-after-move): moved from, it owns nothing
    EXPECT_EQ(second.Get(), fd);
    Descriptor third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(Descriptor, AssignedOverItClosesWhatItHeld) {
  const int held = OpenNull();
  const int given = OpenNull();
  ASSERT_GE(held, 0);
  ASSERT_GE(given, 0);
  Descriptor owner(held);
  owner = Descriptor(given);
  EXPECT_FALSE(IsOpen(held));
  EXPECT_TRUE(IsOpen(given));
  EXPECT_EQ(owner.Get(), given);
}

TEST(Descriptor, CloseTellsAFailedCloseAndReleaseGivesItAway) {
  const int fd = OpenNull();
  ASSERT_GE(fd, 0);
  Descriptor closedBehindItsBack(fd);
  ASSERT_EQ(close(fd), 0);
  EXPECT_FALSE(closedBehindItsBack.Close());
  EXPECT_EQ(errno, EBADF);
  // The number is given up although the close failed. Kept, it could later close an unrelated file
  // that had been given the same number.
  EXPECT_EQ(closedBehindItsBack.Get(), -1);
  EXPECT_TRUE(closedBehindItsBack.Close());  // nothing left to close

  const int kept = OpenNull();
  ASSERT_GE(kept, 0);
  { EXPECT_EQ(Descriptor(kept).Release(), kept); }
  // The temporary owner is already destroyed here, so an open number shows that its destructor
  // left it alone.
  EXPECT_TRUE(IsOpen(kept));
  EXPECT_EQ(close(kept), 0);
}

// Every step on the folder's files, a failed or interrupted one too, leaves no descriptor open.
TEST(Descriptor, NoFileStepLeavesOneOpen) {
  TempDir dir;
  const long before = OpenDescriptors();
  {
    const TargetFolder folder(FromUtf8(dir.Path().string()));
    ASSERT_EQ(folder.GetState(), TargetFolder::State::kHeld);
    ASSERT_TRUE(folder.WriteNew("a", "bytes").Done());
    EXPECT_EQ(folder.WriteNew("a", "again").status, Step::Status::kNameTaken);
    EXPECT_EQ(folder.Read("a", 10), "bytes");
    EXPECT_EQ(folder.NamesStartingWith("a").size(), 1U);
    const TargetFolder again(FromUtf8(dir.Path().string()));
    EXPECT_NE(again.GetState(), TargetFolder::State::kHeld);
  }
  const std::string target = (dir.Path() / "written").string();
  EXPECT_EQ(WriteFileSafely(target, [](std::ostream& out) { out << "first"; }), std::nullopt);
  EXPECT_THROW(WriteFileSafely(target,
                               [](std::ostream& out) {
                                 out << "second";
                                 throw std::runtime_error("stopped");
                               }),
               std::runtime_error);
  { const TemporaryFolder check; }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
