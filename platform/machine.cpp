/*
 * Fills a Machine table with the operating system's own calls and keeps the pointer through which
 * a caller reaches the machine in use. Most entries are the C library's functions themselves;
 * small wrappers stand in where the table's form differs, for the folder listings and the date.
 * Host starts at the disk, and SetMachine points it elsewhere.
 */
#include "platform/machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kin {

namespace {

int DiskListFolder(const char* path, FolderVisitor visit, void* context) {
  DIR* folder = ::opendir(path);
  if (folder == nullptr) {
    return -1;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      visit(context, name);
    }
  }
  ::closedir(folder);
  return 0;
}

// A link falls to Other, and so does DT_UNKNOWN, which some file systems give for a plain file or
// a folder.
ListedKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return ListedKind::File;
    case DT_DIR:
      return ListedKind::Folder;
    default:
      return ListedKind::Other;
  }
}

int DiskListFolderAt(int folder, KindFolderVisitor visit, void* context) {
  // A handle of its own, so the listing starts at the folder's start and leaves the
  // caller's handle alone.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) {
    return -1;
  }
  // From here on the stream owns the handle, and closedir closes both.
  DIR* listing = ::fdopendir(own);
  if (listing == nullptr) {
    ::close(own);
    return -1;
  }
  for (;;) {
    // readdir gives null both at the end and on an error, and only errno tells them apart; visit
    // may have set it since the last round.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      visit(context, name, KindOf(entry->d_type));
    }
  }
  // Saved because closedir may change errno.
  const int error = errno;
  ::closedir(listing);
  if (error != 0) {
    errno = error;
    return -1;
  }
  return 0;
}

CalendarDate DiskToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  CalendarDate date;
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
  date.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  date.day = static_cast<std::uint8_t>(local.tm_mday);
  return date;
}

}  // namespace

// The C library's own functions wherever their form allows, so a call costs one indirect
// jump more than it did.
constinit const Machine DiskMachine = {
    .open = ::open,
    .openat = ::openat,
    .read = ::read,
    .pread = ::pread,
    .write = ::write,
    .lseek = ::lseek,
    .close = ::close,
    .fstat = ::fstat,
    .ftruncate = ::ftruncate,
    .fchmod = ::fchmod,
    .flock = ::flock,
    .stat = ::stat,
    .lstat = ::lstat,
    .fstatat = ::fstatat,
    .faccessat = ::faccessat,
    .unlink = ::unlink,
    .unlinkat = ::unlinkat,
    .linkat = ::linkat,
    .rename = ::rename,
    .renameat = ::renameat,
    .listFolder = DiskListFolder,
    .listFolderAt = DiskListFolderAt,
    .realpath = ::realpath,
    .getcwd = ::getcwd,
    .getenv = std::getenv,
    .getpid = ::getpid,
    .kill = ::kill,
    .clock_gettime = ::clock_gettime,
    .today = DiskToday,
};

constinit const Machine* Host = &DiskMachine;

// Only the address is kept, so the machine must live as long as it is in use.
void SetMachine(const Machine& machine) {
  Host = &machine;
}

}  // namespace kin
