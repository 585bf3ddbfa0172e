/*
 * Loads Qt's Hebrew translation into a member translator and installs it application-wide; the
 * destructor removes it only if installing succeeded.
 */
#include "ui/QtHebrew.h"

#include <QCoreApplication>
#include <QLibraryInfo>

ScopedQtHebrew::ScopedQtHebrew() {
  if (m_translator.load(QStringLiteral("qtbase_he"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    m_installed = QCoreApplication::installTranslator(&m_translator);
}

ScopedQtHebrew::~ScopedQtHebrew() {
  if (m_installed) QCoreApplication::removeTranslator(&m_translator);
}
