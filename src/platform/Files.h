#pragma once
// File-system checks and safe writing, in place of the Win32 file calls.

#include <filesystem>
#include <functional>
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
