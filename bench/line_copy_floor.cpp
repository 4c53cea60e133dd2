// The floor of a line-by-line conversion: reads a file with plain POSIX reads into a large
// buffer, splits it into lines (a line ends at CR, CR LF or LF) and writes every line with
// CR LF to the output through a large buffer, in one pass. No converter that reads and
// writes every line can be faster on this machine.
//   line_copy_floor INPUT OUTPUT [--counter PREFIX] [--files LIST]
// --counter shows the live line counter on standard output: PREFIX, the line number and a
// CR for every line, flushed when its buffer is full and otherwise at most every tenth of
// a second. --files creates the small files of LIST (NAME BYTES a line, as floor.h reads
// it) as the copy goes, spread over the input. Together they are kinexpt's floor: the copy
// of the KIN file, its "LINE: n" counter and its marriage note files.
// The output replaces an existing one as kinexpt's does, keeping it as a backup (floor.h);
// an existing small file is written over in place (floor.h says why).
// Prints the number of lines copied (after the counter, when there is one).
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "floor.h"

namespace {

floors::Output Copy;

struct Settings {
  const char* inputName = nullptr;
  const char* outputName = nullptr;
  bool counter = false;
  std::string_view prefix;
  const char* listName = nullptr;
};

bool ReadSettings(int argc, char** argv, Settings& settings) {
  int names = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (argument == "--counter" && k + 1 < argc) {
      settings.counter = true;
      settings.prefix = argv[++k];
    } else if (argument == "--files" && k + 1 < argc) {
      settings.listName = argv[++k];
    } else if (names == 0) {
      settings.inputName = argv[k];
      ++names;
    } else if (names == 1) {
      settings.outputName = argv[k];
      ++names;
    } else {
      return false;
    }
  }
  return names == 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ReadSettings(argc, argv, settings)) {
    std::fputs("usage: line_copy_floor INPUT OUTPUT [--counter PREFIX] [--files LIST]\n", stderr);
    return 2;
  }
  std::vector<floors::SmallFile> files;
  if (settings.listName != nullptr) {
    files = floors::ReadFileList(settings.listName);
  }
  const int input = ::open(settings.inputName, O_RDONLY);
  if (input < 0) {
    floors::Fail(settings.inputName);
  }
  struct stat status {};
  if (::fstat(input, &status) != 0) {
    floors::Fail(settings.inputName);
  }
  const auto inputBytes = static_cast<std::uint64_t>(status.st_size);
  Copy.Open(settings.outputName);

  static char inputBuffer[floors::BufferSize];
  floors::LineScan scan;
  floors::Counter counter(settings.prefix, 0);
  static floors::Console console;
  unsigned long lines = 0;
  const auto onLine = [&](const char* start, std::size_t length, bool ended) {
    Copy.Put(start, length);
    if (!ended) {
      return;
    }
    Copy.Put("\r\n", 2);
    ++lines;
    if (settings.counter) {
      console.Show(counter.Next());
    }
  };
  std::uint64_t done = 0;
  std::size_t created = 0;
  for (;;) {
    const ssize_t got = ::read(input, inputBuffer, floors::BufferSize);
    if (got < 0) {
      floors::Fail("line_copy_floor: read");
    }
    if (got == 0) {
      break;
    }
    scan.Block(inputBuffer, inputBuffer + got, onLine);
    done += static_cast<std::uint64_t>(got);
    for (const std::size_t due = floors::DueCount(files.size(), done, inputBytes); created < due;
         ++created) {
      floors::WriteSmallFile(files[created]);
    }
  }
  scan.Finish(onLine);
  for (; created < files.size(); ++created) {
    floors::WriteSmallFile(files[created]);
  }
  Copy.Close();
  if (::close(input) != 0) {
    floors::Fail("line_copy_floor: close");
  }
  if (settings.counter) {
    console.Flush();
    std::printf("\n");
  }
  std::printf("%lu\n", lines);
  return 0;
}
