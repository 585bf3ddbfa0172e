#include "ui/KolvexConvApp.h"

#include <QApplication>

#include "ui/Icon.h"
#include "ui/KolvexConvDlg.h"
#include "ui/QtMessageService.h"
#include "ui/Resource.h"

CKolvexConvApp theApp;

bool CKolvexConvApp::InitInstance() {
  bool english = false;
  bool again = true;
  while (again) {
    again = false;
    CKolvexConvDlg dlg(english);
    dlg.DoModal();
    if (dlg.m_bSwitchLanguage) {
      // Whatever the old dialog left waiting is handled before the new one opens.
      QCoreApplication::processEvents();
      again = true;
      english = !english;
    }
  }
  return false;
}

int RunKolvexConvApp(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setWindowIcon(LoadIcon(IDR_MAINFRAME));
  QtMessageService messages;
  ScopedMessageService installed(messages);
  theApp.InitInstance();
  return 0;
}
