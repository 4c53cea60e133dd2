// A whole kinmake run: banner, switches, file names, the two passes and the summary.
#pragma once

namespace kin {

// Runs the program on the command line already split by SplitCommandLine, from the start
// values every time; returns the exit code of an orderly end, 0.
int RunKinmake();
// One pass over the input from its first line, each line dispatched by its level.
void ConvertPass();

}  // namespace kin
