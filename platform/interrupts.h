// How a run ends when it is stopped from outside: Ctrl-C, SIGTERM and SIGHUP remove the
// outputs still being written under their temporary names, so the files they replace stay
// whole, and then end the program as the signal does. A write beyond the file-size limit
// fails as a disk write error instead of killing the program.
#pragma once

namespace kin {

// Installs the handlers once; a signal the caller ignores (nohup) stays ignored, and a
// handler that was there before (a test harness) is called after the outputs are removed.
void GuardAgainstInterrupts();
// A step that a signal must not cut in two, such as a file created and marked as the run's,
// or the finished files put in place: a signal that comes meanwhile waits until the step is
// done, and then ends the run. Steps may nest.
void BeginUninterrupted();
void EndUninterrupted();

}  // namespace kin
