// kolvexconv.exe on Windows: the conversion dialog, a program without a console window. The
// command line is kolvexconv-cli.exe beside it.

#include "ui/KolvexConvApp.h"

int main(int argc, char** argv) { return RunKolvexConvApp(argc, argv); }
