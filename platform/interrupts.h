// How a run ends when it is stopped from outside: every signal whose default would end the
// program (Ctrl-C, Ctrl-\, SIGTERM, SIGHUP, a closed pipe, the timers, the user and
// real-time signals, and the signals of a fault) removes the outputs still being written
// under their temporary names and the lock files of the run's folders, so the files they
// replace stay whole, and then ends the program as the signal does. A write beyond the
// file-size limit fails as a disk write error instead of killing the program.
#pragma once

namespace kin {

// Installs the handlers once; a signal the caller ignores (nohup) stays ignored, and a
// handler that was there before (a test harness, a sanitizer) is called after the outputs
// are removed. A fault the program itself made (a bad address, a bad instruction) happens
// again once they are removed, with the action from before: a core dump or a sanitizer's
// report still shows where it was.
void GuardAgainstInterrupts();
// A step that a signal must not cut in two, such as a file created and marked as the run's,
// or the finished files put in place: a signal that comes meanwhile waits until the step is
// done, and then ends the run. Steps may nest.
void BeginUninterrupted();
void EndUninterrupted();

// The console is gone: a write to standard output or standard error found no reader
// (EPIPE, where SIGPIPE is ignored or blocked). Ends the run as SIGPIPE does, after the
// same removals.
[[noreturn]] void EndForLostConsole();

}  // namespace kin
