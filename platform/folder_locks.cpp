#include "platform/folder_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/drive_table.h"
#include "platform/host_names.h"
#include "platform/machine.h"

namespace kin {

namespace {

constexpr int MaxLockedFolders = 4;
// Readable and writable by its owner alone: a lock that another user could open, they could
// hold.
constexpr mode_t LockFileMode = 0600;
// Another run removed or replaced the lock file between its open and its lock this many
// times: it is as busy as the folder gets.
constexpr int LockAttempts = 4;

// What became of a folder's lock; TryAgain: the lock file was gone or replaced, or something
// else stood at its name and was removed.
enum class LockResult { Locked, Busy, PassedOver, TryAgain };

struct LockedFolder {
  int handle = -1;      // the folder, for the names in it
  int lockHandle = -1;  // its lock file, locked
  dev_t device = 0;
  ino_t inode = 0;
  dev_t lockDevice = 0;
  ino_t lockInode = 0;
};

LockedFolder Locked[MaxLockedFolders];
int LockedCount = 0;
std::uint32_t Unlockings = 0;
bool UnlockAtExit = false;
HostName FolderHost;

bool AlreadyLocked(const struct stat& status) {
  for (int i = 0; i < LockedCount; ++i) {
    if (Locked[i].device == status.st_dev && Locked[i].inode == status.st_ino) {
      return true;
    }
  }
  return false;
}

bool NamesLockFile(const LockedFolder& folder, const struct stat& named) {
  return named.st_dev == folder.lockDevice && named.st_ino == folder.lockInode;
}

// Opens the lock file in the folder, creating it: Locked when it is open (not yet locked).
// Never through a link and never a FIFO or a device, which are removed as names (the name is
// the run's own).
LockResult OpenLockFile(LockedFolder& folder) {
  do {
    folder.lockHandle =
        Host->openat(folder.handle, LockFileName,
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, LockFileMode);
  } while (folder.lockHandle < 0 && errno == EINTR);
  struct stat status {};
  if (folder.lockHandle < 0) {
    const int error = errno;
    if (Host->fstatat(folder.handle, LockFileName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
      return LockResult::PassedOver;  // the folder may not be written
    }
    if (S_ISREG(status.st_mode)) {
      // Another user's lock file: their run holds it, or left it.
      return error == EACCES || error == EPERM ? LockResult::Busy : LockResult::PassedOver;
    }
    if (S_ISDIR(status.st_mode)) {
      return LockResult::PassedOver;
    }
    return Host->unlinkat(folder.handle, LockFileName, 0) == 0 ? LockResult::TryAgain
                                                               : LockResult::PassedOver;
  }
  if (Host->fstat(folder.lockHandle, &status) != 0 || !S_ISREG(status.st_mode)) {
    Host->close(folder.lockHandle);
    folder.lockHandle = -1;
    return Host->unlinkat(folder.handle, LockFileName, 0) == 0 ? LockResult::TryAgain
                                                               : LockResult::PassedOver;
  }
  folder.lockDevice = status.st_dev;
  folder.lockInode = status.st_ino;
  return LockResult::Locked;
}

// Takes the lock of the folder's lock file. The run that held it removes it as it ends, so a
// lock taken on a file that has lost its name (or whose name was given to a new file) locks
// nothing and is taken again.
LockResult TakeLockFile(LockedFolder& folder) {
  for (int attempt = 0; attempt < LockAttempts; ++attempt) {
    const LockResult opened = OpenLockFile(folder);
    if (opened == LockResult::TryAgain) {
      continue;
    }
    if (opened != LockResult::Locked) {
      return opened;
    }
    int result = 0;
    do {
      result = Host->flock(folder.lockHandle, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      const int error = errno;
      Host->close(folder.lockHandle);
      folder.lockHandle = -1;
      // A file system without locks cannot hold a second run off: the run goes on.
      return error == EWOULDBLOCK ? LockResult::Busy : LockResult::PassedOver;
    }
    struct stat named {};
    if (Host->fstatat(folder.handle, LockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        NamesLockFile(folder, named)) {
      return LockResult::Locked;
    }
    Host->close(folder.lockHandle);
    folder.lockHandle = -1;
  }
  return LockResult::Busy;
}

LockResult LockOne(std::string_view folder) {
  if (LockedCount == MaxLockedFolders ||
      !ResolveHostName(ExpandDosName(folder).View(), FolderHost)) {
    return LockResult::PassedOver;
  }
  LockedFolder entry;
  entry.handle = Host->open(FolderHost.CString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (entry.handle < 0) {
    return LockResult::PassedOver;
  }
  struct stat status {};
  if (Host->fstat(entry.handle, &status) != 0 || AlreadyLocked(status)) {
    Host->close(entry.handle);
    return LockResult::PassedOver;
  }
  const LockResult result = TakeLockFile(entry);
  if (result != LockResult::Locked) {
    Host->close(entry.handle);
    return result;
  }
  entry.device = status.st_dev;
  entry.inode = status.st_ino;
  Locked[LockedCount++] = entry;
  return result;
}

// The lock file goes while the lock is held, and only while its name still names it.
void RemoveLockFile(const LockedFolder& folder) {
  struct stat named {};
  if (Host->fstatat(folder.handle, LockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      NamesLockFile(folder, named)) {
    Host->unlinkat(folder.handle, LockFileName, 0);
  }
}

extern "C" void UnlockFoldersAtExit() {
  UnlockFolders();
}

}  // namespace

bool LockFolders(std::initializer_list<std::string_view> folders, Text& busyFolder) {
  if (!UnlockAtExit) {
    // A run that ends in a runtime error leaves no lock file behind either.
    UnlockAtExit = std::atexit(UnlockFoldersAtExit) == 0;
  }
  for (std::string_view folder : folders) {
    if (LockOne(folder) == LockResult::Busy) {
      busyFolder = ExpandDosName(folder);
      UnlockFolders();
      return false;
    }
  }
  return true;
}

void UnlockFolders() {
  RemoveFolderLockFiles();
  for (int i = 0; i < LockedCount; ++i) {
    Host->close(Locked[i].lockHandle);
    Host->close(Locked[i].handle);
  }
  LockedCount = 0;
  ++Unlockings;
}

void RemoveFolderLockFiles() {
  for (int i = 0; i < LockedCount; ++i) {
    RemoveLockFile(Locked[i]);
  }
}

int LockedFolderHandle(const HostName& folder) {
  // stat follows links, so a link to a locked folder finds its handle too.
  struct stat status {};
  if (LockedCount == 0 || Host->stat(folder.CString(), &status) != 0) {
    return -1;
  }
  for (int i = 0; i < LockedCount; ++i) {
    if (Locked[i].device == status.st_dev && Locked[i].inode == status.st_ino) {
      return Locked[i].handle;
    }
  }
  return -1;
}

std::uint32_t FolderUnlockings() {
  return Unlockings;
}

}  // namespace kin
