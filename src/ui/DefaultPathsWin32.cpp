#include <windows.h>

#include <shlobj.h>

#include "platform/Files.h"
#include "ui/DefaultPaths.h"

namespace {

// The known folder's path; none when the system has none.
std::optional<CString> KnownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::optional<CString> folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr)
    folder = CString(path, path + wcslen(path));
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::vector<CString> ProgramFilesFolders() {
  std::vector<CString> folders;
  // Version 1 is a 32-bit program: its folder comes first.
  for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFiles})
    if (std::optional<CString> folder = KnownFolder(*id)) folders.push_back(*folder);
  return folders;
}

std::optional<CString> DesktopFolder() {
  std::optional<CString> desktop = KnownFolder(FOLDERID_Desktop);
  if (!desktop || !FolderExists(*desktop)) return std::nullopt;
  return desktop;
}
