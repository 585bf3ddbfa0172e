#pragma once
// Dialog templates: what a dialog holds, where (in dialog units) and how it looks.

#include <vector>

#include "text/Text.h"

// Window and control styles, with the values of the dialog-template format.
enum : unsigned {
  WS_POPUP = 0x80000000,
  WS_VISIBLE = 0x10000000,
  WS_CAPTION = 0x00C00000,
  WS_BORDER = 0x00800000,
  WS_SYSMENU = 0x00080000,
  WS_TABSTOP = 0x00010000,
  DS_MODALFRAME = 0x80,
  DS_SETFONT = 0x40,
  DS_FIXEDSYS = 0x08,
  SS_CENTER = 0x1,
  SS_RIGHT = 0x2,
  SS_NOPREFIX = 0x80,
  ES_AUTOHSCROLL = 0x80,
  BS_DEFPUSHBUTTON = 0x1,
  BS_MULTILINE = 0x2000,
};

enum : unsigned {
  WS_EX_TRANSPARENT = 0x20,
  WS_EX_RIGHT = 0x1000,
  WS_EX_RTLREADING = 0x2000,
  WS_EX_APPWINDOW = 0x40000,
  WS_EX_NOINHERITLAYOUT = 0x100000,
  WS_EX_LAYOUTRTL = 0x400000,
};

enum class ControlKind { kText, kEdit, kPushButton, kIcon };

struct ControlTemplate {
  int id;
  ControlKind kind;
  int x, y, cx, cy;  // dialog units
  CString text;
  unsigned style;
  unsigned exStyle;
  int iconId = 0;  // kIcon: the icon resource shown
};

struct DialogTemplate {
  int cx, cy;  // dialog units
  CString caption;
  int pointSize;
  unsigned style;
  unsigned exStyle;
  std::vector<ControlTemplate> controls;  // in tab order
};

// The dialog templates and strings of the program, by resource id.
const DialogTemplate& LoadDialogTemplate(int id);
// Empty when there is no such string.
CString LoadString(int id);
