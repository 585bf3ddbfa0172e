#include "source/SourceBackend.h"

#include <utility>

#include "text/SystemText.h"

CDBException::CDBException(Kind kind, CString message)
    : m_nRetCode(kind), m_strError(std::move(message)), m_utf8(ToUtf8(m_strError)) {}

CDBException CDBException::MissingTable(const CString& table) {
  CDBException e(kMissingTable, u"The table '" + table + u"' does not exist in the old database.");
  e.m_table = table;
  return e;
}

CDBException CDBException::MissingColumn(const CString& column, const CString& table) {
  CDBException e(kMissingColumn, u"The column '" + column + u"' does not exist in the table '" +
                                     table + u"' of the old database.");
  e.m_table = table;
  e.m_column = column;
  return e;
}

CDBException CDBException::NotAnAccessFile() {
  return CDBException(kCannotOpen,
                      u"The old database file cannot be opened: it is not an Access database, or "
                      u"it is of a version that cannot be read.");
}

CDBException CDBException::Version2File() {
  return CDBException(kVersion2File,
                      u"The old database file is a version-2 (SQLite) database, not a version-1 "
                      u"one.");
}

CDBException CDBException::NoReadPermission() {
  return CDBException(kNoReadPermission,
                      u"The old database file cannot be opened: you do not have permission to "
                      u"read it.");
}

CDBException CDBException::Damaged() {
  return CDBException(kDamaged, u"The old database file is damaged and cannot be read.");
}

CDBException CDBException::ReaderNotStarted() {
  return CDBException(kReaderNotStarted,
                      u"The old database cannot be read: the system refused to start its reader.");
}

CDBException CDBException::ReaderMissing() {
  return CDBException(kReaderMissing,
                      u"The program is incomplete: its reader of old databases "
                      u"(kolvexconv-reader) is missing. Please install the program again.");
}

CDBException CDBException::DescriptorLimit() {
  return CDBException(kDescriptorLimit,
                      u"The old database cannot be read: the program reached the number of files "
                      u"it may have open at once.");
}

CDBException CDBException::ProcessLimit() {
  return CDBException(kProcessLimit,
                      u"The old database cannot be read: the system allows no more processes for "
                      u"this user.");
}

CDBException CDBException::ReadError() {
  return CDBException(kReadError,
                      u"The old database file could not be read: the disk reported an "
                      u"input/output error.");
}

CDBException CDBException::ReaderEnded(int signal) {
  CDBException e(kReaderSignalled,
                 u"The process that reads the old database was ended from outside (signal " +
                     FromUtf8(std::to_string(signal)) + u") before it finished.");
  e.m_signal = signal;
  return e;
}

CDBException CDBException::ReaderStopped(int signal) {
  CDBException e(kReaderSignalled,
                 u"The process that reads the old database was stopped from outside (signal " +
                     FromUtf8(std::to_string(signal)) + u") and did not go on.");
  e.m_signal = signal;
  e.m_stopped = true;
  return e;
}

namespace {

char16_t SimpleLower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  return SystemLower(c);
}

}  // namespace

bool AccessTextEquals(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && SimpleLower(a[i]) != SimpleLower(b[i])) return false;
  return true;
}

CString FoldCase(std::u16string_view text) {
  CString folded(text);
  for (char16_t& c : folded) c = SimpleLower(c);
  return folded;
}
