#include "source/SourceBackend.h"

#include <utility>

#include "text/SystemText.h"

// The UTF-8 copy is made from m_strError, since message has already been moved from; this relies
// on m_strError being declared before m_utf8. Keeping the copy as a member lets what() return a
// pointer that lasts as long as the exception.
CDBException::CDBException(Kind kind, CString message)
    : m_nRetCode(kind), m_strError(std::move(message)), m_utf8(ToUtf8(m_strError)) {}

CDBException CDBException::MissingTable(const CString& table) {
  return CDBException(kMissingTable, u"The table '" + table +
                                         u"' does not exist in the old database.\n"
                                         u"הטבלה '" +
                                         table + u"' אינה קיימת במסד הנתונים הישן.");
}

CDBException CDBException::MissingColumn(const CString& column, const CString& table) {
  return CDBException(kMissingColumn,
                      u"The column '" + column + u"' does not exist in the table '" + table +
                          u"' of the old database.\n"
                          u"העמודה '" +
                          column + u"' אינה קיימת בטבלה '" + table + u"' של מסד הנתונים הישן.");
}

CDBException CDBException::NotAnAccessFile() {
  return CDBException(kCannotOpen,
                      u"The old database file cannot be opened: it is not an Access database, or "
                      u"it is of a version that cannot be read.\n"
                      u"לא ניתן לפתוח את קובץ מסד הנתונים הישן: אין זה מסד נתונים של Access, או "
                      u"שגרסתו אינה ניתנת לקריאה.");
}

// Shares kCannotOpen with NotAnAccessFile, so only the message tells the two apart.
CDBException CDBException::NoReadPermission() {
  return CDBException(kCannotOpen,
                      u"The old database file cannot be opened: you do not have permission to "
                      u"read it.\n"
                      u"לא ניתן לפתוח את קובץ מסד הנתונים הישן: אין לך הרשאה לקרוא אותו.");
}

CDBException CDBException::Damaged() {
  return CDBException(kDamaged,
                      u"The old database file is damaged and cannot be read.\n"
                      u"קובץ מסד הנתונים הישן פגום ואין אפשרות לקרוא אותו.");
}

CDBException CDBException::ReaderEnded(int signal) {
  const CString number = FromUtf8(std::to_string(signal));
  return CDBException(kReaderSignalled,
                      u"The process that reads the old database was ended from outside (signal " +
                          number +
                          u") before it finished. Try again.\n"
                          u"התהליך שקורא את מסד הנתונים הישן הופסק מבחוץ (אות " +
                          number + u") לפני שסיים. יש לנסות שוב.");
}

CDBException CDBException::ReaderStopped(int signal) {
  const CString number = FromUtf8(std::to_string(signal));
  return CDBException(kReaderSignalled,
                      u"The process that reads the old database was stopped from outside (signal " +
                          number +
                          u") and did not go on, so the reading was given up. Try again.\n"
                          u"התהליך שקורא את מסד הנתונים הישן הושהה מבחוץ (אות " +
                          number + u") ולא המשיך, ולכן הקריאה הופסקה. יש לנסות שוב.");
}

namespace {

char16_t SimpleLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  return SystemLower(c);
}

}  // namespace

bool AccessTextEquals(std::u16string_view a, std::u16string_view b) {
  // Folding maps one unit to one unit, so texts of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && SimpleLower(a[i]) != SimpleLower(b[i])) return false;
  return true;
}

// For example, "Ab1" and "aB1" both give "ab1".
CString FoldCase(std::u16string_view text) {
  CString folded(text);
  for (char16_t& c : folded) c = SimpleLower(c);
  return folded;
}
