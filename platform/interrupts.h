// How a run ends when it is stopped from outside: Ctrl-C, SIGTERM and SIGHUP remove the
// outputs still being written under their temporary names, so the files they replace stay
// whole, and then end the program as the signal does. A write beyond the file-size limit
// fails as a disk write error instead of killing the program.
#pragma once

namespace kin {

// Installs the handlers once; a signal the caller ignores (nohup) stays ignored, and a
// handler that was there before (a test harness) is called after the outputs are removed.
void GuardAgainstInterrupts();

}  // namespace kin
