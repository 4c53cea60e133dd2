// kinexpt: converts a KIN file into a GEDCOM file for PAF or BROSKEEP.
#include <string_view>
#include <vector>

#include "common/program_env.h"
#include "kinexpt/driver.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  kin::SplitCommandLine(arguments);
  const int exitCode = kin::RunKinexpt();
  kin::ConsoleFlush();
  return exitCode;
}
