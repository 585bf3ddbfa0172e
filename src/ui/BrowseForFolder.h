#pragma once
// The folder picker.

#include "text/Text.h"

class QWidget;

// Lets the user pick a folder, starting at initialFolder when that names one. True when a
// folder was chosen; its path is then in result.
bool BrowseForFolder(QWidget* owner, const CString& initialFolder, const CString& title,
                     CString& result);
