// Advisory locks on the folders a run writes in, so that two runs never write the same
// record text files, note files or output at the same time: the second one is refused.
// A folder's lock is a lock on its lock file, LockFileName in the folder, which the run
// creates if it is not there, readable and writable by its owner alone, and removes when it
// lets the lock go: only a user who may write the folder can create it, and no other user
// can open it, so no other user can hold a run off. A lock file that a run could not remove
// (it was killed) is taken over by the next run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/bounded_text.h"
#include "platform/host_names.h"

namespace kin {

inline constexpr char LockFileName[] = ".kin.lock";

// Locks the folders (full DOS names of folders) for this run; a folder named twice, or
// reached through two names, is locked once. False when another run holds one of them, or
// a lock file stands there that this user may not open (another user's run holds it, or
// left it): `busyFolder` then names it and no lock is kept. A folder that cannot be opened,
// or where no lock file can be made (the folder may not be written, its file system has no
// locks), is passed over: writing in it fails on its own.
bool LockFolders(std::initializer_list<std::string_view> folders, Text& busyFolder);
// Lets the folders go and removes their lock files (at the end of a run; the end of the
// program does it too).
void UnlockFolders();
// Removes the lock files of the folders this run holds and keeps the locks, which the end
// of the program lets go; only calls that a signal handler may make.
void RemoveFolderLockFiles();

// The open handle of the folder at the host path that this run holds the lock of, or -1
// when it holds none for it: names in the folder can be reached through it until the locks
// go.
int LockedFolderHandle(const HostName& folder);
// Counts the times locks were let go: a handle that LockedFolderHandle gave holds as long
// as this count stays the same.
std::uint32_t FolderUnlockings();

}  // namespace kin
