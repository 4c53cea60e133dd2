// The one way from the platform layer to the machine: files and their handles, folders and
// their listings, folder locks, the console (handles 1 and 2), the keyboard (handle 0), the
// clocks, the environment and the process numbers. Each entry is named after the POSIX call
// it stands for and answers as that call does, errno included, so the DOS error numbers
// come out the same whatever machine runs. The disk is the machine unless a harness sets
// another (the memory machine of the tests and fuzzers) before the run. Signals and the end
// of the program stay the process's own (interrupts.cpp, runtime_error.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <string_view>

#include "platform/clock.h"

namespace kin {

// Called once for each entry of a folder but "." and "..", in the order the folder gives.
using FolderVisitor = void (*)(void* context, std::string_view name);

// What a folder's listing tells of an entry without a look of its own: a plain file, a
// folder, or anything else or untold (a link, a device, a file system that leaves it out).
enum class ListedKind : unsigned char { File, Folder, Other };
using KindFolderVisitor = void (*)(void* context, std::string_view name, ListedKind kind);

struct Machine {
  // Handles. open takes the mode after the flags when it creates, as open(2) does.
  int (*open)(const char* path, int flags, ...);
  // The same with a relative path taken from the open folder `folder` (AT_FDCWD: the
  // working folder), as openat(2) does.
  int (*openat)(int folder, const char* path, int flags, ...);
  ssize_t (*read)(int handle, void* bytes, std::size_t capacity);
  ssize_t (*pread)(int handle, void* bytes, std::size_t capacity, off_t offset);
  ssize_t (*write)(int handle, const void* bytes, std::size_t count);
  off_t (*lseek)(int handle, off_t offset, int whence);
  int (*close)(int handle);
  int (*fstat)(int handle, struct stat* status);
  int (*ftruncate)(int handle, off_t length);
  int (*fchmod)(int handle, mode_t mode);
  int (*flock)(int handle, int operation);

  // Names.
  int (*stat)(const char* path, struct stat* status);
  int (*lstat)(const char* path, struct stat* status);
  // stat or, with AT_SYMLINK_NOFOLLOW, lstat of a path relative to an open folder.
  int (*fstatat)(int folder, const char* path, struct stat* status, int flags);
  int (*faccessat)(int folder, const char* path, int mode, int flags);
  int (*unlink)(const char* path);
  int (*unlinkat)(int folder, const char* path, int flags);
  int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
  int (*rename)(const char* from, const char* to);
  // The same with each path taken from its open folder, as renameat(2) does.
  int (*renameat)(int fromFolder, const char* from, int toFolder, const char* to);
  // opendir(3), readdir(3) and closedir(3) in one: 0, or -1 and errno when the folder cannot
  // be read.
  int (*listFolder)(const char* path, FolderVisitor visit, void* context);
  // The same for an open folder, with each entry's kind; -1 and errno also when the listing
  // broke off, so a listing that was given is whole. The handle stays where it was.
  int (*listFolderAt)(int folder, KindFolderVisitor visit, void* context);
  // `resolved` holds PATH_MAX characters.
  char* (*realpath)(const char* path, char* resolved);
  char* (*getcwd)(char* path, std::size_t capacity);

  // The process and its surroundings.
  char* (*getenv)(const char* name);
  pid_t (*getpid)();
  // With signal 0, whether a process of that number exists (ESRCH: none; EPERM: another
  // user's); no signal is ever sent.
  int (*kill)(pid_t process, int signal);
  int (*clock_gettime)(clockid_t clock, timespec* now);
  // The local date of the clock.
  CalendarDate (*today)();
};

// The machine of the programs.
extern const Machine DiskMachine;

// The machine every call of the layer goes to; the disk until SetMachine.
extern const Machine* Host;

// Chosen once before a run (or a series of runs in one process); the drive table is read
// again from the new machine at its next use.
void SetMachine(const Machine& machine);

}  // namespace kin
