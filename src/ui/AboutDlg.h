#pragma once
// The about box, in the language of the dialog that opens it.

#include "platform/Dialog.h"

class QWidget;

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(bool english, QWidget* parent = nullptr);
  int DoModal();

 private:
  int m_templateId;
  QWidget* m_pParent;
};
