// kinmake: converts a GEDCOM file into a KIN file and its record text files.
#include <string_view>
#include <vector>

#include "common/program_env.h"
#include "kinmake/driver.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  kin::SplitCommandLine(arguments);
  const int exitCode = kin::RunKinmake();
  kin::ConsoleFlush();
  return exitCode;
}
