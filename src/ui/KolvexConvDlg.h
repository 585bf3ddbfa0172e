#pragma once
// The conversion dialog: two paths, the pickers, the language button and Start, which runs the
// start flow of src/engine with the dialog's texts.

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
  // messages: where its boxes go. sourceText, targetText: what the boxes start with (what the
  // user typed in the dialog before a language switch); an empty one takes its default.
  CKolvexConvDlg(bool english, MessageService& messages, CString sourceText = {},
                 CString targetText = {})
      : CDialog(messages),
        m_bEnglish(english),
        m_sourceText(std::move(sourceText)),
        m_targetText(std::move(targetText)) {}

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
  // Set by the language button: the application shows the dialog again in the other language,
  // with the two boxes' texts as they were then.
  bool m_bSwitchLanguage = false;
  const CString& SourceText() const { return m_sourceText; }
  const CString& TargetText() const { return m_targetText; }

 private:
  CString m_sourceText;
  CString m_targetText;
  DialogWindow* m_pWnd = nullptr;  // while on screen
  // A run lets the window repaint; the commands that reach it meanwhile are ignored.
  bool m_running = false;
};
