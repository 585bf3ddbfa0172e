#pragma once
// The application: the conversion dialog, shown again in the other language on request.

class CKolvexConvApp {
 public:
  // Runs the whole program: the first dialog is Hebrew; the language button ends a dialog and
  // builds a new one in the other language; any other end of a dialog ends the program.
  bool InitInstance();
};

extern CKolvexConvApp theApp;

// The windowed program: starts the application on screen and returns its exit code.
int RunKolvexConvApp(int argc, char** argv);
