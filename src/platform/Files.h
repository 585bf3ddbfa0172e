#pragma once
// File-system checks and safe writing, in place of the Win32 file calls.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "text/Text.h"

// The path without trailing slashes and backslashes.
inline CString TrimTrailingSeparators(CString path) {
  while (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

// A path held as UTF-8 as the system's path, and back: on Linux the same bytes, on Windows
// through UTF-16 (a path built from a narrow string would take the code page there).
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// The path of name in folder as the user reads it: joined by the system's separator, the
// folder's trailing separators left out.
CString InFolder(const CString& folder, std::u16string_view name);

// True when path names an existing file-system object that is not a directory.
bool FileExists(const CString& path);
// True when path names an existing directory.
bool FolderExists(const CString& path);

// Why nothing can be written into the folder at path (UTF-8) now; none when something can.
enum class WriteRefusal { kReadOnly, kPermission };
std::optional<WriteRefusal> FolderWriteRefusal(const std::string& folder);

// Whether the system's error number behind a failed write (SQLite's, a file call's) says that
// the disk or the file's size limit is full.
bool IsDiskFull(int systemError);
// Whether it says the user's disk quota is used up.
bool IsQuotaFull(int systemError);
// Whether it says the program has as many files open as it may.
bool IsDescriptorLimit(int systemError);
// Whether it says the disk reported an input/output error.
bool IsIoError(int systemError);

// For a new name where others may take names meanwhile: calls attempt with suffixes of six
// random hexadecimal digits until it answers that it is done (its name made, or a failure
// other than the name taken), a hundred times at the most.
void TryRandomNames(const std::function<bool(const std::string& suffix)>& attempt);

// Writes the file at path (UTF-8) with write. A regular file, or a new one, is written to a
// temporary file beside it that is synced and renamed into place: a failure, or an exception
// from write, leaves an earlier file as it was and no temporary file behind. Anything else
// that exists (a pipe, a terminal, a device) is written straight into, never replaced. A
// symbolic link in the last component is followed only when it is to be trusted (see
// IsLinkNotFollowed). Temporary files that writes which died left in that folder are removed
// first. Returns the reason when it could not be written.
std::optional<std::string> WriteFileSafely(const std::string& path,
                                           const std::function<void(std::ostream&)>& write);

// Whether path, or a link it leads to, is a symbolic link that a write does not follow: one
// owned by another user than the one running, unless it is the folder's owner and nobody else
// may write in that folder (as the system's protection of links in shared folders has it,
// and stricter: a shared folder's owner may be another user too).
bool IsLinkNotFollowed(const std::string& path);

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object ends. Such folders that runs which died left behind are removed first: those of
// this user, each proven by a marker file inside that names the folder and that no live run
// holds locked.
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
  struct Marker;  // the system's marker file, held locked while the folder is in use
  std::unique_ptr<Marker> m_marker;
};
