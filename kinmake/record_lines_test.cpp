#include "kinmake/record_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/test_drive.h"

namespace kin::make {
namespace {

using Found = std::vector<std::pair<std::string, std::uint64_t>>;

TextInput Input;  // too large for the stack of a test

bool Collect(void* context, std::string_view line, std::uint64_t offset) {
  static_cast<Found*>(context)->emplace_back(line, offset);
  return true;
}

Found Visited(const std::string& bytes) {
  TestDrive drive;
  drive.Write("in.ged", bytes);
  EXPECT_EQ(OpenTextInput(Input, "IN.GED"), 0);
  Found found;
  EXPECT_TRUE(VisitRecordLines(Input, {&found, Collect, nullptr}));
  CloseTextInput(Input);
  return found;
}

// The record lines as a line-by-line reading gives them: a line ends at CR, LF or CR LF,
// blanks before its level are passed over, and a line whose level is 0 is a record's.
Found ReadLineByLine(const std::string& bytes) {
  Found found;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t start = at;
    while (start < bytes.size() && bytes[start] != '\r' && bytes[start] != '\n' &&
           static_cast<unsigned char>(bytes[start]) <= 32) {
      ++start;
    }
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
      ++end;
    }
    if (start < end && bytes[start] == '0') {
      found.emplace_back(bytes.substr(start, std::min<std::size_t>(end - start, 255)), start);
    }
    at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return found;
}

// Files of every line end, blanks before levels, zeros inside lines and long lines, large
// enough that record lines stand across the reads of the file.
TEST(VisitRecordLines, FindsTheRecordLinesALineByLineReadingFinds) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (int form = 0; form < 6; ++form) {
    std::string bytes;
    std::uint32_t seed = 7 + form;
    for (int k = 0; bytes.size() < 200000; ++k) {
      seed = seed * 1103515245u + 12345u;
      const char* end = form < 3 ? ends[form] : ends[(seed >> 16) % 3];
      const std::string lead = (seed >> 8) % 7 == 0 ? std::string(1 + (seed >> 4) % 3, ' ') : "";
      switch ((seed >> 12) % 5) {
        case 0:
          bytes += lead + "0 @I" + std::to_string(k) + "@ INDI" + end;
          break;
        case 1:
          bytes += lead + "2 DATE 10 JAN 1900 0" + end;
          break;
        case 2:
          bytes += "1 NOTE " + std::string((seed >> 3) % 300, '0') + end;
          break;
        case 3:
          bytes += lead + "0 @N" + std::to_string(k) + "@ NOTE " +
                   std::string((seed >> 5) % 400, 'x') + end;
          break;
        default:
          bytes += "\t 1 NAME x 0" + std::string(end) + end;
          break;
      }
    }
    const Found visited = Visited(bytes);
    const Found read = ReadLineByLine(bytes);
    EXPECT_EQ(visited.size(), read.size()) << "form " << form;
    for (std::size_t k = 0; k < std::min(visited.size(), read.size()); ++k) {
      if (visited[k] != read[k]) {
        ADD_FAILURE() << "form " << form << " record line " << k << ": ["
                      << visited[k].first.substr(0, 40) << "] at " << visited[k].second
                      << ", read [" << read[k].first.substr(0, 40) << "] at " << read[k].second;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace kin::make
