#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/TargetFolder.h"

using testing_support::TempDir;

namespace {

// The folder's steps on names, the same on every system: never over anything, a removal only
// of the file of that identity, the identity staying with the file whatever its name.
TEST(FolderSteps, NeverOverAnythingAndOnlyTheFileOfThatIdentity) {
  TempDir dir;
  const TargetFolder folder(FromUtf8(Utf8Of(dir.Path())));
  ASSERT_EQ(folder.GetState(), TargetFolder::State::kHeld);
  ASSERT_TRUE(folder.WriteNew("a", "first").Done());
  ASSERT_TRUE(folder.WriteNew("b", "second").Done());
  EXPECT_EQ(folder.WriteNew("a", "again").status, Step::Status::kNameTaken);
  EXPECT_EQ(folder.Move("a", "b").status, Step::Status::kNameTaken);
  EXPECT_EQ(folder.Read("a", 100), "first");
  EXPECT_EQ(folder.Read("b", 100), "second");

  const std::optional<FileIdentity> a = folder.EntryIdentity("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(IdentityOf(Utf8Of(dir.Path() / "a"), false), a);
  ASSERT_TRUE(folder.Move("a", "c").Done());
  EXPECT_FALSE(folder.HasEntry("a"));
  EXPECT_EQ(folder.EntryIdentity("c"), a);

  EXPECT_FALSE(folder.RemoveIf("b", *a).Done());
  EXPECT_EQ(folder.Read("b", 100), "second");
  EXPECT_TRUE(folder.RemoveIf("c", *a).Done());
  EXPECT_FALSE(folder.HasEntry("c"));
}

}  // namespace
