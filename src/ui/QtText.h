#pragma once
// The program's UTF-16 text to and from Qt's, unchanged code unit by code unit.

#include <QDir>
#include <QString>

#include "text/Text.h"

inline QString ToQString(const CString& text) { return QString::fromStdU16String(text); }
inline CString FromQString(const QString& text) { return text.toStdU16String(); }

// A path as the system writes it, for the user to read: with backslashes on Windows.
inline CString NativePath(const CString& path) {
  return FromQString(QDir::toNativeSeparators(ToQString(path)));
}
