// The program's resources: the conversion dialog and the about box, each in Hebrew and in
// English, and the system-menu string.
#include <stdexcept>

#include "ui/DialogTemplate.h"
#include "ui/Resource.h"

namespace {

// Builds the dialogs as plain data: each builder returns a DialogTemplate with size, caption,
// styles and a list of controls, and LoadDialogTemplate hands them out by id. The Hebrew and
// English versions of a dialog share control ids and nearly all positions, so code that finds a
// control or runs a command by id works with either language. A control added to or removed from
// one version therefore belongs in the other too. WS_VISIBLE is left out of the shared style below
// because the conversion dialogs add it and the about boxes do not.
constexpr unsigned kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
// ES_AUTOHSCROLL lets a path longer than the box scroll sideways while it is typed; WS_TABSTOP
// keeps the box reachable by keyboard.
constexpr unsigned kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// For the two path labels only. The centred notes take WS_EX_RTLREADING alone, since SS_CENTER
// already places them.
constexpr unsigned kHebrewLabel = WS_EX_RIGHT | WS_EX_RTLREADING;

// WS_EX_LAYOUTRTL mirrors the x axis, so positions are written as for a left-to-right dialog: a
// browse button at 277, 38 wide, ends at 315, 5 units short of the 320 width, and that gap falls
// at the left edge. WS_EX_NOINHERITLAYOUT keeps the mirroring from passing to child windows.
DialogTemplate ConvertHebrew() {
  return {320,
          148,
          u"המרת מסד נתונים מקולווקס לקולווקס 2",
          8,
          kDialogStyle | WS_VISIBLE,
          WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT | WS_EX_APPWINDOW,
          {
              {IDC_STATIC, ControlKind::kText, 5, 4, 169, 10, u"בחר את הנתיב למסד הנתונים הישן:",
               SS_RIGHT, kHebrewLabel},
              {IDC_SOURCE_PATH, ControlKind::kEdit, 5, 16, 267, 13, u"", kEdit, 0},
              {IDC_STATIC, ControlKind::kText, 5, 39, 223, 10, u"בחר את נתיב היעד:", SS_RIGHT,
               kHebrewLabel},
              {IDC_TARGET_FOLDER, ControlKind::kEdit, 5, 50, 267, 13, u"", kEdit, 0},
              {IDC_BROWSE_SOURCE, ControlKind::kPushButton, 277, 16, 38, 12, u"עיון...", WS_TABSTOP,
               WS_EX_RTLREADING},
              {IDC_BROWSE_TARGET, ControlKind::kPushButton, 277, 50, 38, 12, u"עיון...", WS_TABSTOP,
               WS_EX_RTLREADING},
              {IDC_STATIC, ControlKind::kText, 7, 97, 306, 17,
               u"לאחר ההמרה עליך לוודא שמסד הנתונים המומר יהיה ממוקם באותה תיקיה יחד עם תוכנת "
               u"קולווקס 2.",
               SS_CENTER, WS_EX_RTLREADING},
              {IDC_START, ControlKind::kPushButton, 89, 118, 66, 27, u"התחל בהמרה", WS_TABSTOP, 0},
              {IDOK, ControlKind::kPushButton, 156, 118, 66, 27, u"סגור", WS_TABSTOP, 0},
              {IDC_LANGUAGE, ControlKind::kPushButton, 277, 118, 38, 27, u"English\nאנגלית",
               WS_TABSTOP | BS_MULTILINE, 0},
              {IDC_STATIC, ControlKind::kText, 7, 67, 306, 28,
               u"מסד הנתונים להמרה חייב להיות מקולווקס גירסא 1.121 ומעלה.\n\nתמונות של מתפללים לא "
               u"יומרו למסד הנתונים החדש!",
               SS_CENTER, WS_EX_RTLREADING},
          }};
}

// Unmirrored, so labels need no alignment or reading-order flags. The language button names the
// other language in both scripts, and its line break needs BS_MULTILINE.
DialogTemplate ConvertEnglish() {
  return {
      320,
      148,
      u"Convert database from Kolvex 1 to Kolvex 2",
      8,
      kDialogStyle | WS_VISIBLE,
      WS_EX_NOINHERITLAYOUT | WS_EX_APPWINDOW,
      {
          {IDC_STATIC, ControlKind::kText, 5, 4, 169, 10, u"Choose the path to the old database:",
           0, 0},
          {IDC_SOURCE_PATH, ControlKind::kEdit, 5, 16, 267, 13, u"", kEdit, 0},
          {IDC_STATIC, ControlKind::kText, 5, 39, 223, 10, u"Choose the target path:", 0, 0},
          {IDC_TARGET_FOLDER, ControlKind::kEdit, 5, 50, 267, 13, u"", kEdit, 0},
          {IDC_BROWSE_SOURCE, ControlKind::kPushButton, 277, 16, 38, 12, u"Browse...", WS_TABSTOP,
           0},
          {IDC_BROWSE_TARGET, ControlKind::kPushButton, 277, 50, 38, 12, u"Browse...", WS_TABSTOP,
           0},
          {IDC_STATIC, ControlKind::kText, 7, 97, 306, 23,
           u"After the conversion you must make sure that the converted database will be placed "
           u"in the same folder as the Kolvex2 software.",
           SS_CENTER, 0},
          {IDC_START, ControlKind::kPushButton, 89, 118, 66, 27, u"Start Converting", WS_TABSTOP,
           0},
          {IDOK, ControlKind::kPushButton, 156, 118, 66, 27, u"Close", WS_TABSTOP, 0},
          {IDC_LANGUAGE, ControlKind::kPushButton, 277, 118, 38, 27, u"עברית\nHebrew",
           WS_TABSTOP | BS_MULTILINE, 0},
          // "soure" as the program's users know it: kept so, not to be corrected.
          {IDC_STATIC, ControlKind::kText, 7, 67, 306, 28,
           u"The soure database must be of Kolvex version 1.121.*\n\nProfile pictures will NOT be "
           u"converted to the new database!",
           SS_CENTER, 0},
      }};
}

// Converted at run time, so the about texts that append it are joined when their templates are
// built.
CString SupportEmail() { return FromUtf8(KOLVEX_SUPPORT_EMAIL); }

// The support text ends at 18 + 15 = 33, just above the button at 35. The icon control has no
// text; its picture comes from the last field, IDR_MAINFRAME.
DialogTemplate AboutHebrew() {
  return {235,
          55,
          u"אודות...",
          8,
          kDialogStyle,
          WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT,
          {
              {IDOK, ControlKind::kPushButton, 93, 35, 50, 16, u"סגור",
               WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
              {IDC_STATIC, ControlKind::kText, 0, 1, 235, 8, u"תוכנת המרת מסד נתונים לקולווקס.",
               SS_CENTER | SS_NOPREFIX, WS_EX_TRANSPARENT | WS_EX_RTLREADING},
              {IDC_STATIC, ControlKind::kText, 0, 10, 235, 9, u"© כל הזכויות שמורות לקולווקס",
               SS_CENTER, WS_EX_TRANSPARENT | WS_EX_RTLREADING},
              {IDC_STATIC, ControlKind::kText, 0, 18, 235, 15, u"לתמיכה ולשאלות\n" + SupportEmail(),
               SS_CENTER, 0},
              {IDC_STATIC, ControlKind::kIcon, 11, 25, 20, 20, u"", 0, 0, IDR_MAINFRAME},
          }};
}

// Same geometry as the Hebrew box, without mirroring or reading-order flags. SS_NOPREFIX would
// show an ampersand in the title line as written instead of as a shortcut mark.
DialogTemplate AboutEnglish() {
  return {
      235,
      55,
      u"About...",
      8,
      kDialogStyle,
      0,
      {
          {IDOK, ControlKind::kPushButton, 93, 35, 50, 16, u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
          {IDC_STATIC, ControlKind::kText, 0, 1, 235, 8, u"Conversion tool for Kolvex 1 Database.",
           SS_CENTER | SS_NOPREFIX, WS_EX_TRANSPARENT},
          {IDC_STATIC, ControlKind::kText, 0, 10, 235, 9,
           u"Copyright © Kolvex. All rights reserved.", SS_CENTER, WS_EX_TRANSPARENT},
          {IDC_STATIC, ControlKind::kText, 0, 18, 235, 15,
           u"For support and questions:\n" + SupportEmail(), SS_CENTER, 0},
          {IDC_STATIC, ControlKind::kIcon, 11, 25, 20, 20, u"", 0, 0, IDR_MAINFRAME},
      }};
}

}  // namespace

// The first call builds all four templates, whichever id is asked for; later calls reuse them.
// Being static, they outlive the call, so the returned reference stays valid until the program's
// exit.
const DialogTemplate& LoadDialogTemplate(int id) {
  static const DialogTemplate aboutHe = AboutHebrew();
  static const DialogTemplate convertHe = ConvertHebrew();
  static const DialogTemplate convertEn = ConvertEnglish();
  static const DialogTemplate aboutEn = AboutEnglish();
  switch (id) {
    case IDD_ABOUT_HE: return aboutHe;
    case IDD_CONVERT_HE: return convertHe;
    case IDD_CONVERT_EN: return convertEn;
    case IDD_ABOUT_EN: return aboutEn;
  }
  // Reached for any id without a template, including IDS_ABOUTBOX, which lies between the dialog
  // ids but names a string.
  throw std::out_of_range("no dialog template with this id");
}

// Unlike the template lookup, an unknown id gives an empty string rather than an exception. The
// text takes no language, so it is the same in both interfaces.
CString LoadString(int id) {
  if (id == IDS_ABOUTBOX) return u"&About KolvexConv...";
  return {};
}
