#include "platform/Files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

CString TrimTrailingSeparators(CString path) {
  while (!path.empty() && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

bool FileExists(CString path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FolderExists(CString path) {
  struct stat st;
  return stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

MoveResult MoveFileNoReplace(const CString& from, const CString& to) {
  // renameat2 with RENAME_NOREPLACE refuses atomically when the new name is taken.
  if (renameat2(AT_FDCWD, ToUtf8(from).c_str(), AT_FDCWD, ToUtf8(to).c_str(), RENAME_NOREPLACE) == 0)
    return MoveResult::kMoved;
  if (errno == EEXIST) return MoveResult::kNameTaken;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without RENAME_NOREPLACE: link then unlink never overwrites either.
    if (link(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0) {
      unlink(ToUtf8(from).c_str());
      return MoveResult::kMoved;
    }
    if (errno == EEXIST) return MoveResult::kNameTaken;
  }
  return MoveResult::kFailed;
}
