// Turns the fuzzed bytes (arguments separated by NUL bytes) into DOS arguments as the shell
// words are turned, splits them as a command line and completes every word as a file name,
// as both converters do at start.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_env.h"
#include "common/text_utils.h"
#include "fuzz/fuzz_machine.h"
#include "platform/host_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const kin::FuzzMachine machine;
  // Folders for host paths to lead through: gen/family.ged, /home/ann/x, ./x, ../x.
  kin::MemoryMakeFolder("/gen");
  kin::MemoryMakeFolder("/home/ann");
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view arguments[48];
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size() && count < 48; ++i) {
    if (i == bytes.size() || bytes[i] == '\0') {
      arguments[count++] = bytes.substr(start, i - start);
      start = i + 1;
    }
  }
  std::vector<std::string> dosArguments;
  std::string outsidePath;
  if (!kin::DosArguments({arguments, count}, dosArguments, outsidePath)) {
    return 0;
  }
  const std::vector<std::string_view> words(dosArguments.begin(), dosArguments.end());
  kin::SplitCommandLine(words);
  volatile char sink = 0;
  for (int k = 0; k <= kin::SwitchCount() + 1; ++k) {
    sink = static_cast<char>(sink + kin::SwitchLetter(static_cast<std::uint8_t>(k)));
  }
  for (int k = 0; k <= kin::ParamWordCount() + 1; ++k) {
    const kin::CommandWord word = kin::ParamWord(static_cast<std::uint8_t>(k));
    const kin::Text full = kin::FullPath(word.View());
    const kin::Text expanded = kin::ExpandPath(word.View());
    const kin::Text stem = kin::NthWord(1, full.View(), kin::CharSet("."));
    sink = static_cast<char>(sink + full.Size() + expanded.Size() + stem.Size());
    kin::FileExists(full.View());
  }
  return 0;
}
