// What the reading and counting benchmarks share: the line files they read (sample lines
// repeated, each with CR LF, until the file holds about 4 MB, written on the test drive as
// C:\LINES.GED) and a console whose output goes to the null device.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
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

// Standard output on the null device while it lives, so the console's buffer is written
// out as in a run and the benchmark's report is left alone.
class ConsoleToNull {
 public:
  ConsoleToNull() {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ready_ = saved_ >= 0 && null >= 0 && ::dup2(null, STDOUT_FILENO) >= 0;
    if (null >= 0) {
      ::close(null);
    }
  }
  ~ConsoleToNull() {
    ConsoleFlush();
    if (saved_ >= 0) {
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
    }
  }
  ConsoleToNull(const ConsoleToNull&) = delete;
  ConsoleToNull& operator=(const ConsoleToNull&) = delete;

  // False when standard output could not be sent there.
  bool Ready() const { return ready_; }

 private:
  int saved_ = -1;
  bool ready_ = false;
};

}  // namespace kin
