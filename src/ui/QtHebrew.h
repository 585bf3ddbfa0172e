#pragma once
// Qt's own texts in Hebrew (the file pickers' buttons and labels, standard buttons) for as long
// as the object lives, from Qt's Hebrew translations (Debian's qt6-translations-l10n). Without
// them installed, Qt's texts stay English.

#include <QTranslator>

class ScopedQtHebrew {
 public:
  ScopedQtHebrew();
  ~ScopedQtHebrew();
  ScopedQtHebrew(const ScopedQtHebrew&) = delete;
  ScopedQtHebrew& operator=(const ScopedQtHebrew&) = delete;

 private:
  QTranslator m_translator;
  bool m_installed = false;
};
