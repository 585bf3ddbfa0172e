#pragma once
// File-system checks, the backup move and safe writing, in place of the Win32 file calls.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/Text.h"

// The path without trailing slashes and backslashes.
CString TrimTrailingSeparators(CString path);

// True when path names an existing file-system object that is not a directory.
bool FileExists(CString path);
// True when path names anything at all, a symbolic link (live or dangling) included.
bool PathExists(const CString& path);
// True when path names a symbolic link, live or dangling.
bool IsSymbolicLink(const CString& path);
// True when path names an existing directory.
bool FolderExists(CString path);

// An advisory lock (flock) on a folder itself, held while the object lives: one run per target
// folder, and no lock file left among the user's files. The lock goes with the process.
class FolderLock {
 public:
  explicit FolderLock(const CString& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when another holder has it. A folder that cannot be opened is not locked, and not
  // refused for that: what it lacks the run itself tells.
  bool HeldElsewhere() const { return m_heldElsewhere; }

 private:
  int m_fd = -1;
  bool m_heldElsewhere = false;
};

// True when the two paths name one file, through any path or link (the same device and
// inode). Two paths of which neither exists yet are one file when they would be: the same
// name in one folder.
bool SameFile(const std::string& a, const std::string& b);

enum class MoveResult { kMoved, kNameTaken, kFailed };
// Renames from to to; never overwrites: kNameTaken when to exists already.
MoveResult MoveFileNoReplace(const CString& from, const CString& to);

// Writes the file at path (UTF-8) with write. A regular file, or a new one, is written to a
// temporary file beside it that is synced and renamed into place: a failure, or an exception
// from write, leaves an earlier file as it was and no temporary file behind. Anything else
// that exists (a pipe, a terminal, a device) is written straight into, never replaced.
// Returns the reason when it could not be written.
std::optional<std::string> WriteFileSafely(const std::string& path,
                                           const std::function<void(std::ostream&)>& write);

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object ends.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  bool Made() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
