// A fresh temporary folder mapped as drive C: for tests that touch files.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/drive_table.h"

namespace kin {

// A file-size limit while it lives, as `ulimit -f` sets one: a write beyond it fails the way
// a full disk fails it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &previous_); }

 private:
  rlimit previous_{};
};

class TestDrive {
 public:
  TestDrive() {
    char pattern[] = "/tmp/kin-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    ::setenv("KIN_DRIVE_C", root_.c_str(), 1);
    std::filesystem::current_path(root_);
    ResetDrives();
  }
  ~TestDrive() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
    ::unsetenv("KIN_DRIVE_C");
    ResetDrives();
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void ChangeTo(const std::string& relative) const {
    std::filesystem::create_directories(Path(relative));
    std::filesystem::current_path(Path(relative));
    ResetDrives();
  }

 private:
  std::string root_;
  std::filesystem::path previous_;
};

}  // namespace kin
