#pragma once
// The conversion dialog: two paths, the pickers, the language button and Start, which runs the
// start flow of src/engine with the dialog's texts.

#include "engine/StartFlow.h"
#include "platform/Dialog.h"

// Control ids of the conversion dialog.
enum : int {
  IDC_SOURCE_PATH = 1000,
  IDC_TARGET_FOLDER = 1001,
  IDC_START = 1004,
};

class DialogWindow;  // the window that shows a dialog

class CKolvexConvDlg : public CDialog {
 public:
  // messages: where its boxes go.
  CKolvexConvDlg(bool english, MessageService& messages) : CDialog(messages), m_bEnglish(english) {}

  // The Start button: the start flow with the two edit boxes' texts.
  void OnStart();

  // The interface language: true for English, false for Hebrew.
  bool m_bEnglish;

  // Shown modally until it ends.
  int DoModal();
  bool OnInitDialog();
  void OnSysCommand(unsigned id);
  void OnSwitchLanguage();
  void OnBrowseSource();
  void OnBrowseTarget();
  // Set by the language button: the application shows the dialog again in the other language.
  bool m_bSwitchLanguage = false;

  // What the last start came to.
  const LastRun& GetLastRun() const { return m_lastRun; }

 private:
  LastRun m_lastRun;
  DialogWindow* m_pWnd = nullptr;  // while on screen
  // A run lets the window repaint; the commands that reach it meanwhile are ignored.
  bool m_running = false;
};
