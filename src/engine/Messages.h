#pragma once
// The texts of the start flow, in both interface languages.

#include "platform/Text.h"

struct Message {
  const char16_t* english;
  const char16_t* hebrew;
  const char16_t* Get(bool english) const { return english ? this->english : hebrew; }
};

// A message with directives: both languages are checked against the same arguments.
template <typename... Args>
struct MessageFormat {
  FormatString<Args...> english;
  FormatString<Args...> hebrew;
  FormatString<Args...> Get(bool english) const { return english ? this->english : hebrew; }
};

inline constexpr Message kMsgEmptyPaths{
    u"You must choose source database AND target folder!",
    u"אתה חייב לבחור מסד נתונים להמרה ותיקית יעד!"};
inline constexpr Message kMsgSourceNotFound{
    u"Database is not found!", u"אין אפשרות למצוא את מסד הנתונים!"};
inline constexpr Message kMsgTargetFolderMissing{
    u"Target folder does not exist!", u"תיקית היעד אינה קיימת!"};
inline constexpr Message kMsgOverwrite{
    u"There is already a file named 'Kolvex2.dat' in the target fodler!\nDo you want to overwrite it?.",
    u"כבר יש קובץ בשם 'Kolvex2.dat' בתיקית היעד!\nהאם ברצונך לדרוס אותו?"};
inline constexpr Message kMsgRunFailed{
    u"An error occurred while trying to convert the database.",
    u"אירעה שגיאה במהלך המרת מסד הנתונים."};
inline constexpr MessageFormat<std::int32_t, std::int32_t, std::int32_t> kMsgErrors{
    u"Errors to report: %d, %d, %d\nPlease report these errors to ",
    u"שגיאות לדיווח: %d, %d, %d\nנא לדווח שגיאות אלו אל כתובת "};
inline constexpr Message kMsgSuccess{
    u"Database convereted successfully!", u"מסד הנתונים הומר בהצלחה!"};
inline constexpr MessageFormat<std::int32_t> kMsgRefusedNote{
    u"Note: %d records could not be written to the new database (for example, a repeated number).",
    u"שים לב: %d רשומות לא נכתבו למסד הנתונים החדש (למשל, מספר שחוזר פעמיים)."};
inline constexpr Message kMsgBackupFailed{
    u"The existing file 'Kolvex2.dat' could not be moved aside to a backup name, so nothing was "
    u"converted. Check that the target folder is writable and that the file is not in use.",
    u"לא ניתן היה להעביר את הקובץ הקיים 'Kolvex2.dat' לשם גיבוי, ולכן לא בוצעה המרה. יש לוודא "
    u"שניתן לכתוב בתיקית היעד ושהקובץ אינו בשימוש."};
