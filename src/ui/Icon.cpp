/*
 * Maps the main icon's id to its image; other ids give a null icon.
 */
#include "ui/Icon.h"

#include "ui/Resource.h"

QIcon LoadIcon(int id) {
  if (id == IDR_MAINFRAME) return QIcon(QStringLiteral(":/kolvexconv.png"));
  return {};
}
