#pragma once
// Where the conversion dialog looks for its default paths: on Linux, where version 1 ran under
// Wine, the "Program Files" inside the Wine prefix; on Windows the system's own folders.

#include <optional>
#include <vector>

#include "text/Text.h"

// The Program Files folders of the Wine prefix ($WINEPREFIX, else ~/.wine), or of Windows, the
// one of 32-bit programs first. They need not exist.
std::vector<CString> ProgramFilesFolders();

// The user's desktop folder (XDG, or Windows' own), when it exists.
std::optional<CString> DesktopFolder();
