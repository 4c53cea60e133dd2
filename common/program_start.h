// What both programs do around their run: the name for the diagnostic line, --help and
// --version, the shell words turned into the DOS command line, and the console shown at
// the end.
#pragma once

#include <string_view>

namespace kin {

struct ProgramFacts {
  std::string_view name;   // "kinmake"
  std::string_view usage;  // the text of --help
  int (*run)();            // the run over the split command line; gives the exit code
};

// The exit code of the program.
int StartProgram(int argc, char** argv, const ProgramFacts& program);

}  // namespace kin
