#pragma once
// Where the conversion dialog looks for its default paths. Version 1 ran under Wine, so its
// "Program Files" is the one inside the Wine prefix.

#include <optional>
#include <vector>

#include "text/Text.h"

// The Program Files folders of the Wine prefix ($WINEPREFIX, else ~/.wine), the one of 32-bit
// programs first. They need not exist.
std::vector<CString> ProgramFilesFolders();

// The user's desktop folder (XDG), when it exists.
std::optional<CString> DesktopFolder();
