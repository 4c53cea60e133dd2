// A scratch folder mapped as drive C: for the fuzz targets, emptied after every input,
// with the console silent and the keyboard at its end.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/drive_table.h"
#include "platform/runtime_error.h"

namespace kin {

class FuzzDrive {
 public:
  FuzzDrive() {
    char pattern[] = "/tmp/kin-fuzz-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::setenv("KIN_DRIVE_C", root_.c_str(), 1);
    ::setenv("KIN_TODAY", "1996-12-09", 1);
    if (::chdir(root_.c_str()) != 0) {
      std::abort();
    }
    if (std::freopen("/dev/null", "r", stdin) == nullptr) {
      std::abort();
    }
    ConsoleSetSilent(true);
    // A fatal file error cannot happen in a clean folder of our own: treat it as a finding.
    SetRuntimeErrorHandler([](int) { std::abort(); });
    ResetDrives();
  }

  void Write(const char* name, const std::uint8_t* data, std::size_t size) const {
    FILE* file = std::fopen((root_ + "/" + name).c_str(), "wb");
    if (file == nullptr) {
      std::abort();
    }
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }

  // Removes every file the run left, so the next input starts from an empty drive.
  void Clear() const {
    DIR* folder = ::opendir(root_.c_str());
    if (folder == nullptr) {
      return;
    }
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        ::unlink((root_ + "/" + name).c_str());
      }
    }
    ::closedir(folder);
  }

 private:
  std::string root_;
};

}  // namespace kin
