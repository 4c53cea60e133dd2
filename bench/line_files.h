// The line files the reading benchmarks read: sample lines repeated, each with CR LF, until
// the file holds about 4 MB, written on the test drive as C:\LINES.GED.
#pragma once

#include <string>
#include <string_view>

#include "platform/test_drive.h"

namespace kin {

template <typename Lines>
void WriteLinesFile(TestDrive& drive, const Lines& lines) {
  std::string bytes;
  while (bytes.size() < (4u << 20)) {
    for (std::string_view line : lines) {
      bytes.append(line).append("\r\n");
    }
  }
  drive.Write("LINES.GED", bytes);
}

}  // namespace kin
