// The target folder and the database's files on Windows: one run at a time, the folder held
// in place, names changed never over anything, removal only of the file of that identity, and
// the in-use check through SQLite's own locks; in folders with Hebrew names.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/TargetFolder.h"
#include "sqlite/Database.h"
#include "text/Wide.h"

namespace {

namespace fs = std::filesystem;

// Goes through UTF-16 because a path built from a narrow string is read in the system's code page
// on Windows, which could garble the Hebrew names.
fs::path PathOf(const std::string& utf8) { return fs::path(Wide(utf8)); }

// A scratch folder with a Hebrew name inside a temporary folder.
struct HebrewFolder {
  TemporaryFolder scratch;
  // Built from scratch, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::string path = scratch.Path() + "\\יעד חדש";
  HebrewFolder() { fs::create_directory(PathOf(path)); }
  std::string At(const std::string& name) const { return path + "\\" + name; }
};

// The stream is a temporary that is closed when the statement ends, so no open file of the test's
// own gets in the way of the steps that follow. An existing file is emptied first.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(PathOf(path), std::ios::binary) << bytes;
}

// Reads the bytes as they are, white space included. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string Read(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(WindowsFolderTest, OneRunAtATimeAndTheFolderStaysInPlace) {
  HebrewFolder target;
  {
    const TargetFolder first(FromUtf8(target.path));
    ASSERT_EQ(first.GetState(), TargetFolder::State::kHeld);
    EXPECT_EQ(IdentityOf(target.path), first.Identity());
    // Compared by identity and not as text, so the check does not depend on how Path() spells the
    // folder.
    EXPECT_EQ(IdentityOf(first.Path()), first.Identity()) << first.Path();
    const TargetFolder second(FromUtf8(target.path));
    EXPECT_EQ(second.GetState(), TargetFolder::State::kHeldByAnotherRun);
    // Held, the folder cannot be renamed or removed.
    std::error_code error;
    // With an error code given, a refused rename is reported in it instead of being thrown.
    fs::rename(PathOf(target.path), PathOf(target.path + " moved"), error);
    EXPECT_TRUE(error);
    EXPECT_TRUE(fs::is_directory(PathOf(target.path)));
  }
  // The block above has destroyed the first holder, so the same folder can be held anew.
  const TargetFolder again(FromUtf8(target.path));
  EXPECT_EQ(again.GetState(), TargetFolder::State::kHeld) << "the lock ends with its holder";

  const TargetFolder missing(FromUtf8(target.At("nowhere")));
  // A folder that is not there has its own state, distinct from one that another run holds.
  EXPECT_EQ(missing.GetState(), TargetFolder::State::kCannotOpen);
}

// Puts a new file in the place of an earlier one with steps that refuse a taken name, then reads
// the result back through the folder.
TEST(WindowsFolderTest, NamesChangeNeverOverAnything) {
  HebrewFolder target;
  Write(target.At("קובץ.dat"), "new");
  Write(target.At("Kolvex2.dat"), "earlier");
  const TargetFolder folder(FromUtf8(target.path));
  ASSERT_EQ(folder.GetState(), TargetFolder::State::kHeld);

  EXPECT_EQ(folder.Move("קובץ.dat", "Kolvex2.dat").status, Step::Status::kNameTaken);
  EXPECT_EQ(Read(target.At("Kolvex2.dat")), "earlier");
  // No swap in one step is available here, so the replacement takes two moves: the earlier file
  // goes to its .bak name, then the new one takes the name this frees. In the other order the
  // second name would still be taken.
  EXPECT_EQ(folder.Exchange("קובץ.dat", "Kolvex2.dat").status, Step::Status::kNotSupported);
  EXPECT_TRUE(folder.Move("Kolvex2.dat", "Kolvex2.dat.bak").Done());
  EXPECT_TRUE(folder.Move("קובץ.dat", "Kolvex2.dat").Done());
  EXPECT_EQ(Read(target.At("Kolvex2.dat")), "new");
  EXPECT_FALSE(folder.HasEntry("קובץ.dat"));
  EXPECT_TRUE(folder.Sync().Done());

  EXPECT_EQ(folder.WriteNew("Kolvex2.dat", "record").status, Step::Status::kNameTaken);
  EXPECT_TRUE(folder.WriteNew("רשומה", "record").Done());
  EXPECT_EQ(folder.Read("רשומה", 100), "record");
  // The number is an upper limit in bytes: 100 gives all six bytes of "record", 3 gives only the
  // first three.
  EXPECT_EQ(folder.Read("רשומה", 3), "rec");

  const std::optional<Entry> entry = folder.EntryAt("Kolvex2.dat");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, Entry::Kind::kFile);
  // Three bytes are the length of "new", so this is the moved file and not the seven bytes of
  // "earlier".
  EXPECT_EQ(entry->size, 3u);
  EXPECT_TRUE(entry->ownedByUser);
  EXPECT_TRUE(folder.MayMove("Kolvex2.dat"));
  EXPECT_FALSE(folder.EntryAt("nothing"));

  std::vector<std::string> names = folder.NamesStartingWith("Kolvex2.dat");
  // Sorted because the order in which a folder lists its names is not something to rely on.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Kolvex2.dat", "Kolvex2.dat.bak"}));
}

TEST(WindowsFolderTest, RemovesOnlyTheFileOfThatIdentity) {
  HebrewFolder target;
  Write(target.At("a"), "a");
  Write(target.At("b"), "b");
  fs::create_directory(PathOf(target.At("sub")));
  const TargetFolder folder(FromUtf8(target.path));
  const std::optional<FileIdentity> a = folder.EntryIdentity("a");
  ASSERT_TRUE(a);
  // The name exists but belongs to another file than the identity of "a", so nothing is removed.
  EXPECT_FALSE(folder.RemoveIf("b", *a).Done());
  // The identity is the folder's own and matches, yet the removal is refused: RemoveIf takes away
  // files, not folders.
  EXPECT_FALSE(folder.RemoveIf("sub", *folder.EntryIdentity("sub")).Done());
  EXPECT_TRUE(folder.HasEntry("b"));
  EXPECT_TRUE(folder.IsFolder("sub"));
  EXPECT_TRUE(folder.RemoveIf("a", *a).Done());
  EXPECT_FALSE(folder.HasEntry("a"));
  // Remove asks for no identity; the name alone is enough.
  EXPECT_TRUE(folder.Remove("b").Done());
}

// A new database is made only where nothing is, and a writer's transaction elsewhere is seen
// through SQLite's own locks, whether the journal is a rollback journal or a WAL.
TEST(WindowsFolderTest, TheDatabaseIsMadeNewAndItsWriterIsSeen) {
  HebrewFolder target;
  const std::string file = target.At("Kolvex2.dat");
  Write(target.At("taken.dat"), "mine");
  SQLite::Database refused;
  // Create gives 0 on success, so any other value is a refusal; the bytes read next show that the
  // file in the way was left as it was.
  EXPECT_NE(refused.Create(FromUtf8(target.At("taken.dat"))), 0);
  EXPECT_EQ(Read(target.At("taken.dat")), "mine");
  {
    SQLite::Database made;
    ASSERT_EQ(made.Create(FromUtf8(file)), 0);
    ASSERT_TRUE(made.Made());
    EXPECT_EQ(made.Made()->device, IdentityOf(file)->device);
    EXPECT_EQ(made.Made()->inode, IdentityOf(file)->inode);
    // The writer below inserts into this table in both passes of the loop.
    ASSERT_EQ(made.Execute(u"CREATE TABLE t (x)"), 0);
  }
  for (const char* journal : {"DELETE", "WAL"}) {
    sqlite3* writer = nullptr;
    // SQLite takes file names as UTF-8 on every system, so the Hebrew path is passed without
    // conversion.
    ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, (std::string("PRAGMA journal_mode=") + journal).c_str(), nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    // An open connection without a transaction does not count as holding the database.
    EXPECT_FALSE(SQLite::HeldByAnotherConnection(FromUtf8(file))) << journal;
    // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the first
    // statement that needs it.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO t VALUES (1)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_TRUE(SQLite::HeldByAnotherConnection(FromUtf8(file))) << journal;
    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // The writer is still connected, but its commit has released the lock, so the answer changes
    // back.
    EXPECT_FALSE(SQLite::HeldByAnotherConnection(FromUtf8(file))) << journal;
    // The writer goes on unhindered by the looks.
    EXPECT_EQ(sqlite3_exec(writer, "INSERT INTO t VALUES (2)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // WAL mode is recorded in the database file and outlives the connection, so it is set back
    // before closing.
    sqlite3_exec(writer, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
  }
}

// Reports and dumps are written beside and put in place: an earlier file is replaced whole,
// a device is written into.
TEST(WindowsFolderTest, FilesAreWrittenSafely) {
  HebrewFolder target;
  const std::string report = target.At("דוח.json");
  Write(report, "earlier");
  // An empty result means success; a failure would come back as a value.
  EXPECT_FALSE(WriteFileSafely(report, [](std::ostream& out) { out << "new"; }));
  EXPECT_EQ(Read(report), "new");
  EXPECT_THROW(WriteFileSafely(report,
                               [](std::ostream& out) {
                                 out << "half";
                                 throw std::runtime_error("stopped");
                               }),
               std::runtime_error);
  // The exception reached the caller and the half-written text never reached the report, which
  // still holds what the previous write put there.
  EXPECT_EQ(Read(report), "new");
  // NUL is the null device of Windows, which takes any output and keeps nothing.
  EXPECT_FALSE(WriteFileSafely("NUL", [](std::ostream& out) { out << "nothing"; }));
  std::vector<std::string> left;
  // Listed after both the finished and the interrupted write, so a leftover of either would show
  // up beside the report.
  for (const auto& entry : fs::directory_iterator(PathOf(target.path)))
    left.push_back(Utf8(entry.path().filename().wstring()));
  EXPECT_EQ(left, std::vector<std::string>{"דוח.json"}) << "no temporary file is left";
  EXPECT_TRUE(FolderExists(FromUtf8(target.path)));
  EXPECT_TRUE(FileExists(FromUtf8(report)));
  // An empty result means that the folder can be written to.
  EXPECT_FALSE(FolderWriteRefusal(target.path));
}

}  // namespace
