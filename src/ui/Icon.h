#pragma once
// The program's icons by resource id.

#include <QIcon>

QIcon LoadIcon(int id);
