#pragma once
// The signals that end a program run from outside: INT (Ctrl-C), TERM, and HUP (the terminal
// closed). On the command line they only ask the run to stop, so that it ends in words, its
// new file thrown away and the target folder as it was.

// Called first in main: the three signals wait until the handler is in place, so that none
// that comes in the first instant ends the program without a word.
void CatchStopSignals();
// Gives the three signals back their usual action (for the dialog, which ends on them).
void ReleaseStopSignals();

// The signal that asked to stop; 0 while none has.
int StopSignal();

// While it lives, a stop signal also breaks off a blocking read (the overwrite question's
// answer), instead of the read going on after the handler.
class StopSignalsInterruptReads {
 public:
  StopSignalsInterruptReads();
  ~StopSignalsInterruptReads();
  StopSignalsInterruptReads(const StopSignalsInterruptReads&) = delete;
  StopSignalsInterruptReads& operator=(const StopSignalsInterruptReads&) = delete;
};
