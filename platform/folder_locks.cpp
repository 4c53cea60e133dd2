/*
 * Takes exclusive flock locks on folders without waiting and keeps their open handles in one fixed
 * table. LockFolders passes each name to LockOne, which resolves and opens it and records handle,
 * device and inode. LockedFolderHandle later finds the handle by that device and inode, and
 * UnlockFolders closes them all and raises the count that marks such handles as stale.
 */
#include "platform/folder_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/drive_table.h"
#include "platform/host_names.h"
#include "platform/machine.h"

namespace kin {

namespace {

constexpr int MaxLockedFolders = 4;

struct LockedFolder {
  int handle = -1;
  dev_t device = 0;
  ino_t inode = 0;
};

LockedFolder Locked[MaxLockedFolders];
int LockedCount = 0;
std::uint32_t Unlockings = 0;
HostName FolderHost;

bool AlreadyLocked(const struct stat& status) {
  for (int i = 0; i < LockedCount; ++i) {
    if (Locked[i].device == status.st_dev && Locked[i].inode == status.st_ino) {
      return true;
    }
  }
  return false;
}

// 0 when the folder is locked (or cannot be opened), EWOULDBLOCK when another run holds it.
int LockOne(std::string_view folder) {
  if (LockedCount == MaxLockedFolders ||
      !ResolveHostName(ExpandDosName(folder).View(), FolderHost)) {
    return 0;
  }
  const int handle = Host->open(FolderHost.CString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    return 0;
  }
  struct stat status {};
  // flock treats a second open of the same folder as a rival, so without this check two names for
  // one folder would make the run refuse itself.
  if (Host->fstat(handle, &status) != 0 || AlreadyLocked(status)) {
    Host->close(handle);
    return 0;
  }
  int result = 0;
  do {
    result = Host->flock(handle, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    Host->close(handle);
    // A file system without locks cannot hold a second run off: the run goes on.
    return error == EWOULDBLOCK ? EWOULDBLOCK : 0;
  }
  Locked[LockedCount++] = {handle, status.st_dev, status.st_ino};
  return 0;
}

}  // namespace

bool LockFolders(std::initializer_list<std::string_view> folders, Text& busyFolder) {
  for (std::string_view folder : folders) {
    if (LockOne(folder) != 0) {
      busyFolder = ExpandDosName(folder);
      // Empties the whole table, so locks from earlier successful calls go too.
      UnlockFolders();
      return false;
    }
  }
  return true;
}

void UnlockFolders() {
  for (int i = 0; i < LockedCount; ++i) {
    Host->close(Locked[i].handle);
  }
  LockedCount = 0;
  // Goes up even when no folder was locked.
  ++Unlockings;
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
