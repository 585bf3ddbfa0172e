/*
 * Shows the about box modally: the language picks the template at construction, and each DoModal
 * builds a fresh window from it.
 */
#include "ui/AboutDlg.h"

#include "ui/DialogWindow.h"
#include "ui/Resource.h"

CAboutDlg::CAboutDlg(bool english, MessageService& messages, QWidget* parent)
    : CDialog(messages), m_templateId(english ? IDD_ABOUT_EN : IDD_ABOUT_HE), m_pParent(parent) {}

int CAboutDlg::DoModal() {
  DialogWindow window(*this, LoadDialogTemplate(m_templateId), m_pParent);
  return window.DoModal();
}
