#pragma once
// Text in a Windows code page decoded by the system's own conversion. A byte the code page
// leaves undefined becomes the character of the same number.

#include "access/AccessValues.h"

void DecodeBySystem(ByteView bytes, int codePage, CString& out);
