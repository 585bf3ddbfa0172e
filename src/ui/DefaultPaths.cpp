/*
 * Finds candidate folders for the dialog's default paths; it creates none of them.
 */
#include "ui/DefaultPaths.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/Files.h"
#include "ui/QtText.h"

std::vector<CString> ProgramFilesFolders() {
  QString prefix = qEnvironmentVariable("WINEPREFIX");
  // A WINEPREFIX that is set but empty counts as unset.
  if (prefix.isEmpty()) prefix = QDir::homePath() + QStringLiteral("/.wine");
  const CString driveC = TrimTrailingSeparators(FromQString(prefix)) + u"/drive_c";
  return {driveC + u"/Program Files (x86)", driveC + u"/Program Files"};
}

std::optional<CString> DesktopFolder() {
  const CString desktop =
      FromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  // Qt may give no desktop location, or one that was never created.
  if (desktop.empty() || !FolderExists(desktop)) return std::nullopt;
  return desktop;
}
