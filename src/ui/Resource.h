#pragma once
// Resource and command ids of the conversion program.

#include "platform/MessageBox.h"  // IDOK
#include "ui/KolvexConvDlg.h"     // IDC_SOURCE_PATH, IDC_TARGET_FOLDER, IDC_START

enum : int {
  IDD_ABOUT_HE = 100,
  IDS_ABOUTBOX = 101,
  IDD_CONVERT_HE = 102,
  IDD_CONVERT_EN = 103,
  IDD_ABOUT_EN = 104,
  IDR_MAINFRAME = 128,

  IDC_BROWSE_SOURCE = 1002,
  IDC_BROWSE_TARGET = 1003,
  IDC_LANGUAGE = 1005,

  IDC_STATIC = -1,  // a control that commands nothing
  IDCANCEL = 2,     // beside IDOK (1): the Escape key and the close box
};

// The system-menu command of the about box.
enum : unsigned { IDM_ABOUTBOX = 0x0010 };
