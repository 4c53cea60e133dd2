/*
 * Takes a program from its shell arguments to its exit code. A lone --help or --version is
 * answered here; otherwise the arguments become DOS words, are split as the command line, and
 * program.run supplies the code. A path outside the mapped drives is refused before anything runs.
 * Each of these ways ends in the same console flush.
 */
#include "common/program_start.h"

#include <string>
#include <vector>

#include "common/exit_status.h"
#include "common/messages.h"
#include "common/program_env.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/host_arguments.h"
#include "platform/machine.h"

namespace kin {

namespace {

void WriteVersion(std::string_view name) {
  ConsoleWrite(name);
  ConsoleWrite(" " KIN_VERSION);
  ConsoleWriteLine(" (converter Ver 2.1a, KIN Standard 2.0a)");
}

// A host path that no mapped drive holds has no DOS name: nothing is converted.
int RefuseOutsidePath(std::string_view path) {
  const char* mappedC = Host->getenv("KIN_DRIVE_C");
  const std::string folderOfC = mappedC != nullptr && *mappedC != '\0' ? mappedC : "/";
  ConsoleWrite(OutsidePathMessage);
  ConsoleWrite(path);
  ConsoleWrite(OutsidePathTail);
  ConsoleWrite(folderOfC);
  ConsoleWriteLine(")");
  ReportFailure(std::string(path) + ": outside every mapped drive (KIN_DRIVE_C=" + folderOfC + ")");
  return RefusedExit;
}

}  // namespace

int StartProgram(int argc, char** argv, const ProgramFacts& program) {
  SetProgramName(program.name);
  std::vector<std::string_view> hostArguments;
  for (int i = 1; i < argc; ++i) {
    hostArguments.emplace_back(argv[i]);
  }
  int exitCode = ConvertedExit;
  std::vector<std::string> dosArguments;
  std::string outsidePath;
  // Only as the sole argument: next to another one, --help goes on to DosArguments like any word.
  if (hostArguments.size() == 1 && hostArguments[0] == "--help") {
    ConsoleWrite(program.usage);
  } else if (hostArguments.size() == 1 && hostArguments[0] == "--version") {
    WriteVersion(program.name);
  } else if (!DosArguments(hostArguments, dosArguments, outsidePath)) {
    exitCode = RefuseOutsidePath(outsidePath);
  } else {
    // These views point into dosArguments, which must stay unchanged while they are in use.
    const std::vector<std::string_view> words(dosArguments.begin(), dosArguments.end());
    SplitCommandLine(words);
    exitCode = program.run();
  }
  ConsoleFlush();
  return exitCode;
}

}  // namespace kin
