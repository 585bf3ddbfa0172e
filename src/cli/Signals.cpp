/*
 * Turns the stop signals into a number that other code polls through StopSignal(), so the handler
 * itself does nothing but one store.
 */
#include "cli/Signals.h"

#include <signal.h>

#include <csignal>

#include "engine/Outcome.h"

static_assert(SIGHUP == kStopHangUp && SIGINT == kStopInterrupt && SIGTERM == kStopTerminate);

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_stopSignal = 0;  // written by the handler alone

extern "C" void OnStopSignal(int signal) { g_stopSignal = signal; }

void InstallHandler(int flags) {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
  sigset_t stop, previous;
  sigemptyset(&stop);
  for (int signal : kStopSignals) sigaddset(&stop, signal);
  // A signal that arrives while blocked stays pending, and restoring the previous mask below
  // delivers it to the new handler instead of the default action.
  pthread_sigmask(SIG_BLOCK, &stop, &previous);
  InstallHandler(SA_RESTART);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ReleaseStopSignals() {
  for (int signal : kStopSignals) std::signal(signal, SIG_DFL);
}

int StopSignal() { return g_stopSignal; }

// Without SA_RESTART a blocked read fails with EINTR; the destructor sets the flag again.
StopSignalsInterruptReads::StopSignalsInterruptReads() { InstallHandler(0); }
StopSignalsInterruptReads::~StopSignalsInterruptReads() { InstallHandler(SA_RESTART); }
