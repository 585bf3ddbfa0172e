#pragma once
// File-system checks and the backup move, in place of the Win32 file calls.

#include "platform/Text.h"

// The path without trailing slashes and backslashes.
CString TrimTrailingSeparators(CString path);

// True when path names an existing file-system object that is not a directory.
bool FileExists(CString path);
// True when path names an existing directory.
bool FolderExists(CString path);

enum class MoveResult { kMoved, kNameTaken, kFailed };
// Renames from to to; never overwrites: kNameTaken when to exists already.
MoveResult MoveFileNoReplace(const CString& from, const CString& to);
