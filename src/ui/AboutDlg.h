#pragma once
// The about box, in the language of the dialog that opens it.

#include "platform/Dialog.h"

class QWidget;

class CAboutDlg : public CDialog {
 public:
  CAboutDlg(bool english, MessageService& messages, QWidget* parent = nullptr);
  int DoModal();

 private:
  int m_templateId;
  QWidget* m_pParent;
};
