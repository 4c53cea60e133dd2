// A machine held in memory, for the tests and the fuzzers: a tree of folders and byte files
// under "/", a console that collects or drops what is written, a keyboard that gives a
// string of bytes, a fixed clock and an environment of its own. It answers as the disk does
// for the calls the layer makes (missing folder, folder in the way, full disk, too many open
// files, read-only file or folder, hard links, O_EXCL), as a user who is not root; it has
// no symbolic links, FIFOs or devices, no file times, and no folder read or search rights,
// and its one process is its own.
// A fault can be set per run: writes that fill the disk after N bytes, or one open that
// fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"

namespace kin {

extern const Machine MemoryMachine;

inline constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

struct MemorySettings {
  std::uint64_t capacity = NoLimit;  // bytes the files may hold together
  int openLimit = 64;                // handles open at once, the console's three not counted
  bool keepConsole = true;           // false: what is written to handles 1 and 2 is dropped
  std::string_view keyboard;         // what handle 0 gives, then its end
  CalendarDate today{1996, 12, 9};
  pid_t process = 4242;
};

// Injected faults, each counted from the moment they are set.
struct MemoryFaults {
  // Bytes that writes to files may still put down; the write that reaches the limit is cut
  // short there and the next one fails with ENOSPC.
  std::uint64_t bytesBeforeFull = NoLimit;
  // The open to fail, counted from 1 (0: none), and its errno (EACCES, EMFILE, ...). With
  // `createsOnly` only opens that may create a file (O_CREAT) are counted.
  std::uint32_t failingOpen = 0;
  int openError = 0;
  bool createsOnly = false;
};

// Empties the machine: only the root folder "/", the working folder, is left; no
// environment, no faults, and the settings given.
void ResetMemoryMachine(const MemorySettings& settings = {});
void SetMemoryFaults(const MemoryFaults& faults);
// A fault set by SetMemoryFaults has been given to a call since.
bool MemoryFaultStruck();

// The tree, named by absolute paths. Folders are made with the folders above them; a file
// is written whole, replacing the bytes of a file of that name.
void MemoryMakeFolder(std::string_view path);
void MemoryWriteFile(std::string_view path, std::string_view bytes);
// False when no file stands at the path.
bool MemoryReadFile(std::string_view path, std::string& bytes);
// The names in a folder, in order; empty when it is no folder.
std::vector<std::string> MemoryFolderNames(std::string_view path);
// The permission bits of a file or folder (0444 makes a file read-only, 0555 a folder).
void MemorySetPermissions(std::string_view path, mode_t permissions);
void MemoryChangeFolder(std::string_view path);
// An empty value removes the name.
void MemorySetEnvironment(std::string_view name, std::string_view value);

// What was written to handles 1 and 2 since the reset.
std::string_view MemoryConsoleText();
std::string_view MemoryErrorText();

}  // namespace kin
