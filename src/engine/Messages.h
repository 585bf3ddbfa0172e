/*
 * Holds the wording shown to the user in constants that need no run-time setup, each pairing an
 * English text with its Hebrew one, in that order. Texts with values to fill in are MessageFormat
 * constants whose type arguments follow the placeholders: std::int32_t for %d, CString for %s. The
 * placeholders carry no position numbers, so both languages must use the values in the same order,
 * and a reworded translation has to keep it. Several texts are fragments: one says what happened,
 * another the cause or the advice, and some formatted texts fit into the %s of another.
 */
#pragma once
// The texts of the start flow, in both interface languages.

#include "text/Message.h"

// The messages are word for word as the program's users know them, "fodler" and "convereted"
// included: kept so, not to be corrected.
inline constexpr Message kMsgEmptyPaths{u"You must choose source database AND target folder!",
                                        u"אתה חייב לבחור מסד נתונים להמרה ותיקית יעד!"};
// Tells only what failed; the advice on where the old database usually is stands apart in
// kMsgCheckSourcePath, to come after it.
inline constexpr Message kMsgSourceNotFound{u"Database is not found!",
                                            u"אין אפשרות למצוא את מסד הנתונים!"};
// Its advice is in kMsgCheckTargetPath, which also offers to create the folder, something that
// makes no sense for a database that is not found.
inline constexpr Message kMsgTargetFolderMissing{u"Target folder does not exist!",
                                                 u"תיקית היעד אינה קיימת!"};
// The file name is written into the text instead of passed in, here and in other messages below,
// so a change of the new file's name means changing all of them, in both languages. Yes does not
// lose the earlier file: kMsgOverwriteKeeps tells under which name it stays.
inline constexpr Message kMsgOverwrite{
    u"There is already a file named 'Kolvex2.dat' in the target fodler!\nDo you want to overwrite it?.",
    u"כבר יש קובץ בשם 'Kolvex2.dat' בתיקית היעד!\nהאם ברצונך לדרוס אותו?"};
// Names no cause. Where one is known, a kMsgCause text below can say why the new file could not be
// written.
inline constexpr Message kMsgRunFailed{u"An error occurred while trying to convert the database.",
                                       u"אירעה שגיאה במהלך המרת מסד הנתונים."};
// Not a whole sentence: both languages stop before the address, which has to be joined to the end.
// The trailing space is part of the text and keeps the address from sticking to the last word.
inline constexpr MessageFormat<std::int32_t, std::int32_t, std::int32_t> kMsgErrors{
    u"Errors to report: %d, %d, %d\nPlease report these errors to ",
    u"שגיאות לדיווח: %d, %d, %d\nנא לדווח שגיאות אלו אל כתובת "};
// Claims a converted database, so it suits a run whose file stays. A check removes its file and
// needs the "would succeed" wording of kMsgCheckSucceeds.
inline constexpr Message kMsgSuccess{u"Database convereted successfully!",
                                     u"מסד הנתונים הומר בהצלחה!"};
// A check's outcome in the command line: what a conversion would do, its file made and removed.
inline constexpr Message kMsgCheckSucceeds{
    u"The conversion would succeed: the new database was made, checked and removed again, since "
    u"this was a check.",
    u"ההמרה תצליח: המסד החדש נוצר, נבדק ונמחק, כי זו הייתה בדיקה."};
// Differs from kMsgCheckSucceeds only by the errors to report. Both say "would", since no new
// database is left for the user to look for.
inline constexpr Message kMsgCheckSucceedsWithErrors{
    u"The conversion would succeed, with errors to report; the new database was made, checked "
    u"and removed again, since this was a check.",
    u"ההמרה תצליח, עם שגיאות לדיווח; המסד החדש נוצר, נבדק ונמחק, כי זו הייתה בדיקה."};
// "For example", because a repeated number is one cause among several: kMsgMissingValue and
// kMsgWrongKind word others. kMsgRefusedListed begins with "Each of them", meaning the records
// counted here, so it makes sense only after this text.
inline constexpr MessageFormat<std::int32_t> kMsgRefusedNote{
    u"Note: %d records could not be written to the new database (for example, a repeated number).",
    u"שים לב: %d רשומות לא נכתבו למסד הנתונים החדש (למשל, מספר שחוזר פעמיים)."};
// The list is the dialog's details, the summary's and the printed report's refused records.
inline constexpr Message kMsgRefusedListed{
    u"Each of them is listed with its reason among the refused records.",
    u"כל אחת מהן מפורטת עם הסיבה ברשימת הרשומות שנדחו."};
// States that nothing was converted, so it is true only when the run ends at this step, before a
// new file takes the name. Where the cause is known to be another program using the file,
// kMsgEarlierInUse says so more exactly.
inline constexpr Message kMsgBackupFailed{
    u"The existing file 'Kolvex2.dat' could not be moved aside to a backup name, so nothing was "
    u"converted. Check that the target folder is writable and that the file is not in use.",
    u"לא ניתן היה להעביר את הקובץ הקיים 'Kolvex2.dat' לשם גיבוי, ולכן לא בוצעה המרה. יש לוודא "
    u"שניתן לכתוב בתיקית היעד ושהקובץ אינו בשימוש."};
// Waiting is the right advice here because the folder is held by another conversion, which will
// end. A lock held by some other program is kMsgFolderLockedByOther, where the user has to close
// it.
inline constexpr Message kMsgRunInProgress{
    u"Another conversion into this target folder is in progress. Wait for it to end, then try "
    u"again.",
    u"המרה אחרת לתיקית היעד הזו מתבצעת כעת. יש להמתין לסיומה ולנסות שוב."};
// Says nothing of the state of the target folder; kMsgEarlierUnchanged and kMsgNoFileMade are the
// texts for that.
inline constexpr Message kMsgStopped{u"The conversion was stopped before it ended.",
                                     u"ההמרה נעצרה לפני שהסתיימה."};
inline constexpr Message kMsgOutOfMemory{
    u"There was not enough memory for the conversion; close other programs and try again.",
    u"לא היה די זיכרון להמרה; יש לסגור תוכנות אחרות ולנסות שוב."};
// Threads and processes are named together because on Linux the limit of 'ulimit -u' counts both,
// and memory is named too because starting either can also fail for lack of it. The case where
// only the reader's process cannot start has its own text, kMsgSourceProcessLimit.
inline constexpr Message kMsgProcessLimit{
    u"The system allowed the program no more threads or processes (the limit set by 'ulimit "
    u"-u'), or no memory to start one. Raise the limit, or close other programs, and try again.",
    u"המערכת לא אפשרה לתוכנה תהליכונים או תהליכים נוספים (המגבלה שנקבעה ב-'ulimit -u'), או "
    u"שלא היה די זיכרון להפעיל אחד. יש להגדיל את המגבלה, או לסגור תוכנות אחרות, ולנסות שוב."};
// The narrower form of kMsgBackupFailed, for a known cause: closing one program is enough, and the
// rights on the folder need no look.
inline constexpr Message kMsgEarlierInUse{
    u"The existing file 'Kolvex2.dat' is in use by another program, so nothing was moved or "
    u"converted. Close the program that uses it and try again.",
    u"הקובץ הקיים 'Kolvex2.dat' נמצא בשימוש של תוכנה אחרת, ולכן דבר לא הועבר ולא הומר. יש "
    u"לסגור את התוכנה שמשתמשת בו ולנסות שוב."};
// Arises when a file named 'Kolvex2.dat' is chosen as the old database and its own folder as the
// target: the source would then be the file to be replaced. The advice is to change the folder,
// since the source may be the right one.
inline constexpr Message kMsgSourceIsTarget{
    u"The old database is the file 'Kolvex2.dat' of the target folder, which the conversion "
    u"would replace. Choose another target folder; nothing was done.",
    u"מסד הנתונים הישן הוא הקובץ 'Kolvex2.dat' של תיקית היעד, שההמרה הייתה מחליפה. יש לבחור "
    u"תיקית יעד אחרת; דבר לא נעשה."};
inline constexpr Message kMsgNothingConverted{u"Nothing was converted.", u"שום דבר לא הומר."};
// A check makes a real database and removes it afterwards, so it needs a place to write that is
// not the user's target folder. Without one there is no check, hence "nothing was converted".
inline constexpr Message kMsgNoCheckFolder{
    u"No temporary folder could be made for the check; nothing was converted.",
    u"לא ניתן היה ליצור תיקיה זמנית לבדיקה; דבר לא הומר."};
// The length comes first, then the limit. Both count bytes, not letters: in UTF-8 a Hebrew letter
// takes two, so a folder name of 10 Hebrew letters adds 20. The text says "bytes" so that the
// number does not puzzle a user who counts the letters.
inline constexpr MessageFormat<std::int32_t, std::int32_t> kMsgTargetPathTooLong{
    u"The path of the new file is too long (%d bytes; at most %d). Choose a target folder with "
    u"a shorter path. Nothing was done.",
    u"הנתיב של הקובץ החדש ארוך מדי (%d בתים; לכל היותר %d). יש לבחור תיקית יעד עם נתיב קצר "
    u"יותר. לא נעשה דבר."};
// A path on a line of its own: it wraps at its separators, never at the sentence's.
inline constexpr MessageFormat<CString> kMsgBackupKept{u"The earlier file was kept as:\n%s",
                                                       u"הקובץ הקודם נשמר בשם:\n%s"};
// Ends with a colon, so the reason must follow it. It means that the check could not be carried
// out, which says nothing of the file's condition; a check that ran and found something is
// kMsgIntegrityFailed.
inline constexpr Message kMsgNotChecked{u"The new file was written but could not be checked:",
                                        u"הקובץ החדש נכתב אך לא ניתן היה לבדוק אותו:"};
// The check ran and reported a problem, which fills the %s. This is a result about the file,
// unlike kMsgNotChecked, where there is no result.
inline constexpr MessageFormat<CString> kMsgIntegrityFailed{
    u"The new file did not pass SQLite's integrity check: %s",
    u"הקובץ החדש לא עבר את בדיקת התקינות של SQLite: %s"};

// A table whose reading found another number of rows than the old database's catalog holds.
inline constexpr MessageFormat<CString, CString, CString, CString> kMsgCatalogRowCount{
    u"%s (table %s): the old database's catalog lists %s rows, but %s were found in it (the "
    u"count may be out of date, or rows were lost).",
    u"%s (טבלה %s): לפי הקטלוג של המסד הישן יש בה %s רשומות, אך נמצאו בה %s (ייתכן שהספירה "
    u"אינה מעודכנת, או שרשומות אבדו)."};

// A refused record: where it came from and where it was going.
inline constexpr MessageFormat<CString, std::int32_t> kMsgRefusalSource{u"%s row %d",
                                                                        u"%s שורה %d"};
// Takes the place of kMsgRefusalSource for a statement made from no single row, the kind for which
// DescribeRecord gives none: there is no table and row number to name.
inline constexpr Message kMsgRefusalNoSource{u"(not from one source row)", u"(לא מרשומת מקור אחת)"};
// The first value is a whole text from kMsgRefusalSource or kMsgRefusalNoSource, then come the new
// table and the reason. With "T row 12", "U" and kMsgMissingValue it reads "T row 12, not written
// to U: a required value is missing". The reasons therefore start in lower case and have no full
// stop.
inline constexpr MessageFormat<CString, CString, CString> kMsgRefusalTarget{
    u"%s, not written to %s: %s", u"%s, לא נכתבה לטבלה %s: %s"};
// The causes the program knows, by SQLite's result code.
inline constexpr Message kMsgRepeatedValue{u"repeats a number or name already written",
                                           u"מספר או שם שכבר נכתבו חוזרים"};
// Kept apart from kMsgRepeatedValue because the user looks for something else: an empty field in
// this record, not a second record like it.
inline constexpr Message kMsgMissingValue{u"a required value is missing", u"חסר ערך נדרש"};
// SQLite lets most columns hold values of another type, so this is rarer than the other two. Text
// that is not a number, given for an INTEGER PRIMARY KEY, is one case it does refuse.
inline constexpr Message kMsgWrongKind{u"a value of the wrong kind", u"ערך מסוג שגוי"};
// The number counts only the refusals after those already shown: with 25 refused and 20 shown it
// must be 5, not 25.
inline constexpr MessageFormat<std::int32_t> kMsgMoreRefusals{
    u"... and %d more (all are listed in the report).", u"... ועוד %d (כולן מפורטות בדוח)."};
// Why a new file could not be written.
inline constexpr Message kMsgCauseFolderInTheWay{
    u"A folder named 'Kolvex2.dat' stands where the new file should be.",
    u"תיקיה בשם 'Kolvex2.dat' נמצאת במקום שבו אמור להיות הקובץ החדש."};
// About the new file being written. The earlier file held by a program is kMsgEarlierInUse, which
// can also say that nothing was moved.
inline constexpr Message kMsgCauseLocked{
    u"Another program holds a lock on the new file; close it and try again.",
    u"תוכנה אחרת נועלת את הקובץ החדש; יש לסגור אותה ולנסות שוב."};
// Two causes in one text because SQLite's SQLITE_FULL result covers both: no room on the disk, and
// a database that has reached its largest allowed number of pages. The code alone does not tell
// which.
inline constexpr Message kMsgCauseDiskFull{
    u"The new file could not be written: the disk is full, or the file has reached the size "
    u"allowed.",
    u"לא ניתן היה לכתוב את הקובץ החדש: הדיסק מלא, או שהקובץ הגיע לגודל המותר."};
// Advises another target folder, which is possible because the new file can be made anywhere. On
// the reading side, kMsgSourceReadError has to advise saving a copy of the old file instead.
inline constexpr Message kMsgCauseIoError{
    u"The new file could not be written: the disk reported an input/output error. The disk or "
    u"its connection may be failing; check it, or choose a target folder on another disk.",
    u"לא ניתן היה לכתוב את הקובץ החדש: הדיסק דיווח על שגיאת קלט/פלט. ייתכן שהדיסק או החיבור "
    u"אליו תקולים; יש לבדוק אותו, או לבחור תיקית יעד בדיסק אחר."};
// 'ulimit -n' limits the open files of one process, while 'ulimit -u' in kMsgProcessLimit limits
// the user's processes and threads. The two letters must not be swapped, or the user raises a
// limit that does not help.
inline constexpr Message kMsgCauseDescriptorLimit{
    u"The new file could not be opened: the program reached the number of files it may have "
    u"open at once (the limit set by 'ulimit -n'). Raise the limit, or close other programs, "
    u"and try again.",
    u"לא ניתן היה לפתוח את הקובץ החדש: התוכנה הגיעה למספר הקבצים שמותר לה לפתוח בבת אחת "
    u"(המגבלה שנקבעה ב-'ulimit -n'). יש להגדיל את המגבלה, או לסגור תוכנות אחרות, ולנסות שוב."};
// Apart from kMsgCausePermission because the remedy differs: on a read-only file system no right
// on the folder helps, while a missing right can be granted.
inline constexpr Message kMsgCauseReadOnly{u"The target folder is read-only.",
                                           u"תיקית היעד מוגנת מפני כתיבה (לקריאה בלבד)."};
inline constexpr Message kMsgCausePermission{
    u"You do not have permission to write in the target folder.",
    u"אין לך הרשאה לכתוב בתיקית היעד."};
// For causes without a text of their own, quoting SQLite as it is. Refused records are treated
// differently: RefusalWhy gives their reasons in words and never in SQLite's.
inline constexpr MessageFormat<CString> kMsgCauseOther{u"SQLite says: %s", u"SQLite מודיע: %s"};

// Fits only when not one of the tables is there. If some are found and another is lacking, the
// file may well be a version-1 database, and kMsgSourceMissingTable names the table.
inline constexpr Message kMsgNotVersion1{
    u"This file is not a version-1 Kolvex database: it holds none of the tables the conversion "
    u"reads.",
    u"קובץ זה אינו מסד נתונים של קולווקס בגרסה 1: אין בו אף אחת מהטבלאות שההמרה קוראת."};

// What is wrong with the old database, worded from what the source layer reports.
inline constexpr MessageFormat<CString> kMsgSourceMissingTable{
    u"The old database cannot be converted: %s is missing.",
    u"לא ניתן להמיר את מסד הנתונים הישן: חסרה בו %s."};
// The column comes first, then the table as already worded by kMsgTableInWords or kMsgTableByName.
// For column C of table T, the latter gives "the table T", and this reads "the column C of the
// table T is missing". In Hebrew the preposition is joined to the second %s, so nothing may come
// between them.
inline constexpr MessageFormat<CString, CString> kMsgSourceMissingColumn{
    u"The old database cannot be converted: the column %s of %s is missing.",
    u"לא ניתן להמיר את מסד הנתונים הישן: חסרה העמודה %s ב%s."};
// A table of the old database: its records in the user's words, then its own name.
inline constexpr MessageFormat<CString, CString> kMsgTableInWords{u"the %s table (%s)",
                                                                  u"טבלת %s (%s)"};
// For a table that has no words of the user's, as when TableKind gives none: its own name is then
// all there is to show.
inline constexpr MessageFormat<CString> kMsgTableByName{u"the table %s", u"טבלה %s"};
// Advice to follow a missing table or column, which can mean a database of an earlier version and
// not a damaged one.
inline constexpr Message kMsgChooseVersion1{
    u"Check that you chose the database of Kolvex version 1.121 or later.",
    u"יש לוודא שנבחר מסד הנתונים של קולווקס גירסא 1.121 ומעלה."};
// The file's format is not recognised or not supported, so trying again or repairing it is not
// suggested. A file of the right kind whose contents cannot be read is kMsgSourceDamaged.
inline constexpr Message kMsgSourceNotAccess{
    u"The old database file cannot be opened: it is not an Access database, or it is of a "
    u"version that cannot be read.",
    u"לא ניתן לפתוח את קובץ מסד הנתונים הישן: אין זה מסד נתונים של Access, או שגרסתו אינה "
    u"ניתנת לקריאה."};
// Tells the user that the file is fine and only the choice was wrong. The usual name of the old
// file is given because the names of the two versions' files differ by a single digit.
inline constexpr Message kMsgSourceVersion2{
    u"The chosen file cannot be converted: this is already a version-2 database (a file of "
    u"Kolvex 2), which needs no conversion. Choose the old database of Kolvex version 1 (usually "
    u"Kolvex.dat).",
    u"לא ניתן להמיר את הקובץ שנבחר: זהו כבר מסד נתונים בגרסה 2 (קובץ של קולווקס 2), ואין צורך "
    u"להמיר אותו. יש לבחור את מסד הנתונים הישן של קולווקס גירסא 1 (בדרך כלל Kolvex.dat)."};
// Copying is offered only as the second way, since making a copy needs the right to read too;
// someone who has that right can do it.
inline constexpr Message kMsgSourceNoPermission{
    u"The old database file cannot be opened: you do not have permission to read it. Ask the "
    u"computer's administrator for it, or copy the file to a folder of your own.",
    u"לא ניתן לפתוח את קובץ מסד הנתונים הישן: אין לך הרשאה לקרוא אותו. יש לבקש אותה ממנהל "
    u"המחשב, או להעתיק את הקובץ לתיקיה שלך."};
inline constexpr Message kMsgSourceDamaged{
    u"The old database file is damaged and cannot be read. Open it in Kolvex version 1 to check "
    u"it, or convert a backup copy of it.",
    u"קובץ מסד הנתונים הישן פגום ואין אפשרות לקרוא אותו. יש לפתוח אותו בקולווקס גירסא 1 כדי "
    u"לבדוק אותו, או להמיר עותק גיבוי שלו."};
// The general text for a reader that did not start. When a limit is known to be the cause,
// kMsgSourceDescriptorLimit or kMsgSourceProcessLimit names it and how to raise it.
inline constexpr Message kMsgReaderNotStarted{
    u"The old database cannot be read: the system refused to start its reader. Close some "
    u"programs and try again.",
    u"אין אפשרות לקרוא את מסד הנתונים הישן: המערכת לא אפשרה להפעיל את רכיב הקריאה. יש לסגור "
    u"כמה תוכנות ולנסות שוב."};
inline constexpr Message kMsgSourceDescriptorLimit{
    u"The old database cannot be read: the program reached the number of files it may have open "
    u"at once (the limit set by 'ulimit -n'). Raise the limit, or close other programs, and try "
    u"again.",
    u"אין אפשרות לקרוא את מסד הנתונים הישן: התוכנה הגיעה למספר הקבצים שמותר לה לפתוח בבת אחת "
    u"(המגבלה שנקבעה ב-'ulimit -n'). יש להגדיל את המגבלה, או לסגור תוכנות אחרות, ולנסות שוב."};
// Explains that reading takes a separate process, since otherwise a limit on processes would seem
// to have nothing to do with opening a file. The limit is counted per user, so closing that user's
// other programs does free room.
inline constexpr Message kMsgSourceProcessLimit{
    u"The old database cannot be read: the system allows no more processes for this user (the "
    u"limit set by 'ulimit -u'), and the program reads the file in a process of its own. Raise "
    u"the limit, or close other programs, and try again.",
    u"אין אפשרות לקרוא את מסד הנתונים הישן: המערכת אינה מאפשרת תהליכים נוספים למשתמש זה "
    u"(המגבלה שנקבעה ב-'ulimit -u'), והתוכנה קוראת את הקובץ בתהליך משלה. יש להגדיל את "
    u"המגבלה, או לסגור תוכנות אחרות, ולנסות שוב."};
// The old database may be the only copy, so the first advice is to save it to another disk before
// trying again.
inline constexpr Message kMsgSourceReadError{
    u"The old database file could not be read: the disk reported an input/output error. The "
    u"disk or its connection may be failing; copy the file to another disk if you can, and try "
    u"again.",
    u"לא ניתן היה לקרוא את קובץ מסד הנתונים הישן: הדיסק דיווח על שגיאת קלט/פלט. ייתכן שהדיסק "
    u"או החיבור אליו תקולים; אם אפשר, יש להעתיק את הקובץ לדיסק אחר ולנסות שוב."};
// Trying again cannot help when the program's own file is absent, so the advice is to install
// again. The reader's file name is written in both languages and has to follow any renaming of it.
inline constexpr Message kMsgReaderMissing{
    u"The program is incomplete: its reader of old databases (kolvexconv-reader) is missing. "
    u"Please install the program again.",
    u"התוכנה אינה שלמה: רכיב הקריאה של מסדי נתונים ישנים (kolvexconv-reader) חסר. נא להתקין את "
    u"התוכנה מחדש."};
// The number is the signal that ended the process, 9 for SIGKILL for instance. The wording puts
// the cause outside, so that the user does not take the old database to be damaged.
inline constexpr MessageFormat<std::int32_t> kMsgReaderEnded{
    u"The process that reads the old database was ended from outside (signal %d) before it "
    u"finished. Try again.",
    u"התהליך שקורא את מסד הנתונים הישן הופסק מבחוץ (אות %d) לפני שסיים. יש לנסות שוב."};
// Unlike in kMsgReaderEnded, the process was still there: a stopped process can be continued by
// SIGCONT. Hence the text adds that it did not go on and that the reading was given up.
inline constexpr MessageFormat<std::int32_t> kMsgReaderStopped{
    u"The process that reads the old database was stopped from outside (signal %d) and did not "
    u"go on, so the reading was given up. Try again.",
    u"התהליך שקורא את מסד הנתונים הישן הושהה מבחוץ (אות %d) ולא המשיך, ולכן הקריאה הופסקה. יש "
    u"לנסות שוב."};

// After a path that is not there: what to do.
inline constexpr Message kMsgCheckSourcePath{
    u"Check the path: the old database is usually Kolvex.dat in the folder of Kolvex version 1.",
    u"יש לבדוק את הנתיב: מסד הנתונים הישן הוא בדרך כלל Kolvex.dat בתיקיה של קולווקס גירסא 1."};
inline constexpr Message kMsgCheckTargetPath{u"Check the path, or create the folder first.",
                                             u"יש לבדוק את הנתיב, או ליצור את התיקיה קודם."};
// After the overwrite question: nothing is lost by Yes.
inline constexpr MessageFormat<CString> kMsgOverwriteKeeps{
    u"Nothing is deleted: the earlier file will be kept in the same folder as '%s'.",
    u"דבר לא יימחק: הקובץ הקודם יישמר באותה תיקיה בשם '%s'."};
// Where a conversion put its files.
inline constexpr MessageFormat<CString> kMsgNewFileAt{u"The new database:\n%s",
                                                      u"מסד הנתונים החדש:\n%s"};
// The report of the dialog's outcome.
inline constexpr MessageFormat<CString> kMsgReportSaved{u"The report was saved as:\n%s",
                                                        u"הדוח נשמר בשם:\n%s"};
inline constexpr MessageFormat<CString> kMsgReportNotSaved{u"The report could not be saved: %s",
                                                           u"לא ניתן היה לשמור את הדוח: %s"};
// Asks before a report replaces a file. Here Yes does lose the earlier file, so there is no
// promise like that of kMsgOverwriteKeeps.
inline constexpr MessageFormat<CString> kMsgReplaceReport{
    u"A file named '%s' already exists there. Replace it with the report?",
    u"כבר קיים שם קובץ בשם '%s'. האם להחליף אותו בדוח?"};
// The dialog's Save report, refused for the name chosen.
inline constexpr Message kMsgSavedReportIsRunFile{
    u"The report cannot be saved under this name: it is the old database, the new one, or a "
    u"file the conversion keeps beside it (a backup). Choose another name.",
    u"לא ניתן לשמור את הדוח בשם הזה: זהו מסד הנתונים הישן, החדש, או קובץ שההמרה שומרת לידו "
    u"(גיבוי). יש לבחור שם אחר."};
// Writing through a link changes the file it points to, not the link, so the user could replace a
// file never named in the dialog. The text explains this because the chosen name itself looks
// harmless.
inline constexpr Message kMsgSavedReportThroughLink{
    u"The report cannot be saved under this name: it is a symbolic link of another user, which "
    u"is not followed, so that the file it leads to is not replaced. Choose another name.",
    u"לא ניתן לשמור את הדוח בשם הזה: זהו קישור סמלי של משתמש אחר, וההמרה אינה הולכת בעקבותיו, "
    u"כדי שהקובץ שאליו הוא מוביל לא יוחלף. יש לבחור שם אחר."};

// What a run that did not convert left in the target folder.
inline constexpr Message kMsgEarlierUnchanged{u"The earlier Kolvex2.dat was left as it was.",
                                              u"הקובץ Kolvex2.dat הקודם נשאר כפי שהיה."};
// For a folder that had no earlier 'Kolvex2.dat'; where there was one, kMsgEarlierUnchanged is the
// text that reassures.
inline constexpr Message kMsgNoFileMade{u"No file was made.", u"לא נוצר שום קובץ."};
// The target folder could not be held for the run.
inline constexpr MessageFormat<CString> kMsgFolderCannotOpen{
    u"The target folder could not be opened (%s), so it could not be reserved for this "
    u"conversion. Nothing was done.",
    u"לא ניתן היה לפתוח את תיקית היעד (%s), ולכן לא ניתן היה לשמור אותה להמרה זו. לא נעשה "
    u"דבר."};
// Reserving a folder means opening it for reading, a right separate from writing. A folder of mode
// 0300 lets its owner create files in it but not open it, so this can appear even though the new
// file itself could be made.
inline constexpr Message kMsgFolderNotReadable{
    u"You do not have permission to read the target folder, which the conversion needs in order "
    u"to reserve it. Nothing was done.",
    u"אין לך הרשאה לקרוא את תיקית היעד, וההמרה צריכה אותה כדי לשמור את התיקיה. לא נעשה דבר."};
// Not another conversion, for which kMsgRunInProgress advises waiting: a program of another kind
// may hold its lock for as long as it runs.
inline constexpr Message kMsgFolderLockedByOther{
    u"Another program holds a lock on the target folder. Close it and try again; nothing was "
    u"done.",
    u"תוכנה אחרת נועלת את תיקית היעד. יש לסגור אותה ולנסות שוב; לא נעשה דבר."};
// The swap that puts the new file in place.
inline constexpr Message kMsgBackupNamesTaken{
    u"Every backup name for the existing 'Kolvex2.dat' is taken (from 'Kolvex2.dat.bak' to "
    u"'Kolvex2.dat.bak' followed by 63 '~'). Move some of those files elsewhere and try again.",
    u"כל שמות הגיבוי לקובץ הקיים 'Kolvex2.dat' תפוסים (מ-'Kolvex2.dat.bak' ועד "
    u"'Kolvex2.dat.bak' ואחריו 63 פעמים '~'). יש להעביר חלק מהקבצים האלה למקום אחר ולנסות שוב."};
// The new file was already made, and only giving it its final name failed. kMsgNewFileKept can
// then tell under which name it remains.
inline constexpr MessageFormat<CString> kMsgNewNameFailed{
    u"The new file could not be put in place of the earlier one: %s",
    u"לא ניתן היה להציב את הקובץ החדש במקום הקודם: %s"};
// Needs no system error in a %s, because the cause is known: the file found under the new file's
// name is gone or is not the one that was made.
inline constexpr Message kMsgNewFileGone{
    u"The new file was moved or replaced by another program before it could be put in place.",
    u"הקובץ החדש הועבר או הוחלף על ידי תוכנה אחרת לפני שניתן היה להציב אותו במקומו."};
// The first value must count the names in the second. The names come joined in one text, since a
// format takes a fixed number of values and the number of files varies.
inline constexpr MessageFormat<std::int32_t, CString> kMsgLeftoversRemoved{
    u"Removed %d unfinished file(s) of conversions that were stopped earlier: %s",
    u"הוסרו %d קבצים לא גמורים של המרות שנעצרו בעבר: %s"};
// A report or dump that may not be written where the user asked.
inline constexpr MessageFormat<CString> kMsgReportIsRunFile{
    u"the report file %s is the old database or the new one (or a file the conversion keeps "
    u"beside it); choose another name",
    u"קובץ הדוח %s הוא מסד הנתונים הישן או החדש (או קובץ שההמרה שומרת לידו); יש לבחור שם אחר"};
// Like kMsgReportIsRunFile, it starts in lower case and has no full stop, so it can continue a
// line. The dialog's text for the same case, kMsgSavedReportThroughLink, is whole sentences and
// needs no path, since the user has just chosen it.
inline constexpr MessageFormat<CString> kMsgOutputLinkNotFollowed{
    u"the file %s is a symbolic link of another user, which is not followed, so that the file "
    u"it leads to is not replaced; choose another name",
    u"הקובץ %s הוא קישור סמלי של משתמש אחר, וההמרה אינה הולכת בעקבותיו, כדי שהקובץ שאליו הוא "
    u"מוביל לא יוחלף; יש לבחור שם אחר"};
// Has no %s for the name: bytes that are not valid UTF-8 cannot be shown faithfully as text. It
// lists where such a name can be instead, folders on the way included.
inline constexpr Message kMsgPathNotUtf8{
    u"The name of the old database, of the target folder or of a folder on their way is not "
    u"valid UTF-8 text (it holds bytes of another encoding). Rename it, or choose another; "
    u"nothing was done.",
    u"השם של מסד הנתונים הישן, של תיקית היעד או של תיקיה בדרך אליהם אינו טקסט UTF-8 תקין (יש "
    u"בו בתים של קידוד אחר). יש לשנות את שמו או לבחור אחר; לא נעשה דבר."};
// Why a record was refused, in a person's words.
inline constexpr MessageFormat<CString, CString> kMsgAnotherHasNumber{
    u"another %s already has the number %s", u"כבר קיימת רשומה מסוג %s עם המספר %s"};
// For a repeat of something other than a number. The %s is the kind of record, as in
// kMsgAnotherHasNumber, and the repeated value itself is not shown.
inline constexpr MessageFormat<CString> kMsgAnotherHasSame{
    u"another %s already has the same name or date",
    u"כבר קיימת רשומה מסוג %s עם אותו שם או תאריך"};
// The ledgers in one line after the outcome's own text.
inline constexpr MessageFormat<CString, CString, CString, CString> kMsgAllAccounted{
    u"Every record is accounted for: %s read, %s written, %s refused, %s left out by the "
    u"conversion's rules.",
    u"כל רשומה נמצאה בחשבון: %s נקראו, %s נכתבו, %s נדחו, %s הושארו בחוץ לפי כללי ההמרה."};
// Its value can be a plain amount or the longer text of kMsgAmountWithRefused, which is why that
// one has no full stop of its own.
inline constexpr MessageFormat<CString> kMsgAmountsBalance{u"Amounts balance: %s.",
                                                           u"הסכומים מתאזנים: %s."};
// The written amount comes first, then the refused one. 123450 and 2000 agorot, through
// FormatMoney, give "NIS 1,234.50 (and NIS 20.00 refused, listed among the refused records)".
// Refused money is named so that a balance is not read as everything having been written.
inline constexpr MessageFormat<CString, CString> kMsgAmountWithRefused{
    u"%s (and %s refused, listed among the refused records)",
    u"%s (ועוד %s שנדחו, מפורטים ברשימת הרשומות שנדחו)"};
// The frame for the ledgers that do not balance: it supplies the full stop, so kMsgLedgerRows and
// kMsgLedgerAmounts have none.
inline constexpr MessageFormat<CString> kMsgLedgersDiffer{u"Not everything is accounted for: %s.",
                                                          u"לא הכל נמצא בחשבון: %s."};
// The last number is what remains of the rows read after the other three: 100 read, 95 written, 3
// refused and 1 left out leave 1 unaccounted. The counts are texts and not %d so that they can
// come from FormatCount, with thousands separated.
inline constexpr MessageFormat<CString, CString, CString, CString, CString, CString> kMsgLedgerRows{
    u"%s: %s read, %s written, %s refused, %s left out (%s unaccounted)",
    u"%s: %s נקראו, %s נכתבו, %s נדחו, %s הושארו בחוץ (%s לא נמצאו בחשבון)"};
// For money tables, beside the row counts: rows can add up while their amounts do not. With
// nothing left out, 1,000.00 read, 900.00 written and 50.00 refused make a difference of 50.00.
inline constexpr MessageFormat<CString, CString, CString, CString, CString> kMsgLedgerAmounts{
    u"%s: amounts read %s, written %s, refused %s (a difference of %s)",
    u"%s: סכומים שנקראו %s, נכתבו %s, נדחו %s (הפרש של %s)"};
// A refused record in a person's words.
inline constexpr MessageFormat<CString, CString, CString> kMsgRecordRefused{u"%s %s: %s",
                                                                            u"%s %s: %s"};
// The earlier file's family as it stands in the target folder.
inline constexpr MessageFormat<CString> kMsgNotAFile{
    u"'%s' in the target folder is not a file (it is a pipe, a socket or a device), and the "
    u"conversion does not open such a thing. Remove it and try again; nothing was done.",
    u"'%s' בתיקית היעד אינו קובץ (זהו צינור, שקע או התקן), וההמרה אינה פותחת דבר כזה. יש להסיר "
    u"אותו ולנסות שוב; לא נעשה דבר."};
// When a name cannot be examined, it is unknown whether a file is there, so the run stops instead
// of taking the name to be free.
inline constexpr MessageFormat<CString, CString> kMsgCannotLookAt{
    u"'%s' in the target folder could not be looked at (%s). Nothing was done.",
    u"לא ניתן היה לבדוק את '%s' בתיקית היעד (%s). לא נעשה דבר."};
// SQLite finds a database's journal or write-ahead log by its name alone. One left from the
// earlier file would be taken as belonging to the new 'Kolvex2.dat', and its old pages could be
// written into it. It has to go before the new file gets the name.
inline constexpr MessageFormat<CString> kMsgCompanionNotTheUsers{
    u"'%s' beside 'Kolvex2.dat' belongs to another user or may not be moved by you, and SQLite "
    u"would read it together with the new file. Ask its owner to remove it, or choose another "
    u"target folder; nothing was done.",
    u"'%s' שליד 'Kolvex2.dat' שייך למשתמש אחר או שאין לך הרשאה להעביר אותו, ו-SQLite היה קורא "
    u"אותו יחד עם הקובץ החדש. יש לבקש מבעליו להסיר אותו, או לבחור תיקית יעד אחרת; לא נעשה דבר."};
inline constexpr MessageFormat<CString> kMsgEarlierNotHeld{
    u"The existing file 'Kolvex2.dat' could not be made ready to be kept as a backup (SQLite "
    u"says: %s).",
    u"לא ניתן היה להכין את הקובץ הקיים 'Kolvex2.dat' לשמירה כגיבוי (SQLite מודיע: %s)."};
// A conversion that was stopped in its last steps, met by the next one.
inline constexpr MessageFormat<CString> kMsgSwapFinished{
    u"A conversion into this folder that was stopped while putting its new file in place was "
    u"finished: its new file is in place, and the file before it was kept as '%s'.",
    u"המרה לתיקיה זו שנעצרה בזמן הצבת הקובץ החדש שלה הושלמה: הקובץ החדש שלה במקומו, והקובץ "
    u"שלפניו נשמר בשם '%s'."};
// The same outcome as kMsgSwapFinished when there was no file before it: there is no backup to
// name.
inline constexpr Message kMsgSwapFinishedAlone{
    u"A conversion into this folder that was stopped while putting its new file in place was "
    u"finished: its new file is in place.",
    u"המרה לתיקיה זו שנעצרה בזמן הצבת הקובץ החדש שלה הושלמה: הקובץ החדש שלה במקומו."};
// The opposite outcome to kMsgSwapFinished: the folder is as it was before the stopped conversion,
// so the user should not expect that conversion's new file.
inline constexpr Message kMsgSwapUndone{
    u"A conversion into this folder that was stopped while putting its new file in place was "
    u"undone: the earlier files are back under their names.",
    u"המרה לתיקיה זו שנעצרה בזמן הצבת הקובץ החדש שלה בוטלה: הקבצים הקודמים חזרו לשמותיהם."};
// Neither finished nor undone, so the present run ends here too: going on would move files whose
// state is not settled.
inline constexpr MessageFormat<CString> kMsgRecoveryFailed{
    u"A conversion into this folder was stopped while putting its new file in place, and what it "
    u"left could not be finished or undone (%s). Every file stays under its name; nothing else "
    u"was done.",
    u"המרה לתיקיה זו נעצרה בזמן הצבת הקובץ החדש שלה, ולא ניתן היה להשלים או לבטל את מה שהשאירה "
    u"(%s). כל קובץ נשאר בשמו; לא נעשה דבר נוסף."};
// The first value is the name the file should have, the second the one it has now. Swapping them
// would send the user to look for the file under a name it does not bear.
inline constexpr MessageFormat<CString, CString> kMsgMisplaced{
    u"'%s' could not be put back: it is now named '%s' (the next conversion into this folder "
    u"puts it back).",
    u"לא ניתן היה להחזיר את '%s': שמו כעת '%s' (ההמרה הבאה לתיקיה זו תחזיר אותו)."};
inline constexpr MessageFormat<CString> kMsgNewFileKept{u"The new file was kept as '%s'.",
                                                        u"הקובץ החדש נשמר בשם '%s'."};
// The record is what a later conversion can go by to finish or undo a stopped swap, so failing to
// write it is told as an error, unlike kMsgRecordLeft, which is only a warning.
inline constexpr MessageFormat<CString> kMsgNotRecorded{
    u"The conversion could not write its record in the target folder: %s",
    u"ההמרה לא הצליחה לכתוב את הרישום שלה בתיקית היעד: %s"};
// Steps after the new file took its name that failed: it is in place, and this is told.
inline constexpr MessageFormat<CString, CString, CString> kMsgEarlierNotNamed{
    u"Warning: the earlier file could not be given its backup name (%s). It is now named '%s'; "
    u"the next conversion into this folder names it '%s'.",
    u"אזהרה: לא ניתן היה לתת לקובץ הקודם את שם הגיבוי שלו (%s). שמו כעת '%s'; ההמרה הבאה "
    u"לתיקיה זו תקרא לו '%s'."};
// A rename can be visible at once and still be lost in a power cut until the folder itself is
// flushed to disk. The new file is in place now; only its lasting through such a cut is in doubt,
// hence a warning.
inline constexpr MessageFormat<CString> kMsgNotSynced{
    u"Warning: the changes of names in the target folder could not be made durable (%s): after "
    u"a power cut the folder may show the earlier file again.",
    u"אזהרה: לא ניתן היה לשמור לצמיתות את שינויי השמות בתיקית היעד (%s): אחרי הפסקת חשמל "
    u"התיקיה עלולה להציג שוב את הקובץ הקודם."};
// The record's name comes first, then the reason. The user need do nothing, since the next
// conversion clears it away.
inline constexpr MessageFormat<CString, CString> kMsgRecordLeft{
    u"Warning: the conversion's record '%s' could not be removed (%s); the next conversion into "
    u"this folder removes it.",
    u"אזהרה: לא ניתן היה להסיר את הרישום '%s' של ההמרה (%s); ההמרה הבאה לתיקיה זו תסיר אותו."};
