#pragma once
// The program's words when its reader process cannot be found or started, on every system.

#include "source/SourceBackend.h"

inline CDBException ReaderMissing() {
  return CDBException(CDBException::kCannotOpen,
                      u"The program is incomplete: its reader of old databases "
                      u"(kolvexconv-reader) is missing. Please install the program again.\n"
                      u"התוכנה אינה שלמה: רכיב הקריאה של מסדי נתונים ישנים (kolvexconv-reader) "
                      u"חסר. נא להתקין את התוכנה מחדש.");
}

inline CDBException ReaderNotStarted() {
  return CDBException(
      CDBException::kCannotOpen,
      u"The old database cannot be read: the system refused to start its reader.\n"
      u"אין אפשרות לקרוא את מסד הנתונים הישן: המערכת לא אפשרה להפעיל את רכיב הקריאה.");
}
