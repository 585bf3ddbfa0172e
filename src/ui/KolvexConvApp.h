#pragma once
// The application: the conversion dialog, shown again in the other language on request.

#include <string>
#include <vector>

#include "platform/MessageBox.h"

class CKolvexConvApp {
 public:
  // messages: where the dialogs' boxes go.
  explicit CKolvexConvApp(MessageService& messages) : m_messages(messages) {}
  // Runs the whole program: the first dialog is Hebrew; the language button ends a dialog and
  // builds a new one in the other language; any other end of a dialog ends the program.
  bool InitInstance();

 private:
  MessageService& m_messages;
};

// The windowed program: starts the application on screen and returns its exit code.
int RunKolvexConvApp(int argc, char** argv);

// The words for no desktop named, in both languages, a line each.
std::string NoDesktopText();

// The environment's settings that name where Qt shows windows (a display, or a platform chosen
// by hand), each as "NAME=value"; none when nothing is named.
std::vector<std::string> DesktopSettings();
