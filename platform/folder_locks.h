// Advisory locks on the folders a run writes in, so that two runs never write the same
// record text files, note files or output at the same time: the second one is refused.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/bounded_text.h"
#include "platform/host_names.h"

namespace kin {

// Locks the folders (full DOS names of folders) for this run; a folder named twice, or
// reached through two names, is locked once. False when another run holds one of them:
// `busyFolder` then names it and no lock is kept. A folder that cannot be opened is passed
// over: writing in it fails on its own.
bool LockFolders(std::initializer_list<std::string_view> folders, Text& busyFolder);
// Lets the folders go (at the end of a run; the end of the program does it too).
void UnlockFolders();

// The open handle that holds the lock of the folder at the host path, or -1 when this run
// holds none for it: names in the folder can be reached through it until the locks go.
int LockedFolderHandle(const HostName& folder);
// Counts the times locks were let go: a handle that LockedFolderHandle gave holds as long
// as this count stays the same.
std::uint32_t FolderUnlockings();

}  // namespace kin
