// The floor of a line-by-line conversion: reads a file with plain POSIX reads into a large
// buffer, splits it into lines (a line ends at CR, CR LF or LF) and writes every line with
// CR LF to the output through a large buffer, in one pass. No converter that reads and
// writes every line can be faster on this machine.
//   line_copy_floor INPUT OUTPUT [--counter PREFIX] [--files LIST] [--text-files]
//                   [--output-bytes N]
// --counter shows the live line counter on standard output: PREFIX, the line number and a
// CR for every line, flushed when its buffer is full and otherwise at most every tenth of
// a second. --files creates the small files of LIST (NAME BYTES a line, as floor.h reads
// it) as the copy goes, spread over the input. Together they are kinexpt's floor: the copy
// of the KIN file, its "LINE: n" counter and its marriage note files.
// --text-files also reads, where a line of the input begins "1 FILE ", the record text
// file it names, there and then; and where a line begins "* RECORDS ", the records file it
// names beside the input, whose lines it copies at the end of the output. That is kinexpt
// /G's floor: kinexpt /G reads every text file and writes the records file's lines as they
// stand. The text files' lines are not copied (their anchors and originals are never
// written as they stand); --output-bytes gives the output the size of kinexpt /G's. A
// full DOS name (C:\GEN\PER00000.TXT) is found as kinexpt finds it, through KIN_DRIVE_<d>
// (C: is the host root when KIN_DRIVE_C is unset), each folder of it matched ignoring
// case; a bare name is in the current folder. Each folder is found once and opened, and a
// file is opened from that handle by its own spelling (or, where that is not there, by the
// folder's entry of that name ignoring case), read whole with reads of 64 KiB until one
// returns less, and closed: three system calls for a small file, the cheapest way to read
// it. A text file that cannot be read stops the floor, which is not what it stands for.
// --output-bytes N fills the output at the end with note lines until it holds N bytes (an
// output that holds more already stays as it is): what kinexpt writes beyond the lines of
// the KIN file, the GEDCOM lines it makes of the kept lines of the text files, costs at
// least the writing of their bytes.
// The output replaces an existing one as kinexpt's does, keeping it as a backup (floor.h);
// an existing small file is written over in place (floor.h says why).
// Prints the number of lines copied (after the counter, when there is one), and with
// --text-files the number of text files read.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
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
  bool textFiles = false;
  std::uint64_t outputBytes = 0;
};

// ---- Record text files ---------------------------------------------------------------

constexpr std::string_view FileLine = "1 FILE ";
constexpr std::string_view RecordsLine = "* RECORDS ";

// The entry of a host folder that is `name` ignoring ASCII case, an exact spelling first;
// empty when there is none.
std::string EntryIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return {};
  }
  std::string found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == name) {
      found = entryName;
      break;
    }
    if (found.empty() && entryName.size() == name.size() &&
        ::strncasecmp(entry->d_name, name.data(), name.size()) == 0) {
      found = entryName;
    }
  }
  ::closedir(listing);
  return found;
}

// The folder of the last text file read, kept open: a run's text files share a folder.
struct TextFolder {
  std::string dosName;  // "C:\S65535-G\PLAIN", or empty for the current folder
  std::string hostName = ".";
  int handle = AT_FDCWD;
};

// The host folder of a DOS folder name such as C:\GEN\TREE, each component matched
// ignoring case below the drive's folder; fails where one is missing.
std::string HostFolder(std::string_view dosFolder) {
  char variable[] = "KIN_DRIVE_?";
  variable[10] = static_cast<char>(dosFolder[0] & ~0x20);
  const char* driveFolder = std::getenv(variable);
  if (driveFolder == nullptr && variable[10] != 'C') {
    std::fprintf(stderr, "line_copy_floor: %s is not set\n", variable);
    ::_exit(1);
  }
  std::string host = driveFolder == nullptr ? "" : driveFolder;
  for (std::size_t start = 3; start < dosFolder.size();) {
    std::size_t end = dosFolder.find('\\', start);
    end = end == std::string_view::npos ? dosFolder.size() : end;
    const std::string entry =
        EntryIgnoringCase(host.empty() ? "/" : host, dosFolder.substr(start, end - start));
    if (entry.empty()) {
      floors::Fail(std::string(dosFolder).c_str());
    }
    host.append("/").append(entry);
    start = end + 1;
  }
  return host.empty() ? "/" : host;
}

// Makes `folder` the one of the DOS name's folder part, opening it when it is another.
void EnterTextFolder(TextFolder& folder, std::string_view dosFolder) {
  if (dosFolder == folder.dosName) {
    return;
  }
  if (folder.handle != AT_FDCWD) {
    ::close(folder.handle);
  }
  folder.dosName = dosFolder;
  folder.hostName = dosFolder.empty() ? "." : HostFolder(dosFolder);
  folder.handle = AT_FDCWD;
  if (!dosFolder.empty()) {
    folder.handle = ::open(folder.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.handle < 0) {
      floors::Fail(folder.hostName.c_str());
    }
  }
}

// Opens a file of the folder by its own spelling, else by its entry ignoring case.
int OpenInFolder(const TextFolder& folder, std::string_view name) {
  const std::string own(name);
  int handle = ::openat(folder.handle, own.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0 && errno == ENOENT) {
    const std::string entry = EntryIgnoringCase(folder.hostName, name);
    if (!entry.empty()) {
      handle = ::openat(folder.handle, entry.c_str(), O_RDONLY | O_CLOEXEC);
    }
  }
  if (handle < 0) {
    floors::Fail((folder.hostName + "/" + own).c_str());
  }
  return handle;
}

// Reads an open file whole with reads of 64 KiB until one returns less, gives each block
// to `block(start, end)`, and closes the file.
template <typename Block>
void ReadWhole(int handle, const char* name, Block&& block) {
  static char content[1 << 16];
  for (;;) {
    const ssize_t got = ::read(handle, content, sizeof content);
    if (got < 0) {
      floors::Fail(name);
    }
    block(content, content + got);
    if (static_cast<std::size_t>(got) < sizeof content) {
      break;
    }
  }
  ::close(handle);
}

void CopyLine(const char* start, std::size_t length, bool ended) {
  Copy.Put(start, length);
  if (ended) {
    Copy.Put("\r\n", 2);
  }
}

// The files a KIN file names (--text-files): the text files at its FILE lines, read as they
// come, and the records file its header names, copied at the end.
struct NamedFiles {
  TextFolder folder;
  std::string recordsName;
  std::size_t textFilesRead = 0;
};

void ReadNamedFile(NamedFiles& named, std::string_view line) {
  if (line.substr(0, RecordsLine.size()) == RecordsLine) {
    named.recordsName = line.substr(RecordsLine.size());
    return;
  }
  if (line.substr(0, FileLine.size()) != FileLine) {
    return;
  }
  std::string_view dosName = line.substr(FileLine.size());
  while (!dosName.empty() && dosName.back() == ' ') {
    dosName.remove_suffix(1);
  }
  const std::size_t separator = dosName.rfind('\\');
  const bool full = dosName.size() > 3 && dosName[1] == ':' && separator != std::string_view::npos;
  EnterTextFolder(named.folder, full ? dosName.substr(0, separator) : std::string_view());
  const std::string_view name = full ? dosName.substr(separator + 1) : dosName;
  ReadWhole(OpenInFolder(named.folder, name), "line_copy_floor: text file",
            [](const char*, const char*) {});
  ++named.textFilesRead;
}

// The records file beside the input, its lines copied as they stand.
void CopyRecordsFile(std::string_view inputName, const std::string& recordsName) {
  const std::size_t slash = inputName.rfind('/');
  const std::string besideInput =
      std::string(slash == std::string_view::npos ? "" : inputName.substr(0, slash + 1)) +
      recordsName;
  const int records = ::open(besideInput.c_str(), O_RDONLY | O_CLOEXEC);
  if (records < 0) {
    floors::Fail(besideInput.c_str());
  }
  floors::LineScan recordsScan;
  ReadWhole(records, besideInput.c_str(),
            [&](const char* start, const char* end) { recordsScan.Block(start, end, CopyLine); });
  recordsScan.Finish(CopyLine);
}

// Note lines up to the size of the output the floor stands for (--output-bytes).
void PadOutput(std::uint64_t outputBytes) {
  while (Copy.written + Copy.filled < outputBytes) {
    const std::uint64_t left = outputBytes - Copy.written - Copy.filled;
    constexpr std::size_t noteBytes = sizeof floors::NoteLines - 1;
    Copy.Put(floors::NoteLines, left < noteBytes ? static_cast<std::size_t>(left) : noteBytes);
  }
}

bool ReadSettings(int argc, char** argv, Settings& settings) {
  int names = 0;
  for (int k = 1; k < argc; ++k) {
    const std::string_view argument = argv[k];
    if (argument == "--counter" && k + 1 < argc) {
      settings.counter = true;
      settings.prefix = argv[++k];
    } else if (argument == "--files" && k + 1 < argc) {
      settings.listName = argv[++k];
    } else if (argument == "--text-files") {
      settings.textFiles = true;
    } else if (argument == "--output-bytes" && k + 1 < argc) {
      char* end = nullptr;
      settings.outputBytes = std::strtoull(argv[++k], &end, 10);
      if (end == argv[k] || *end != '\0') {
        return false;
      }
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
    std::fputs(
        "usage: line_copy_floor INPUT OUTPUT [--counter PREFIX] [--files LIST] [--text-files]\n"
        "                       [--output-bytes N]\n",
        stderr);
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
  // With --text-files, the start of each line, to find the names of the files to read.
  char lineStart[300];
  std::size_t lineStartLength = 0;
  NamedFiles named;
  const auto onLine = [&](const char* start, std::size_t length, bool ended) {
    Copy.Put(start, length);
    if (settings.textFiles && length > 0 && lineStartLength < sizeof lineStart) {
      const std::size_t part = std::min(length, sizeof lineStart - lineStartLength);
      std::memcpy(lineStart + lineStartLength, start, part);
      lineStartLength += part;
    }
    if (!ended) {
      return;
    }
    Copy.Put("\r\n", 2);
    ++lines;
    if (settings.counter) {
      console.Show(counter.Next());
    }
    if (settings.textFiles) {
      ReadNamedFile(named, std::string_view(lineStart, lineStartLength));
      lineStartLength = 0;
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
  if (!named.recordsName.empty()) {
    CopyRecordsFile(settings.inputName, named.recordsName);
  }
  if (named.folder.handle != AT_FDCWD) {
    ::close(named.folder.handle);
  }
  PadOutput(settings.outputBytes);
  Copy.Close();
  if (::close(input) != 0) {
    floors::Fail("line_copy_floor: close");
  }
  if (settings.counter) {
    console.Flush();
    std::printf("\n");
  }
  std::printf("%lu\n", lines);
  if (settings.textFiles) {
    std::printf("%zu text files\n", named.textFilesRead);
  }
  return 0;
}
