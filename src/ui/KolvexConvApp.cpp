#include "ui/KolvexConvApp.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Outcome.h"
#include "text/Message.h"
#include "ui/Icon.h"
#include "ui/KolvexConvDlg.h"
#include "ui/QtMessageService.h"
#include "ui/Resource.h"

namespace {

// Qt's own handler: it takes every other message meanwhile, and all once the application exists.
QtMessageHandler previousHandler = nullptr;

constexpr Message kMsgCommandLineInstead{
    u"From the command line: kolvexconv [--lang he|en] [--yes] SOURCE TARGET_FOLDER (kolvexconv "
    u"--help tells more).",
    u"משורת הפקודה: kolvexconv [--lang he|en] [--yes] SOURCE TARGET_FOLDER (kolvexconv --help "
    u"מפרט עוד)."};
constexpr MessageFormat<CString> kMsgNoDesktop{
    u"the conversion dialog needs a desktop, and none was found. %s",
    u"חלון ההמרה זקוק לשולחן עבודה, ולא נמצא כזה. %s"};
// The settings that named it follow "reached", in parentheses.
constexpr MessageFormat<CString, CString> kMsgDesktopUnreachable{
    u"the conversion dialog needs a desktop, and the one named here could not be reached%s. %s",
    u"חלון ההמרה זקוק לשולחן עבודה, ולא ניתן היה להגיע לזה שצוין כאן%s. %s"};

// Told before the language is known: a line in each.
std::string InBothLanguages(const CString& english, const CString& hebrew) {
  return "kolvexconv: " + ToUtf8(english) + "\nkolvexconv: " + ToUtf8(hebrew) + "\n";
}

// Qt cannot start a platform (a display that cannot be reached, a platform plugin that does
// not exist) and would abort the program with qFatal: the user is told in words instead.
void SayDesktopUnreachable(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    previousHandler(type, context, text);
    return;
  }
  CString desktop;
  for (const std::string& setting : DesktopSettings())
    desktop += (desktop.empty() ? u" (" : u", ") + FromUtf8(setting);
  if (!desktop.empty()) desktop += u")";
  const std::string told = InBothLanguages(
      Format(kMsgDesktopUnreachable.english, desktop, CString(kMsgCommandLineInstead.english)),
      Format(kMsgDesktopUnreachable.hebrew, desktop, CString(kMsgCommandLineInstead.hebrew)));
  std::fputs(told.c_str(), stderr);
  std::fflush(stderr);
  // Qt is half built: nothing of it may run on the way out.
  std::_Exit(ExitCodeOf(Outcome::kRefused));
}

}  // namespace

bool CKolvexConvApp::InitInstance() {
  bool english = false;
  bool again = true;
  // The paths typed in one dialog go on into the next.
  CString source;
  CString target;
  while (again) {
    again = false;
    CKolvexConvDlg dlg(english, m_messages, source, target);
    dlg.DoModal();
    if (dlg.m_bSwitchLanguage) {
      // Whatever the old dialog left waiting is handled before the new one opens.
      QCoreApplication::processEvents();
      again = true;
      english = !english;
      source = dlg.SourceText();
      target = dlg.TargetText();
    }
  }
  return false;
}

std::string NoDesktopText() {
  return InBothLanguages(Format(kMsgNoDesktop.english, CString(kMsgCommandLineInstead.english)),
                         Format(kMsgNoDesktop.hebrew, CString(kMsgCommandLineInstead.hebrew)));
}

std::vector<std::string> DesktopSettings() {
  std::vector<std::string> settings;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): never set here
    if (value != nullptr && *value != '\0') settings.push_back(std::string(name) + "=" + value);
  }
  return settings;
}

int RunKolvexConvApp(int argc, char** argv) {
  previousHandler = qInstallMessageHandler(SayDesktopUnreachable);
  QApplication app(argc, argv);
  qInstallMessageHandler(previousHandler);
  QApplication::setWindowIcon(LoadIcon(IDR_MAINFRAME));
  QtMessageService messages;
  CKolvexConvApp(messages).InitInstance();
  return ExitCodeOf(Outcome::kSuccess);
}
