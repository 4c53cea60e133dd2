// GEDCOM -> KIN -> GEDCOM -> KIN -> GEDCOM -> KIN in one process, on the memory machine, as a
// property over the generated corpus: once a file has been through kinexpt and kinmake, a
// second time through them gives the same KIN file again, but for the header lines that name
// the files, with /G the one-line notes and footnotes, dates of which nothing is known
// (lineage-linked GEDCOM has no DATE line for them), and the words of a place, which can move
// between its detail, county and region lines (each reading searches the rebuilt place anew). Both
// converters are linked into this one program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_env.h"
#include "kinexpt/driver.h"
#include "kinmake/driver.h"
#include "platform/test_machine.h"

namespace kin {
namespace {

// The generator's corpus file of a seed, from the program named by KIN_GEDCOM_GEN.
std::string CorpusFile(int seed) {
  const char* generator = std::getenv("KIN_GEDCOM_GEN");
  if (generator == nullptr) {
    return {};
  }
  const std::string command = std::string(generator) + " --corpus " + std::to_string(seed);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {};
  }
  std::string bytes;
  char block[4096];
  std::size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) {
    bytes.append(block, count);
  }
  ::pclose(pipe);
  return bytes;
}

// Runs one converter on the memory machine: false when it did not convert.
bool Convert(int (*run)(), std::string_view input, std::string_view output, bool lineage) {
  std::vector<std::string_view> arguments = {input, output};
  if (lineage) {
    arguments.emplace_back("/G");
  }
  SplitCommandLine(arguments);
  const RunOutcome outcome = TestMachine::Run(run);
  return outcome.exitCode == 0 && outcome.runtimeError == 0;
}

// The KIN file without the header lines that name the input and the output, and with the
// place lines of each event as one line of their words in order; with /G without the one-line
// notes and footnotes.
std::string Compared(const std::string& kin, bool lineage) {
  std::string kept;
  std::vector<std::string> placeWords;
  auto endPlace = [&kept, &placeWords]() {
    if (placeWords.empty()) {
      return;
    }
    std::sort(placeWords.begin(), placeWords.end());
    kept += "place:";
    for (const std::string& word : placeWords) {
      kept += " " + word;
    }
    kept += "\n";
    placeWords.clear();
  };
  std::size_t start = 0;
  while (start < kin.size()) {
    std::size_t end = kin.find('\n', start);
    end = end == std::string::npos ? kin.size() : end + 1;
    const std::string_view line = std::string_view(kin).substr(start, end - start);
    start = end;
    // A date of which nothing is known has no DATE line in lineage-linked GEDCOM.
    if (line.starts_with("1 IFIL ") || line.starts_with("1 OFIL ") ||
        line.starts_with("2 DATE 015   -  -    \r")) {
      continue;
    }
    // Lineage-linked GEDCOM holds one-line notes and footnotes as plain notes: they come
    // back in the record text file, not as fields.
    if (lineage && (line.starts_with("1 NOTE ") || line.starts_with("1 FOOT "))) {
      continue;
    }
    if (line.starts_with("2 DETL ") || line.starts_with("2 ADR")) {
      std::size_t at = 7;
      while (at < line.size()) {
        std::size_t blank = line.find_first_of(" \r\n", at);
        blank = blank == std::string_view::npos ? line.size() : blank;
        if (blank > at) {
          placeWords.emplace_back(line.substr(at, blank - at));
        }
        at = blank + 1;
      }
      continue;
    }
    endPlace();
    kept += line;
  }
  endPlace();
  return kept;
}

TEST(RoundTripInProcess, ASecondRoundTripChangesNothing) {
  if (std::getenv("KIN_GEDCOM_GEN") == nullptr) {
    GTEST_SKIP() << "KIN_GEDCOM_GEN names no generator";
  }
  MemorySettings settings;
  settings.keepConsole = false;
  // With /G more fields change form on each way (the named differences of the lineage round
  // trips in tests/roundtrip/roundtrip.py); the property is checked for the default output.
  const bool lineage = false;
  for (int seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << (lineage ? " with /G" : ""));
    const std::string gedcom = CorpusFile(seed);
    ASSERT_FALSE(gedcom.empty());
    TestMachine machine(settings);
    MemoryWriteFile("/A.GED", gedcom);
    ASSERT_TRUE(Convert(make::RunKinmake, "A.GED", "A.KIN", lineage));
    ASSERT_TRUE(Convert(expt::RunKinexpt, "A.KIN", "B.GED", lineage));
    ASSERT_TRUE(Convert(make::RunKinmake, "B.GED", "B.KIN", lineage));
    ASSERT_TRUE(Convert(expt::RunKinexpt, "B.KIN", "C.GED", lineage));
    ASSERT_TRUE(Convert(make::RunKinmake, "C.GED", "C.KIN", lineage));
    EXPECT_EQ(Compared(TestMachine::File("/B.KIN"), lineage),
              Compared(TestMachine::File("/C.KIN"), lineage));
  }
}

}  // namespace
}  // namespace kin
