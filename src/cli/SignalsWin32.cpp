// Windows has no signals: the console's control events stand for them. The handler runs on a
// thread of its own, so it only records which event came, as the signal handler does.

#include <windows.h>

#include <atomic>

#include "cli/Signals.h"
#include "engine/Outcome.h"

namespace {

std::atomic<int> g_stopSignal{0};  // written by the handler alone

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: g_stopSignal = kStopInterrupt; return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      g_stopSignal = event == CTRL_CLOSE_EVENT ? kStopHangUp : kStopTerminate;
      // The system ends the process as soon as this returns: the handler waits, and the run
      // ends in its own way, its new file thrown away, within the seconds the system allows.
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void CatchStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void ReleaseStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, FALSE); }

int StopSignal() { return g_stopSignal; }

// A console read ends by itself when Ctrl-C is pressed: nothing to change.
StopSignalsInterruptReads::StopSignalsInterruptReads() = default;
StopSignalsInterruptReads::~StopSignalsInterruptReads() = default;
