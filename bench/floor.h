// The pieces the floor programs share: a buffered output file, a scan that finds the line
// ends of a file read in large blocks, the live line counter on the console, and the list
// of small files a floor creates, reads back or deletes.
//
// Each piece does its job with plain POSIX calls and large buffers, so that a floor built
// from them costs what the job itself costs on this machine and nothing more.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace floors {

constexpr std::size_t BufferSize = 1 << 20;

[[noreturn]] inline void Fail(const char* what) {
  std::perror(what);
  ::_exit(1);
}

// ---- Output --------------------------------------------------------------------------

// Opens a file for writing. A new file is made; a file left by an earlier run is written
// over in place and cut to its new size when it is closed, which frees none of its blocks:
// the cheapest way to replace it. Sets `existed` to tell which.
inline int OpenForWriting(const char* name, bool& existed) {
  int handle = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  existed = handle < 0 && errno == EEXIST;
  if (existed) {
    handle = ::open(name, O_WRONLY);
  }
  if (handle < 0) {
    Fail(name);
  }
  return handle;
}

// Closes a file opened by OpenForWriting once `bytes` are written.
inline void CloseWritten(int handle, bool existed, std::uint64_t bytes, const char* name) {
  if (existed && ::ftruncate(handle, static_cast<off_t>(bytes)) != 0) {
    Fail(name);
  }
  if (::close(handle) != 0) {
    Fail(name);
  }
}

// The converted output of a floor, replaced as the programs replace theirs: written under a
// temporary name beside it, then an existing file gets a second name as its backup, `NAME~`
// or, where that is taken, `NAME.~N~` one above the highest number in the folder (a listing
// of the folder), and the temporary file is renamed over it. No backup is removed.
struct Output {
  int handle = -1;
  const char* name = "standard output";
  std::string temporaryName;
  std::uint64_t written = 0;
  std::size_t filled = 0;
  char buffer[BufferSize];

  void Open(const char* fileName) {
    name = fileName;
    const std::string_view whole(fileName);
    const std::size_t slash = whole.rfind('/');
    const std::size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
    temporaryName = std::string(whole.substr(0, baseStart)) + "." +
                    std::string(whole.substr(baseStart)) + ".floor.tmp";
    handle = ::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (handle < 0) {
      Fail(temporaryName.c_str());
    }
  }

  void Flush() {
    std::size_t done = 0;
    while (done < filled) {
      const ssize_t count = ::write(handle, buffer + done, filled - done);
      if (count <= 0) {
        Fail(name);
      }
      done += static_cast<std::size_t>(count);
    }
    written += filled;
    filled = 0;
  }

  void Close() {
    Flush();
    if (::close(handle) != 0) {
      Fail(name);
    }
    struct stat status {};
    if (::lstat(name, &status) == 0) {
      std::string backup = std::string(name) + "~";
      if (::link(name, backup.c_str()) != 0) {
        if (errno != EEXIST) {
          Fail(backup.c_str());
        }
        backup = std::string(name) + ".~" + std::to_string(HighestBackupNumber() + 1) + "~";
        if (::link(name, backup.c_str()) != 0) {
          Fail(backup.c_str());
        }
      }
    }
    if (::rename(temporaryName.c_str(), name) != 0) {
      Fail(name);
    }
  }

  // The highest N of the names `NAME.~N~` in the output's folder; 0 for none.
  unsigned long HighestBackupNumber() const {
    const std::string_view whole(name);
    const std::size_t slash = whole.rfind('/');
    const std::string folder =
        slash == std::string_view::npos ? "." : std::string(whole.substr(0, slash + 1));
    const std::string prefix =
        std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1)) + ".~";
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
      Fail(folder.c_str());
    }
    unsigned long highest = 0;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view entryName(entry->d_name);
      if (entryName.size() > prefix.size() + 1 && entryName.substr(0, prefix.size()) == prefix &&
          entryName.back() == '~') {
        const unsigned long number = std::strtoul(entry->d_name + prefix.size(), nullptr, 10);
        highest = number > highest ? number : highest;
      }
    }
    ::closedir(listing);
    return highest;
  }

  void Put(const char* bytes, std::size_t count) {
    while (count > 0) {
      if (filled == BufferSize) {
        Flush();
      }
      const std::size_t room = BufferSize - filled;
      const std::size_t part = count < room ? count : room;
      std::memcpy(buffer + filled, bytes, part);
      filled += part;
      bytes += part;
      count -= part;
    }
  }
};

// ---- Line ends -----------------------------------------------------------------------

// Finds the line ends of a file given block by block: a line ends at CR, CR LF or LF,
// also where a CR ends one block and its LF begins the next. It calls `line(start,
// length, ended)` for each piece of a line in a block, `ended` once the line's end is
// found; a last line without an end ends at Finish.
struct LineScan {
  bool openLine = false;  // bytes of a line were seen, its end is still to come
  bool afterCr = false;   // the last byte was a CR: a LF right after it belongs to it

  template <typename OnLine>
  void Block(const char* position, const char* end, OnLine&& line) {
    if (position < end && afterCr && *position == '\n') {
      ++position;
    }
    afterCr = false;
    // The next CR and the next LF, each found with one memchr scan that is only repeated
    // once the scan has passed it.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    while (position < end) {
      if (nextCr == nullptr || nextCr < position) {
        nextCr = NextOf(position, end, '\r');
      }
      if (nextLf == nullptr || nextLf < position) {
        nextLf = NextOf(position, end, '\n');
      }
      const char* const stop = nextCr < nextLf ? nextCr : nextLf;
      if (stop == end) {
        line(position, static_cast<std::size_t>(stop - position), false);
        openLine = true;
        return;
      }
      line(position, static_cast<std::size_t>(stop - position), true);
      openLine = false;
      position = stop + 1;
      if (*stop == '\r') {
        if (position == end) {
          afterCr = true;
        } else if (*position == '\n') {
          ++position;
        }
      }
    }
  }

  template <typename OnLine>
  void Finish(OnLine&& line) {
    if (openLine) {
      line(nullptr, 0, true);
    }
    openLine = false;
    afterCr = false;
  }

  static const char* NextOf(const char* from, const char* end, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found == nullptr ? end : static_cast<const char*>(found);
  }
};

// ---- The live line counter -----------------------------------------------------------

// What the console shows while a file is read: a prefix and the number of the line, then
// a CR, so the next number overwrites it. The digits are counted up in place. With
// `wrapAt` the number starts again at 0 there, as a 16-bit count does.
struct Counter {
  static constexpr std::size_t End = 40;  // the digits end here, the CR follows
  char text[End + 1] = {};
  std::size_t start = End;
  std::size_t digits = 0;
  std::string_view prefix;
  std::uint32_t number = 0;
  std::uint32_t wrapAt = 0;  // 0: never

  Counter(std::string_view linePrefix, std::uint32_t wrap) : prefix(linePrefix), wrapAt(wrap) {
    if (prefix.size() > End - 12) {
      prefix = prefix.substr(0, End - 12);
    }
    Form(0);
  }

  void Form(std::uint32_t value) {
    number = value;
    digits = 0;
    do {
      text[End - 1 - digits++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    text[End] = '\r';
    start = End - digits - prefix.size();
    if (!prefix.empty()) {
      std::memcpy(text + start, prefix.data(), prefix.size());
    }
  }

  // Counts one line more and gives the text to show.
  std::string_view Next() {
    if (wrapAt != 0 && number + 1 == wrapAt) {
      Form(0);
    } else {
      Step();
    }
    return {text + start, End + 1 - start};
  }

  void Step() {
    ++number;
    std::size_t position = End - 1;
    while (text[position] == '9') {
      text[position] = '0';
      if (position == End - digits) {
        Form(number);
        return;
      }
      --position;
    }
    ++text[position];
  }
};

// The console: the counter goes into a large buffer that is written to standard output
// when it is full, and otherwise at most every tenth of a second, as a live counter must
// be seen to move.
struct Console {
  static constexpr std::uint64_t FlushNanoseconds = 100'000'000;
  static constexpr unsigned LinesPerClockCheck = 256;
  Output out;
  unsigned linesSinceCheck = 0;
  std::uint64_t lastFlush = 0;

  Console() {
    out.handle = STDOUT_FILENO;
    lastFlush = Now();
  }

  static std::uint64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
  }

  void Show(std::string_view text) {
    out.Put(text.data(), text.size());
    if (++linesSinceCheck < LinesPerClockCheck) {
      return;
    }
    linesSinceCheck = 0;
    const std::uint64_t now = Now();
    if (now - lastFlush >= FlushNanoseconds) {
      out.Flush();
      lastFlush = now;
    }
  }

  void Flush() { out.Flush(); }
};

// ---- Small files ---------------------------------------------------------------------

// One small file of a floor's list: its name, its size and what happens to it after it
// is made.
struct SmallFile {
  char name[64] = {};
  std::size_t bytes = 0;
  bool readBack = false;  // read again later in the run
  bool deleted = false;   // deleted later in the run
};

// Reads a list of small files, one a line: NAME BYTES [FLAGS], where FLAGS holds R (read
// back) and D (deleted), or is "-". Names are at most 63 characters, without blanks.
inline std::vector<SmallFile> ReadFileList(const char* listName) {
  std::FILE* list = std::fopen(listName, "r");
  if (list == nullptr) {
    Fail(listName);
  }
  std::vector<SmallFile> files;
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    SmallFile file;
    unsigned long bytes = 0;
    char flags[8] = "-";
    const int fields = std::sscanf(line, "%63s %lu %7s", file.name, &bytes, flags);
    if (fields < 2) {
      std::fprintf(stderr, "%s: not NAME BYTES [FLAGS]: %s", listName, line);
      ::_exit(2);
    }
    file.bytes = bytes;
    file.readBack = std::strchr(flags, 'R') != nullptr;
    file.deleted = std::strchr(flags, 'D') != nullptr;
    files.push_back(file);
  }
  std::fclose(list);
  return files;
}

// Note lines to fill small files with.
inline const char NoteLines[] =
    "1 NOTE the family moved to the farm near the old mill in the spring\r\n"
    "1 NOTE census lists him as a farmer with his brother and sister\r\n"
    "1 NOTE buried near the church\r\n";

// Makes a small file of the given size with one write, and closes it.
inline void WriteSmallFile(const SmallFile& file) {
  static char content[1 << 16];
  if (content[0] == '\0') {
    for (std::size_t k = 0; k < sizeof content; ++k) {
      content[k] = NoteLines[k % (sizeof NoteLines - 1)];
    }
  }
  bool existed = false;
  const int handle = OpenForWriting(file.name, existed);
  std::size_t left = file.bytes;
  while (left > 0) {
    const std::size_t part = left < sizeof content ? left : sizeof content;
    if (::write(handle, content, part) != static_cast<ssize_t>(part)) {
      Fail(file.name);
    }
    left -= part;
  }
  CloseWritten(handle, existed, file.bytes, file.name);
}

// Reads a small file whole, and closes it.
inline void ReadSmallFile(const SmallFile& file) {
  static char content[1 << 16];
  const int handle = ::open(file.name, O_RDONLY);
  if (handle < 0) {
    Fail(file.name);
  }
  for (;;) {
    const ssize_t got = ::read(handle, content, sizeof content);
    if (got < 0) {
      Fail(file.name);
    }
    if (got == 0) {
      break;
    }
  }
  ::close(handle);
}

inline void DeleteSmallFile(const SmallFile& file) {
  if (::unlink(file.name) != 0) {
    Fail(file.name);
  }
}

// Spreads the work on a list over a pass: after `done` of `total` bytes of the input, the
// first total-share of the list is due.
inline std::size_t DueCount(std::size_t listSize, std::uint64_t done, std::uint64_t total) {
  if (total == 0 || done >= total) {
    return listSize;
  }
  // Lists and inputs are far too small for the product to overflow.
  return static_cast<std::size_t>(static_cast<std::uint64_t>(listSize) * done / total);
}

}  // namespace floors
