#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/drive_table.h"
#include "platform/folder_locks.h"
#include "platform/host_names.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"

namespace kin {

namespace {

constexpr char CtrlZ = EndOfTextMark;
constexpr int MaxOpenOutputs = 8;

// Outputs that are open, so a fatal error can still write out what they hold.
TextOutput* OpenOutputs[MaxOpenOutputs] = {};

void Register(TextOutput* file) {
  for (TextOutput*& slot : OpenOutputs) {
    if (slot == nullptr) {
      slot = file;
      return;
    }
  }
}

void Unregister(TextOutput* file) {
  for (TextOutput*& slot : OpenOutputs) {
    if (slot == file) {
      slot = nullptr;
    }
  }
}

// The host name of the file being worked on; one flow, so one serves every step.
HostName Resolved;

// The run's own file that an interrupted run removes (kinexpt's note file); empty if none.
HostName ScratchFile;

// What removes the files of the run that keep earlier files until it ends (its record text
// files); null when none is set.
UnfinishedFilesRemover RemoveUnfinishedFiles = nullptr;

// Files that no create may write into: the run's input and its existing output.
struct ProtectedFile {
  dev_t device = 0;
  ino_t inode = 0;
};
constexpr int MaxProtectedFiles = 4;
ProtectedFile ProtectedFiles[MaxProtectedFiles];
int ProtectedCount = 0;

// The result of a file step; a failure notes the file for the diagnostic.
int Noted(int number, std::string_view name) {
  if (number != 0) {
    NoteFailedFile(name);
  }
  return number;
}

[[noreturn]] void FailOn(int number, std::string_view name) {
  NoteFailedFile(name);
  RuntimeError(number);
}

bool IsProtected(const struct stat& status) {
  for (int i = 0; i < ProtectedCount; ++i) {
    if (ProtectedFiles[i].device == status.st_dev && ProtectedFiles[i].inode == status.st_ino) {
      return true;
    }
  }
  return false;
}

// The system calls on a host name: through its folder's handle when it is anchored there,
// else by the whole path.
int OpenEntry(const HostName& host, int flags, mode_t mode = 0) {
  return host.Anchored() ? Host->openat(host.anchor, host.AnchoredName(), flags, mode)
                         : Host->open(host.CString(), flags, mode);
}

int StatEntry(const HostName& host, struct stat* status) {
  return host.Anchored() ? Host->fstatat(host.anchor, host.AnchoredName(), status, 0)
                         : Host->stat(host.CString(), status);
}

int LstatEntry(const HostName& host, struct stat* status) {
  return host.Anchored()
             ? Host->fstatat(host.anchor, host.AnchoredName(), status, AT_SYMLINK_NOFOLLOW)
             : Host->lstat(host.CString(), status);
}

int UnlinkEntry(const HostName& host) {
  return host.Anchored() ? Host->unlinkat(host.anchor, host.AnchoredName(), 0)
                         : Host->unlink(host.CString());
}

int WritableEntry(const HostName& host) {
  return Host->faccessat(host.anchor, host.AnchoredName(), W_OK, AT_EACCESS);
}

// A missing file is "file not found" when its directory exists, else "path not found".
int MissingNumber(const HostName& host) {
  char directory[HostName::Capacity];
  const std::string_view path = host.View();
  const std::size_t slash = path.rfind('/');
  const std::size_t length = slash == 0 || slash == std::string_view::npos ? 1 : slash;
  std::memcpy(directory, slash == std::string_view::npos ? "/" : path.data(), length);
  directory[length] = '\0';
  struct stat status {};
  if (Host->stat(directory, &status) == 0 && S_ISDIR(status.st_mode)) {
    return FileNotFound;
  }
  return PathNotFound;
}

// Runs a step on the host name of a DOS name and gives 0, a DOS number for a missing file,
// or the negated host error.
// The same on a host name resolved already.
template <typename Step>
int OnHostFile(const HostName& host, Step step) {
  const int result = step(host);
  if (result == ENOENT) {
    return MissingNumber(host);
  }
  return result == 0 ? 0 : -result;
}

template <typename Step>
int OnExistingFile(std::string_view dosName, Step step) {
  if (!ResolveHostName(ExpandDosName(dosName).View(), Resolved)) {
    return PathNotFound;
  }
  return OnHostFile(Resolved, step);
}

// How an entry that the host cannot open for reading at all is taken: as a failure, or (for
// a run's input) opened as a name only, so that its check finds no regular file there.
enum class NoFileOpen { Fails, AsNameOnly };

// Opens the file at the host name for reading; a folder is refused. `status` is the open
// file's, as far as the host gave it (a zero mode when it did not).
int OpenHostForReading(const HostName& host, int& handle, struct stat& status,
                       NoFileOpen noFile = NoFileOpen::Fails) {
  const int result = OnHostFile(host, [&handle, noFile](const HostName& entry) {
    do {
      handle = OpenEntry(entry, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    // A socket, or a device that has no driver: no bytes can be read from it.
    if (handle < 0 && errno == ENXIO && noFile == NoFileOpen::AsNameOnly) {
      handle = OpenEntry(entry, O_PATH | O_CLOEXEC);
    }
    return handle < 0 ? errno : 0;
  });
  if (result < 0) {
    return OpenErrorNumber(-result);
  }
  if (result != 0) {
    return result;
  }
  status = {};
  if (Host->fstat(handle, &status) != 0) {
    status = {};
  } else if (S_ISDIR(status.st_mode)) {
    Host->close(handle);
    handle = -1;
    return AccessDenied;
  }
  return 0;
}

int OpenForReading(std::string_view dosName, int& handle, NoFileOpen noFile = NoFileOpen::Fails) {
  if (!ResolveHostName(ExpandDosName(dosName).View(), Resolved)) {
    return PathNotFound;
  }
  struct stat status {};
  return OpenHostForReading(Resolved, handle, status, noFile);
}

int OpenNewFile(const HostName& host, int& handle) {
  do {
    handle = OpenEntry(host, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (handle < 0 && errno == EINTR);
  return handle < 0 ? errno : 0;
}

// What stands at a name that is about to be created: 0 when it may be replaced, else the
// DOS number of the refusal. A folder, a device, a protected file (unless it is the output
// itself, `ownTarget`) and a file that may not be written are refused.
int ReplaceableEntry(const HostName& host, bool ownTarget, bool& exists, struct stat& status) {
  exists = false;
  if (LstatEntry(host, &status) != 0) {
    return errno == ENOENT ? 0 : OpenErrorNumber(errno);
  }
  exists = true;
  if (S_ISDIR(status.st_mode)) {
    return AccessDenied;
  }
  if (S_ISLNK(status.st_mode)) {
    return 0;  // a link is replaced as a name; what it points to is never touched
  }
  if (!S_ISREG(status.st_mode)) {
    return AccessDenied;  // a device, FIFO or socket is never replaced
  }
  if (!ownTarget && IsProtected(status)) {
    return AccessDenied;
  }
  return 0;
}

// An existing file that has no other name is written over where it stands: opened without
// following a link, checked to be the file looked at, and cut to its new length when it is
// closed. That frees and allocates no blocks, which a disk that discards freed blocks makes
// slow. 0 when it is open, an errno when it is not to be written over (the caller removes
// it then), or -1 and the DOS number in `refusal` when it may not be written.
int OpenInPlace(const HostName& host, const struct stat& seen, int& handle, int& refusal) {
  do {
    handle = OpenEntry(host, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) {
    if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY) {
      refusal = AccessDenied;
      return -1;
    }
    return errno;
  }
  struct stat opened {};
  if (Host->fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
      opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino) {
    return 0;
  }
  Host->close(handle);
  handle = -1;
  return EEXIST;
}

// Creates a file of its own at the host name: a file with no other name is written over,
// whatever else stands there (a link, a second name of a file) is removed first, so no link
// is followed and no other name of an existing file is written through.
int CreateFresh(const HostName& host, int& handle, bool& overwriting) {
  overwriting = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int opened = OpenNewFile(host, handle);
    if (opened == 0) {
      return 0;
    }
    if (opened != EEXIST) {
      return opened == ENOENT ? MissingNumber(host) : OpenErrorNumber(opened);
    }
    bool exists = false;
    struct stat status {};
    int refusal = ReplaceableEntry(host, false, exists, status);
    if (refusal != 0) {
      return refusal;
    }
    if (exists && S_ISREG(status.st_mode) && status.st_nlink == 1) {
      const int inPlace = OpenInPlace(host, status, handle, refusal);
      if (inPlace == 0) {
        overwriting = true;
        return 0;
      }
      if (inPlace < 0) {
        return refusal;
      }
    }
    if (exists && S_ISREG(status.st_mode) && WritableEntry(host) != 0 && errno == EACCES) {
      return AccessDenied;  // a file that may not be written is not removed either
    }
    if (exists && UnlinkEntry(host) != 0 && errno != ENOENT) {
      return OpenErrorNumber(errno);
    }
  }
  return AccessDenied;  // another program keeps putting a file at the name
}

int CreateAtHostName(const HostName& host, int& handle, bool& overwriting) {
  const int number = CreateFresh(host, handle, overwriting);
  if (number == 0) {
    NoteCreated(host.View());
  }
  return number;
}

int CreateForWriting(std::string_view dosName, int& handle, bool& overwriting) {
  if (!ResolveHostName(ExpandDosName(dosName).View(), Resolved)) {
    return PathNotFound;
  }
  return CreateAtHostName(Resolved, handle, overwriting);
}

bool CopyHostName(HostName& to, std::string_view from) {
  if (from.size() >= HostName::Capacity) {
    return false;
  }
  to.anchor = AT_FDCWD;
  to.anchoredAt = 0;
  std::memcpy(to.path, from.data(), from.size());
  to.length = from.size();
  to.path[to.length] = '\0';
  return true;
}

// The temporary name beside the target: ".NAME.<process>-<attempt>.tmp", hidden and unique.
bool TemporaryNameFor(const HostName& target, int attempt, HostName& temporary) {
  const std::string_view path = target.View();
  const std::size_t slash = path.rfind('/');
  const std::string_view folder = path.substr(0, slash + 1);
  const std::string_view name = path.substr(slash + 1).substr(0, 200);
  char tail[48];
  const int tailLength =
      std::snprintf(tail, sizeof tail, ".%ld-%d.tmp", static_cast<long>(Host->getpid()), attempt);
  if (folder.size() + 1 + name.size() + static_cast<std::size_t>(tailLength) >=
      HostName::Capacity) {
    return false;
  }
  CopyHostName(temporary, folder);
  std::memcpy(temporary.path + temporary.length, ".", 1);
  std::memcpy(temporary.path + temporary.length + 1, name.data(), name.size());
  temporary.length += 1 + name.size();
  std::memcpy(temporary.path + temporary.length, tail, static_cast<std::size_t>(tailLength) + 1);
  temporary.length += static_cast<std::size_t>(tailLength);
  return true;
}

// The name of a backup beside the target: "NAME~" for number 0, else "NAME.~N~".
bool BackupNameFor(const HostName& target, std::uint64_t number, HostName& backup) {
  char tail[32] = "~";
  if (number != 0) {
    std::snprintf(tail, sizeof tail, ".~%llu~", static_cast<unsigned long long>(number));
  }
  const std::size_t tailLength = std::strlen(tail);
  if (!CopyHostName(backup, target.View()) || backup.length + tailLength >= HostName::Capacity) {
    return false;
  }
  std::memcpy(backup.path + backup.length, tail, tailLength + 1);
  backup.length += tailLength;
  return true;
}

// The highest N of the names "NAME.~N~" in a folder's listing.
struct NumberedBackups {
  std::string_view name;
  std::uint64_t highest = 0;
};

void NoteBackupNumber(void* context, std::string_view entry) {
  auto& backups = *static_cast<NumberedBackups*>(context);
  const std::size_t length = backups.name.size();
  if (entry.size() < length + 4 || entry.substr(0, length) != backups.name ||
      entry.substr(length, 2) != ".~" || entry.back() != '~') {
    return;
  }
  const std::string_view digits = entry.substr(length + 2, entry.size() - length - 3);
  std::uint64_t number = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9' || number > 999'999'999'999ull) {
      return;
    }
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  backups.highest = std::max(backups.highest, number);
}

// The highest N of the numbered backups "NAME.~N~" in the target's folder, 0 when there are
// none; false when the folder cannot be listed.
bool FindHighestBackup(const HostName& target, std::uint64_t& highest) {
  const std::string_view path = target.View();
  const std::size_t slash = path.rfind('/');
  HostName folder;
  if (slash == std::string_view::npos) {
    CopyHostName(folder, ".");
  } else {
    CopyHostName(folder, path.substr(0, std::max<std::size_t>(slash, 1)));
  }
  NumberedBackups backups{path.substr(slash == std::string_view::npos ? 0 : slash + 1)};
  if (Host->listFolder(folder.CString(), NoteBackupNumber, &backups) != 0) {
    return false;
  }
  highest = backups.highest;
  return true;
}

// Gives the target the backup name as a second name, so the target never stops existing; a
// file system without second names renames it. Never replaces what stands at the backup
// name: 0, EEXIST when something does, or the host error.
int LinkAsBackup(const HostName& target, const HostName& backup) {
  if (Host->linkat(AT_FDCWD, target.CString(), AT_FDCWD, backup.CString(), 0) == 0) {
    return 0;
  }
  if (errno == EEXIST) {
    return EEXIST;
  }
  const int linkError = errno;
  struct stat status {};
  if (Host->lstat(backup.CString(), &status) == 0) {
    return EEXIST;
  }
  if (errno != ENOENT) {
    return linkError;
  }
  return Host->rename(target.CString(), backup.CString()) == 0 ? 0 : errno;
}

// The existing target is kept under a backup name, and no backup ever replaces a file: the
// first is "NAME~"; when that name is taken (a backup of an earlier run, or anything else),
// the next is "NAME.~N~", N one above the highest number of its folder, as GNU tools number
// them. So the user's original stays through any number of runs.
int KeepBackup(const HostName& target) {
  HostName backup;
  if (!BackupNameFor(target, 0, backup)) {
    return PathNotFound;
  }
  int result = LinkAsBackup(target, backup);
  std::uint64_t highest = 0;
  if (result == EEXIST && !FindHighestBackup(target, highest)) {
    return OpenErrorNumber(errno);
  }
  // Another program may take the number meanwhile: the next one is tried.
  for (std::uint64_t next = highest + 1; result == EEXIST && next <= highest + 100; ++next) {
    if (!BackupNameFor(target, next, backup)) {
      return PathNotFound;
    }
    result = LinkAsBackup(target, backup);
  }
  if (result != 0) {
    return result == EEXIST ? AccessDenied : OpenErrorNumber(result);
  }
  NoteCreated(backup.View());
  return 0;
}

// Nothing read yet: the next read starts at the file's first byte.
void ReadFromStart(TextInput& file) {
  file.heldWhole = false;
  file.regularAtOpen = -1;
  file.position = 0;
  file.filled = 0;
  file.bufferOffset = 0;
  file.endOfData = false;
  file.startOfFile = true;
  file.lineGoesOn = false;
}

// Reads the next block; false at the end of the data.
bool Refill(TextInput& file) {
  if (file.endOfData) {
    return false;
  }
  file.bufferOffset += file.filled;
  ssize_t count = 0;
  do {
    count = file.sharesHandle ? Host->pread(file.handle, file.buffer, FileBufferSize,
                                            static_cast<off_t>(file.bufferOffset))
                              : Host->read(file.handle, file.buffer, FileBufferSize);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    FailOn(ReadErrorNumber(errno), file.name.View());
  }
  file.position = 0;
  file.filled = static_cast<std::size_t>(count);
  if (count == 0) {
    file.endOfData = true;
    return false;
  }
  return true;
}

void Start(TextInput& file) {
  if (!file.startOfFile) {
    return;
  }
  file.startOfFile = false;
  Refill(file);
  if (file.filled >= 3 && std::memcmp(file.buffer, "\xEF\xBB\xBF", 3) == 0) {
    file.position = 3;
  }
}

int CloseHandle(int& handle) {
  if (handle < 0) {
    return 0;
  }
  const int result = Host->close(handle);
  handle = -1;
  return result == 0 || errno == EINTR ? 0 : WriteErrorNumber(errno);
}

// Where a file that keeps an earlier one is written aside, its earlier one left as it was: a
// file a run of this process number left at the aside name goes first. The new file gets the
// permissions of the file it will replace, as a file written over keeps them.
int CreateAside(const HostName& asideName, const struct stat& earlier, int& handle) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int opened = OpenNewFile(asideName, handle);
    if (opened == 0) {
      if (S_ISREG(earlier.st_mode)) {
        Host->fchmod(handle, earlier.st_mode & 07777);
      }
      return 0;
    }
    if (opened != EEXIST) {
      return opened == ENOENT ? MissingNumber(asideName) : OpenErrorNumber(opened);
    }
    if (UnlinkEntry(asideName) != 0 && errno != ENOENT) {
      return OpenErrorNumber(errno);
    }
  }
  return AccessDenied;
}

// A keeping output's new text is written aside from now on: its earlier file is let go.
int WriteAside(TextOutput& file) {
  struct stat earlier {};
  if (Host->fstat(file.earlier, &earlier) != 0) {
    earlier = {};
  }
  CloseHandle(file.earlier);
  if (!AsideNameOf(file.targetName, file.name.View(), file.temporaryName)) {
    return PathNotFound;
  }
  return CreateAside(file.temporaryName, earlier, file.handle);
}

// The earlier file's bytes, to compare with what an output holds.
char EarlierBytes[FileBufferSize];

// A keeping output whose text is all in its buffer holds the very bytes of its earlier file.
bool HoldsWhatEarlierHolds(const TextOutput& file) {
  struct stat status {};
  if (file.bytesWritten != 0 || Host->fstat(file.earlier, &status) != 0 || status.st_size < 0 ||
      static_cast<std::uint64_t>(status.st_size) != file.filled) {
    return false;
  }
  std::size_t held = 0;
  while (held < file.filled) {
    const ssize_t count = Host->pread(file.earlier, EarlierBytes + held, file.filled - held,
                                      static_cast<off_t>(held));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return false;
    }
    held += static_cast<std::size_t>(count);
  }
  return std::memcmp(EarlierBytes, file.buffer, file.filled) == 0;
}

// Opens the earlier file seen at the name for reading, when it is a file of its own: no link
// is followed, and what is opened is the file seen.
bool OpenEarlier(const HostName& host, const struct stat& seen, int& handle) {
  if (!S_ISREG(seen.st_mode) || seen.st_nlink != 1) {
    return false;
  }
  do {
    handle = OpenEntry(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (handle < 0 && errno == EINTR);
  struct stat opened {};
  if (handle >= 0 && Host->fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) &&
      opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino) {
    return true;
  }
  CloseHandle(handle);
  return false;
}

// A file that keeps an earlier one. Where an earlier file of its own stands, the new text stays
// in the buffer with that file open, and is written aside only once it is not the same (see
// TextOutput::earlier); a link or a second name of a file has it written aside at once.
int CreateKeeping(TextOutput& file, const HostName& host, bool& aside) {
  aside = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int opened = OpenNewFile(host, file.handle);
    if (opened == 0) {
      NoteCreated(host.View());
      return 0;
    }
    if (opened != EEXIST) {
      return opened == ENOENT ? MissingNumber(host) : OpenErrorNumber(opened);
    }
    bool exists = false;
    struct stat status {};
    const int refusal = ReplaceableEntry(host, false, exists, status);
    if (refusal != 0) {
      return refusal;
    }
    if (!exists) {
      continue;  // gone since: the name is free again
    }
    if (S_ISREG(status.st_mode) && WritableEntry(host) != 0 && errno == EACCES) {
      return AccessDenied;  // a file that may not be written is not replaced either
    }
    aside = true;
    file.targetName.length = host.length;
    std::memcpy(file.targetName.path, host.path, host.length + 1);
    file.targetName.anchor = host.anchor;
    file.targetName.anchoredAt = host.anchoredAt;
    if (OpenEarlier(host, status, file.earlier)) {
      file.handle = -1;
      return 0;
    }
    if (!AsideNameOf(host, file.name.View(), file.temporaryName)) {
      return PathNotFound;
    }
    return CreateAside(file.temporaryName, status, file.handle);
  }
  return AccessDenied;  // another program keeps putting a file at the name and taking it away
}

// Writes out the buffer; 0 or the DOS number of the failure.
int Drain(TextOutput& file) {
  // A keeping output that outgrows its buffer is no longer the same as its earlier file.
  if (file.earlier >= 0 && file.filled > 0) {
    const int aside = WriteAside(file);
    if (aside != 0) {
      file.filled = 0;
      return aside;
    }
  }
  std::size_t written = 0;
  while (written < file.filled) {
    const ssize_t count = Host->write(file.handle, file.buffer + written, file.filled - written);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      const int number = count < 0 ? WriteErrorNumber(errno) : DiskWriteError;
      file.filled = 0;
      return number;
    }
    written += static_cast<std::size_t>(count);
    file.bytesWritten += static_cast<std::size_t>(count);
  }
  file.filled = 0;
  return 0;
}

// A file written over where it stood loses what is left of its old contents.
int CutToWritten(int handle, bool overwriting, std::uint64_t bytesWritten) {
  if (!overwriting || Host->ftruncate(handle, static_cast<off_t>(bytesWritten)) == 0) {
    return 0;
  }
  return WriteErrorNumber(errno);
}

void Put(TextOutput& file, std::string_view bytes) {
  while (!bytes.empty()) {
    if (file.filled == FileBufferSize) {
      const int number = Drain(file);
      if (number != 0) {
        FailOn(number, file.name.View());
      }
    }
    const std::size_t count = std::min(bytes.size(), FileBufferSize - file.filled);
    std::memcpy(file.buffer + file.filled, bytes.data(), count);
    file.filled += count;
    bytes.remove_prefix(count);
  }
}

// A regular file that the buffer holds is read whole at once: the bytes of the size seen are
// all there is, and the end of the file needs no read of its own.
void ReadWholeWhenSmall(TextInput& file, const struct stat& status) {
  file.regularAtOpen = status.st_mode == 0 ? -1 : S_ISREG(status.st_mode) ? 1 : 0;
  if (S_ISREG(status.st_mode) && status.st_size >= 0 &&
      static_cast<std::uint64_t>(status.st_size) < FileBufferSize) {
    Start(file);
    if (file.filled == static_cast<std::size_t>(status.st_size)) {
      file.endOfData = true;
      file.heldWhole = true;
    }
  }
}

}  // namespace

int OpenTextInput(TextInput& file, std::string_view dosName) {
  if (!ResolveHostName(ExpandDosName(dosName).View(), Resolved)) {
    ReadFromStart(file);
    file.sharesHandle = false;
    file.name.Assign(dosName);
    return Noted(PathNotFound, dosName);
  }
  return OpenTextInputAt(file, dosName, Resolved);
}

int OpenRunInput(TextInput& file, std::string_view dosName) {
  ReadFromStart(file);
  file.sharesHandle = false;
  file.name.Assign(dosName);
  return Noted(OpenForReading(dosName, file.handle, NoFileOpen::AsNameOnly), dosName);
}

int OpenTextInputAt(TextInput& file, std::string_view dosName, const HostName& host) {
  ReadFromStart(file);
  file.sharesHandle = false;
  file.name.Assign(dosName);
  struct stat status {};
  const int number = OpenHostForReading(host, file.handle, status);
  if (number != 0) {
    return Noted(number, dosName);
  }
  ReadWholeWhenSmall(file, status);
  return 0;
}

bool ReadTextBlock(TextInput& file, std::string_view& block) {
  Start(file);
  if (file.position == file.filled && !Refill(file)) {
    return false;
  }
  const char* start = file.buffer + file.position;
  std::size_t size = file.filled - file.position;
  if (const void* mark = std::memchr(start, CtrlZ, size); mark != nullptr) {
    size = static_cast<std::size_t>(static_cast<const char*>(mark) - start);
    file.endOfData = true;
  }
  file.position = file.filled;
  block = std::string_view(start, size);
  return true;
}

bool AtEndOfText(TextInput& file) {
  Start(file);
  if (file.position == file.filled && !Refill(file)) {
    return true;
  }
  if (file.buffer[file.position] == CtrlZ) {
    file.endOfData = true;
    file.position = file.filled;
    return true;
  }
  return false;
}

namespace {

// The first CR, LF or code 26 in [start, end), or end. Sixteen bytes are compared at a
// time where the processor has SSE2; then eight bytes are tested at a time for a code below
// 27, and only such a byte is looked at on its own.
inline const char* FindLineEnd(const char* start, const char* end) {
  constexpr std::uint64_t Ones = 0x0101010101010101ull;
  constexpr std::uint64_t Highs = 0x8080808080808080ull;
  const char* at = start;
#if defined(__SSE2__)
  const __m128i carriageReturns = _mm_set1_epi8('\r');
  const __m128i lineFeeds = _mm_set1_epi8('\n');
  const __m128i endMarks = _mm_set1_epi8(CtrlZ);
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i found = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturns), _mm_cmpeq_epi8(bytes, lineFeeds)),
        _mm_cmpeq_epi8(bytes, endMarks));
    const int mask = _mm_movemask_epi8(found);
    if (mask != 0) {
      return at + __builtin_ctz(static_cast<unsigned>(mask));
    }
    at += 16;
  }
#endif
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    std::uint64_t low = (word - Ones * (CtrlZ + 1)) & ~word & Highs;
    while (low != 0) {
      const char* candidate = at + (__builtin_ctzll(low) >> 3);
      const char c = *candidate;
      if (c == '\r' || c == '\n' || c == CtrlZ) {
        return candidate;
      }
      low &= low - 1;
    }
    at += 8;
  }
  for (; at < end; ++at) {
    if (*at == '\r' || *at == '\n' || *at == CtrlZ) {
      return at;
    }
  }
  return end;
}

// Steps over the line end at `position`; code 26 ends the file.
void PassLineEnd(TextInput& file) {
  const char stop = file.buffer[file.position];
  if (stop == CtrlZ) {
    file.endOfData = true;
    file.position = file.filled;
    return;
  }
  ++file.position;
  if (stop == '\r') {
    // A line feed right after the carriage return belongs to the line end.
    if (file.position == file.filled) {
      Refill(file);
    }
    if (file.position < file.filled && file.buffer[file.position] == '\n') {
      ++file.position;
    }
  }
}

// The first 255 characters of a longer line that stands in the buffer; the rest of the
// line is read as the next piece.
bool TakePiece(TextInput& file, std::string_view& line) {
  line = std::string_view(file.buffer + file.position, Text::Capacity);
  file.position += Text::Capacity;
  file.lineGoesOn = true;
  return true;
}

}  // namespace

bool ReadAnyTextLineView(TextInput& file, std::string_view& line) {
  constexpr auto Capacity = static_cast<std::size_t>(Text::Capacity);
  file.lineGoesOn = false;
  // Most lines stand whole in the buffer with their line end and a byte after it: they are
  // handed on where they stand.
  if (!file.startOfFile && file.position < file.filled && file.buffer[file.position] != CtrlZ) {
    const char* start = file.buffer + file.position;
    const char* end = file.buffer + file.filled;
    const char* stop = FindLineEnd(start, end);
    if (stop + 1 < end) {
      const auto length = static_cast<std::size_t>(stop - start);
      if (length > Capacity && file.longLinesInPieces) {
        return TakePiece(file, line);
      }
      line = std::string_view(start, std::min(length, static_cast<std::size_t>(Text::Capacity)));
      if (*stop == CtrlZ) {
        file.endOfData = true;
        file.position = file.filled;
      } else {
        // A line feed right after the carriage return belongs to the line end.
        file.position += length + (*stop == '\r' && stop[1] == '\n' ? 2 : 1);
      }
      return true;
    }
  }
  if (AtEndOfText(file)) {
    return false;
  }
  const char* start = file.buffer + file.position;
  const char* end = file.buffer + file.filled;
  const char* stop = FindLineEnd(start, end);
  const auto length = static_cast<std::size_t>(stop - start);
  if (length > Capacity && file.longLinesInPieces) {
    return TakePiece(file, line);
  }
  // A line end at the very end of the buffer may need the next block (a CR's line feed):
  // such a line is copied first, as the buffer is filled again.
  if (stop + 1 < end || (stop + 1 == end && *stop != '\r')) {
    line = std::string_view(start, std::min(length, static_cast<std::size_t>(Text::Capacity)));
    file.position += length;
    PassLineEnd(file);
    return true;
  }
  file.spill.Assign(std::string_view(start, length));
  file.position += length;
  for (;;) {
    if (file.position == file.filled && !Refill(file)) {
      break;  // the end of the file ends the last line
    }
    if (file.position < file.filled) {
      start = file.buffer + file.position;
      end = file.buffer + file.filled;
      stop = FindLineEnd(start, end);
      auto take = static_cast<std::size_t>(stop - start);
      if (file.longLinesInPieces && file.spill.Size() + take > Capacity) {
        // The rest of the line follows as the next piece.
        take = Capacity - file.spill.Size();
        file.spill.Append(std::string_view(start, take));
        file.position += take;
        file.lineGoesOn = true;
        break;
      }
      file.spill.Append(std::string_view(start, take));
      file.position += take;
      if (stop < end) {
        PassLineEnd(file);
        break;
      }
    }
  }
  line = file.spill.View();
  return true;
}

bool ReadTextLine(TextInput& file, Text& line) {
  std::string_view view;
  if (!ReadTextLineView(file, view)) {
    line.Clear();
    return false;
  }
  line.Assign(view);
  return true;
}

bool LooksLikeUtf16(TextInput& file) {
  Start(file);
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.buffer);
  if (file.filled >= 2 &&
      ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    return true;
  }
  // Without the mark: every character of the first line is a letter and a zero byte, the
  // zero always on the same side. 8-bit text has no zero bytes in its lines.
  const std::size_t pairs = std::min<std::size_t>(file.filled, 256) / 2;
  int zeroSide = -1;
  std::size_t counted = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned char first = bytes[2 * i];
    const unsigned char second = bytes[2 * i + 1];
    const int side = first == 0 && second != 0 ? 0 : (second == 0 && first != 0 ? 1 : -1);
    if (side < 0 || (zeroSide >= 0 && side != zeroSide)) {
      return false;
    }
    zeroSide = side;
    ++counted;
    if ((side == 1 ? first : second) == '\n') {
      break;
    }
  }
  return counted >= 2;
}

int RewindTextInput(TextInput& file) {
  // A file the buffer holds whole is read again from the buffer, past its byte-order mark.
  if (file.heldWhole) {
    file.position = file.filled >= 3 && std::memcmp(file.buffer, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    file.lineGoesOn = false;
    file.endOfData = true;
    return 0;
  }
  if (Host->lseek(file.handle, 0, SEEK_SET) != 0) {
    return Noted(DiskReadError, file.name.View());
  }
  ReadFromStart(file);
  return 0;
}

void ShareTextInput(TextInput& reader, const TextInput& source) {
  reader.handle = source.handle;
  reader.name = source.name;
  reader.sharesHandle = true;
  reader.longLinesInPieces = source.longLinesInPieces;
  ReadFromStart(reader);
}

std::uint64_t TextOffset(const TextInput& file) {
  return file.startOfFile ? 0 : file.bufferOffset + file.position;
}

void SeekTextInput(TextInput& reader, std::uint64_t offset) {
  reader.lineGoesOn = false;
  reader.endOfData = false;
  if (!reader.startOfFile && offset >= reader.bufferOffset &&
      offset < reader.bufferOffset + reader.filled) {
    reader.position = static_cast<std::size_t>(offset - reader.bufferOffset);
    return;
  }
  reader.startOfFile = offset == 0;
  reader.bufferOffset = offset;
  reader.position = 0;
  reader.filled = 0;
}

bool IsRegularFile(const TextInput& file) {
  if (file.regularAtOpen >= 0) {
    return file.regularAtOpen == 1;
  }
  struct stat status {};
  return Host->fstat(file.handle, &status) == 0 && S_ISREG(status.st_mode);
}

InputStamp StampOf(const TextInput& file) {
  struct stat status {};
  if (Host->fstat(file.handle, &status) != 0) {
    return {};
  }
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

bool InputUnchanged(const TextInput& file, const InputStamp& stamp) {
  const InputStamp now = StampOf(file);
  struct stat named {};
  return now.device == stamp.device && now.inode == stamp.inode && now.size == stamp.size &&
         now.modified.tv_sec == stamp.modified.tv_sec &&
         now.modified.tv_nsec == stamp.modified.tv_nsec &&
         ResolveHostName(ExpandDosName(file.name.View()).View(), Resolved) &&
         Host->stat(Resolved.CString(), &named) == 0 && named.st_dev == stamp.device &&
         named.st_ino == stamp.inode;
}

int CloseTextInput(TextInput& file) {
  if (file.handle < 0) {
    return 0;
  }
  if (file.sharesHandle) {
    file.handle = -1;
    file.sharesHandle = false;
    return 0;
  }
  const int result = Host->close(file.handle);
  file.handle = -1;
  return Noted(result == 0 || errno == EINTR ? 0 : DiskReadError, file.name.View());
}

namespace {

// A text output about to be created under the name.
void StartTextOutput(TextOutput& file, std::string_view dosName) {
  file.filled = 0;
  file.replacing = false;
  file.bytesWritten = 0;
  file.name.Assign(dosName);
}

int Registered(TextOutput& file, int number) {
  if (number == 0) {
    Register(&file);
  }
  return Noted(number, file.name.View());
}

}  // namespace

int CreateTextOutput(TextOutput& file, std::string_view dosName) {
  StartTextOutput(file, dosName);
  return Registered(file, CreateForWriting(dosName, file.handle, file.overwriting));
}

int CreateTextOutputAt(TextOutput& file, std::string_view dosName, const HostName& host) {
  StartTextOutput(file, dosName);
  return Registered(file, CreateAtHostName(host, file.handle, file.overwriting));
}

namespace {

// Temporary outputs that earlier runs left beside their targets, ".NAME.<process>-<n>.tmp":
// a run that was killed (SIGKILL) or crashed had no time to remove its own. A run removes
// those of its target whose process no longer exists, before it makes its own; one of a
// process that exists stays, whoever's it is. A folder is listed once for a reading of the
// drive table and a holding of the locks (no other run writes there meanwhile): the stale
// ones of other names it found wait here for their own target.
constexpr int MaxStaleTemporaries = 32;

struct StaleTemporaries {
  Text folder;  // the host folder listed, empty before
  std::uint32_t driveReading = 0;
  std::uint32_t unlockings = 0;
  // Every stale temporary of the folder is in `names`: no further listing is needed.
  bool whole = false;
  int count = 0;
  Text names[MaxStaleTemporaries];
};

StaleTemporaries Stale;

// The target's name in a temporary output's name ".NAME.<process>-<n>.tmp", and the
// process; false for any other name.
bool ReadTemporaryName(std::string_view entry, std::string_view& target, pid_t& process) {
  constexpr std::string_view Tail = ".tmp";
  if (entry.size() < 1 + Tail.size() || entry.front() != '.' || !entry.ends_with(Tail)) {
    return false;
  }
  const std::string_view rest = entry.substr(1, entry.size() - 1 - Tail.size());
  const std::size_t dash = rest.rfind('-');
  const std::size_t dot = dash == std::string_view::npos ? dash : rest.rfind('.', dash);
  if (dot == std::string_view::npos || dot == 0) {
    return false;
  }
  const auto allDigits = [](std::string_view digits, std::size_t most) {
    return !digits.empty() && digits.size() <= most &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view number = rest.substr(dot + 1, dash - dot - 1);
  if (!allDigits(number, 9) || !allDigits(rest.substr(dash + 1), 9)) {
    return false;
  }
  process = 0;
  for (const char digit : number) {
    process = process * 10 + (digit - '0');
  }
  target = rest.substr(0, dot);
  return process > 0;
}

// The process of a temporary output no longer exists. A file with this process's own number
// that is none of its open outputs is an earlier process's that had the number.
bool ProcessEnded(pid_t process, std::string_view folderPath, std::string_view entry) {
  if (process != Host->getpid()) {
    return Host->kill(process, 0) != 0 && errno == ESRCH;
  }
  for (const TextOutput* output : OpenOutputs) {
    if (output != nullptr && output->replacing) {
      const std::string_view own = output->temporaryName.View();
      if (own.size() == folderPath.size() + entry.size() && own.starts_with(folderPath) &&
          own.ends_with(entry)) {
        return false;
      }
    }
  }
  return true;
}

void NoteStaleTemporary(void* context, std::string_view entry) {
  const std::string_view folderPath = *static_cast<const std::string_view*>(context);
  std::string_view target;
  pid_t process = 0;
  if (!ReadTemporaryName(entry, target, process) || !ProcessEnded(process, folderPath, entry)) {
    return;
  }
  if (Stale.count == MaxStaleTemporaries || entry.size() > Text::Capacity) {
    Stale.whole = false;
    return;
  }
  Stale.names[Stale.count++].Assign(entry);
}

// Lists the folder again unless this reading and holding listed it whole; `folderPath` is
// its path with the closing slash.
void ListStaleTemporaries(std::string_view folder, std::string_view folderPath) {
  const std::uint32_t reading = DriveTableReadings();
  const std::uint32_t unlockings = FolderUnlockings();
  if (Stale.whole && Stale.folder.View() == folder && Stale.driveReading == reading &&
      Stale.unlockings == unlockings) {
    return;
  }
  Stale.folder.Assign(folder);
  Stale.driveReading = reading;
  Stale.unlockings = unlockings;
  Stale.count = 0;
  Stale.whole = folder.size() < Text::Capacity && CopyHostName(Resolved, folder);
  if (Stale.whole && Host->listFolder(Resolved.CString(), NoteStaleTemporary, &folderPath) != 0) {
    Stale.whole = false;
  }
}

// Removes the stale temporary outputs of the target, each only as the regular file it is.
void RemoveStaleTemporaries(const HostName& target) {
  const std::string_view path = target.View();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return;
  }
  const std::string_view folderPath = path.substr(0, slash + 1);
  // As TemporaryNameFor cuts it.
  const std::string_view name = path.substr(slash + 1).substr(0, 200);
  ListStaleTemporaries(path.substr(0, slash == 0 ? 1 : slash), folderPath);
  for (int i = 0; i < Stale.count;) {
    std::string_view entryTarget;
    pid_t process = 0;
    const std::string_view entry = Stale.names[i].View();
    if (!ReadTemporaryName(entry, entryTarget, process) || entryTarget != name) {
      ++i;
      continue;
    }
    struct stat status {};
    if (CopyHostName(Resolved, folderPath) && Resolved.length + entry.size() < HostName::Capacity) {
      std::memcpy(Resolved.path + Resolved.length, entry.data(), entry.size());
      Resolved.length += entry.size();
      Resolved.path[Resolved.length] = '\0';
      if (Host->lstat(Resolved.CString(), &status) == 0 && S_ISREG(status.st_mode)) {
        Host->unlink(Resolved.CString());
      }
    }
    Stale.names[i] = Stale.names[--Stale.count];
  }
}

}  // namespace

bool LeftByEndedRun(std::string_view entry, std::string_view& target) {
  pid_t process = 0;
  return ReadTemporaryName(entry, target, process) && process != Host->getpid() &&
         Host->kill(process, 0) != 0 && errno == ESRCH;
}

namespace {

int StartReplacing(TextOutput& file, std::string_view dosName) {
  file.filled = 0;
  file.replacing = false;
  if (!ResolveHostName(ExpandDosName(dosName).View(), file.targetName)) {
    return PathNotFound;
  }
  bool exists = false;
  struct stat status {};
  const int refusal = ReplaceableEntry(file.targetName, true, exists, status);
  if (refusal != 0) {
    return refusal;
  }
  // A file that may not be written is not replaced either.
  if (exists && S_ISREG(status.st_mode) &&
      Host->faccessat(AT_FDCWD, file.targetName.CString(), W_OK, AT_EACCESS) != 0 &&
      errno == EACCES) {
    return AccessDenied;
  }
  RemoveStaleTemporaries(file.targetName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!TemporaryNameFor(file.targetName, attempt, file.temporaryName)) {
      return PathNotFound;
    }
    const int opened = OpenNewFile(file.temporaryName, file.handle);
    if (opened == EEXIST) {
      continue;
    }
    if (opened != 0) {
      return opened == ENOENT ? MissingNumber(file.targetName) : OpenErrorNumber(opened);
    }
    // A replaced file keeps its permissions, as it did when it was written over.
    if (exists && S_ISREG(status.st_mode)) {
      Host->fchmod(file.handle, status.st_mode & 07777);
    }
    file.replacing = true;
    Register(&file);
    return 0;
  }
  return AccessDenied;
}

}  // namespace

int CreateReplacingOutput(TextOutput& file, std::string_view dosName) {
  file.name.Assign(dosName);
  return Noted(StartReplacing(file, dosName), dosName);
}

int FlushTextOutput(TextOutput& file) {
  return Noted(Drain(file), file.name.View());
}

int CommitTextOutput(TextOutput& file) {
  if (!file.replacing) {
    return CloseTextOutput(file);
  }
  const int drained = Drain(file);
  const int closed = CloseHandle(file.handle);
  int number = drained != 0 ? drained : closed;
  struct stat status {};
  if (number == 0 && Host->lstat(file.targetName.CString(), &status) == 0) {
    const bool replaceable = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    number = replaceable ? KeepBackup(file.targetName) : AccessDenied;
  }
  if (number == 0 && Host->rename(file.temporaryName.CString(), file.targetName.CString()) != 0) {
    number = OpenErrorNumber(errno);
  }
  if (number != 0) {
    Host->unlink(file.temporaryName.CString());
  } else {
    NoteCreated(file.targetName.View());
  }
  // Registered up to here, so a signal during the commit still removes the temporary file.
  Unregister(&file);
  file.replacing = false;
  return Noted(number, file.name.View());
}

void WriteTextLine(TextOutput& file, std::string_view line) {
  if (line.size() > LongestLine) {
    Put(file, line);
    Put(file, "\r\n");
    return;
  }
  EndTextLine(file, PutLinePiece(StartTextLine(file, line.size()), line));
}

void WriteTextLine(TextOutput& file, std::initializer_list<std::string_view> pieces) {
  char* end = StartTextLine(file);
  std::size_t room = LongestLine;
  for (std::string_view piece : pieces) {
    const std::size_t count = std::min(room, piece.size());
    end = PutLinePiece(end, std::string_view(piece.data(), count));
    room -= count;
  }
  EndTextLine(file, end);
}

void WriteTextBytes(TextOutput& file, std::string_view bytes) {
  Put(file, bytes);
}

void WriteOutTextOutput(TextOutput& file) {
  const int number = Drain(file);
  if (number != 0) {
    FailOn(number, file.name.View());
  }
}

int CloseTextOutput(TextOutput& file) {
  if (file.handle < 0 && file.earlier >= 0 && file.filled == 0) {
    Unregister(&file);
    CloseHandle(file.earlier);  // a keeping output left with nothing to write
  }
  if (file.handle < 0 && file.earlier < 0) {
    return 0;
  }
  Unregister(&file);
  if (file.replacing) {
    // Not committed: the run did not end in order, and the target stays as it was.
    file.filled = 0;
    CloseHandle(file.handle);
    Host->unlink(file.temporaryName.CString());
    file.replacing = false;
    return 0;
  }
  const int drained = Drain(file);
  const int cut = CutToWritten(file.handle, file.overwriting, file.bytesWritten);
  const int closed = CloseHandle(file.handle);
  file.overwriting = false;
  return Noted(drained != 0 ? drained : (cut != 0 ? cut : closed), file.name.View());
}

bool TextOutputOpen(const TextOutput& file) {
  return file.handle >= 0 || file.earlier >= 0;
}

void SettleOpenOutputs() {
  for (TextOutput* file : OpenOutputs) {
    if (file == nullptr) {
      continue;
    }
    if (file->replacing) {
      CloseTextOutput(*file);
    } else {
      Drain(*file);
      CutToWritten(file->handle, file->overwriting, file->bytesWritten);
    }
  }
  if (RemoveUnfinishedFiles != nullptr) {
    RemoveUnfinishedFiles();
  }
}

void RemoveUnfinishedOutputs() {
  for (TextOutput* file : OpenOutputs) {
    if (file != nullptr && file->replacing) {
      Host->unlink(file->temporaryName.CString());
    } else if (file != nullptr) {
      CutToWritten(file->handle, file->overwriting, file->bytesWritten);
    }
  }
  if (!ScratchFile.Empty()) {
    Host->unlink(ScratchFile.CString());
  }
  if (RemoveUnfinishedFiles != nullptr) {
    RemoveUnfinishedFiles();
  }
}

void SetScratchFile(std::string_view dosName) {
  if (dosName.empty() || !ResolveHostName(ExpandDosName(dosName).View(), ScratchFile)) {
    ScratchFile.length = 0;
    ScratchFile.path[0] = '\0';
  }
}

int OpenByteInput(ByteFile& file, std::string_view dosName) {
  file.name.Assign(dosName);
  return Noted(OpenForReading(dosName, file.handle), dosName);
}

int CreateByteOutput(ByteFile& file, std::string_view dosName) {
  file.name.Assign(dosName);
  file.bytesWritten = 0;
  return Noted(CreateForWriting(dosName, file.handle, file.overwriting), dosName);
}

std::size_t ReadBytes(ByteFile& file, char* bytes, std::size_t capacity) {
  ssize_t count = 0;
  do {
    count = Host->read(file.handle, bytes, capacity);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    FailOn(ReadErrorNumber(errno), file.name.View());
  }
  return static_cast<std::size_t>(count);
}

std::size_t WriteBytes(ByteFile& file, const char* bytes, std::size_t count) {
  std::size_t written = 0;
  while (written < count) {
    const ssize_t result = Host->write(file.handle, bytes + written, count - written);
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result < 0 && errno != ENOSPC && errno != EFBIG && errno != EDQUOT) {
      FailOn(WriteErrorNumber(errno), file.name.View());
    }
    if (result <= 0) {
      break;  // the disk is full: the block is written short
    }
    written += static_cast<std::size_t>(result);
  }
  file.bytesWritten += written;
  return written;
}

int CloseByteFile(ByteFile& file) {
  const int cut =
      file.handle < 0 ? 0 : CutToWritten(file.handle, file.overwriting, file.bytesWritten);
  const int closed = CloseHandle(file.handle);
  file.overwriting = false;
  return Noted(cut != 0 ? cut : closed, file.name.View());
}

FileIdentity IdentityOf(const TextOutput& file) {
  struct stat status {};
  if (file.handle < 0 || Host->fstat(file.handle, &status) != 0) {
    return {};
  }
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

int OpenOwnTextInputAt(TextInput& file, std::string_view dosName, const HostName& host,
                       const FileIdentity& identity) {
  ReadFromStart(file);
  file.sharesHandle = false;
  file.name.Assign(dosName);
  do {
    file.handle = OpenEntry(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (file.handle < 0 && errno == EINTR);
  if (file.handle < 0) {
    if (errno == ENOENT) {
      return Noted(MissingNumber(host), dosName);
    }
    // A link at the name fails as a loop: it is another file than the one written.
    return Noted(errno == ELOOP ? AccessDenied : OpenErrorNumber(errno), dosName);
  }
  struct stat status {};
  if (Host->fstat(file.handle, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_dev) != identity.device ||
      static_cast<std::uint64_t>(status.st_ino) != identity.inode) {
    Host->close(file.handle);
    file.handle = -1;
    return Noted(AccessDenied, dosName);
  }
  ReadWholeWhenSmall(file, status);
  return 0;
}

int OpenOwnTextInput(TextInput& file, std::string_view dosName, const FileIdentity& identity) {
  if (!ResolveHostName(ExpandDosName(dosName).View(), Resolved)) {
    ReadFromStart(file);
    file.name.Assign(dosName);
    return Noted(PathNotFound, dosName);
  }
  return OpenOwnTextInputAt(file, dosName, Resolved, identity);
}

std::size_t AsideFileName(std::string_view name, char* to, std::size_t capacity) {
  char digits[24];
  std::size_t count = 0;
  for (auto process = static_cast<unsigned long>(Host->getpid()); count == 0 || process != 0;
       process /= 10) {
    digits[count++] = static_cast<char>('0' + process % 10);
  }
  constexpr std::string_view Tail = "-0.tmp";
  const std::size_t length = 1 + name.size() + 1 + count + Tail.size();
  if (length >= capacity) {
    return 0;
  }
  char* at = to;
  *at++ = '.';
  at = static_cast<char*>(std::memcpy(at, name.data(), name.size())) + name.size();
  *at++ = '.';
  while (count > 0) {
    *at++ = digits[--count];
  }
  std::memcpy(at, Tail.data(), Tail.size());
  to[length] = '\0';
  return length;
}

int CreateTextOutputKeepingAt(TextOutput& file, std::string_view dosName, const HostName& host,
                              bool& aside) {
  StartTextOutput(file, dosName);
  file.overwriting = false;
  return Registered(file, CreateKeeping(file, host, aside));
}

int CloseKeepingOutput(TextOutput& file, bool& kept, FileIdentity* identity) {
  kept = file.earlier >= 0 && HoldsWhatEarlierHolds(file);
  if (kept) {
    struct stat status {};
    Host->fstat(file.earlier, &status);
    if (identity != nullptr) {
      *identity = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)};
    }
    Unregister(&file);
    file.filled = 0;
    CloseHandle(file.earlier);
    return 0;
  }
  if (file.earlier >= 0) {
    const int aside = WriteAside(file);
    if (aside != 0) {
      file.filled = 0;
      Unregister(&file);
      return Noted(aside, file.name.View());
    }
  }
  if (identity != nullptr) {
    *identity = IdentityOf(file);
  }
  return CloseTextOutput(file);
}

bool AsideNameOf(const HostName& target, std::string_view dosName, HostName& asideName) {
  const std::size_t slash = target.View().rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t backslash = dosName.rfind('\\');
  const std::string_view name =
      backslash == std::string_view::npos ? dosName : dosName.substr(backslash + 1);
  std::memcpy(asideName.path, target.path, nameStart);
  const std::size_t length =
      AsideFileName(name, asideName.path + nameStart, HostName::Capacity - nameStart);
  asideName.length = nameStart + length;
  asideName.anchor = target.anchor;
  asideName.anchoredAt = target.anchoredAt;
  return length != 0;
}

int RenameAsideAt(std::string_view dosName, const HostName& asideName, const HostName& target) {
  if (Host->renameat(asideName.anchor, asideName.AnchoredName(), target.anchor,
                     target.AnchoredName()) != 0) {
    return Noted(OpenErrorNumber(errno), dosName);
  }
  NoteCreated(target.View());
  return 0;
}

void RemoveInFolderNow(const HostName& folder, int folderHandle, std::string_view name,
                       bool aside) {
  char path[HostName::Capacity];
  std::size_t start = 0;
  if (folderHandle < 0) {
    if (folder.length + 1 >= sizeof path) {
      return;
    }
    std::memcpy(path, folder.path, folder.length);
    start = folder.length;
    if (start != 1 || path[0] != '/') {
      path[start++] = '/';
    }
  }
  if (aside) {
    if (AsideFileName(name, path + start, sizeof path - start) == 0) {
      return;
    }
  } else {
    if (start + name.size() >= sizeof path) {
      return;
    }
    std::memcpy(path + start, name.data(), name.size());
    path[start + name.size()] = '\0';
  }
  if (folderHandle >= 0) {
    Host->unlinkat(folderHandle, path, 0);
  } else {
    Host->unlink(path);
  }
}

void SetUnfinishedFilesRemover(UnfinishedFilesRemover remover) {
  RemoveUnfinishedFiles = remover;
}

void ProtectFromWriting(std::string_view dosName) {
  struct stat status {};
  if (ProtectedCount == MaxProtectedFiles ||
      !ResolveHostName(ExpandDosName(dosName).View(), Resolved) ||
      Host->stat(Resolved.CString(), &status) != 0) {
    return;
  }
  ProtectedFiles[ProtectedCount++] = {status.st_dev, status.st_ino};
}

void ClearProtectedFiles() {
  ProtectedCount = 0;
}

bool SameFile(std::string_view firstDosName, std::string_view secondDosName) {
  const Text first = ExpandDosName(firstDosName);
  const Text second = ExpandDosName(secondDosName);
  if (first.View() == second.View()) {
    return true;
  }
  struct stat firstStatus {};
  struct stat secondStatus {};
  if (!ResolveHostName(first.View(), Resolved) ||
      Host->stat(Resolved.CString(), &firstStatus) != 0 ||
      !ResolveHostName(second.View(), Resolved) ||
      Host->stat(Resolved.CString(), &secondStatus) != 0) {
    return false;
  }
  return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

EntryKind QueryEntryAt(const HostName& host) {
  struct stat status {};
  if (StatEntry(host, &status) != 0) {
    return EntryKind::Missing;
  }
  return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

EntryKind QueryEntry(std::string_view dosName) {
  struct stat status {};
  const int result = OnExistingFile(dosName, [&status](const HostName& host) {
    return StatEntry(host, &status) == 0 ? 0 : errno;
  });
  if (result != 0) {
    return EntryKind::Missing;
  }
  return S_ISDIR(status.st_mode) ? EntryKind::Directory : EntryKind::File;
}

namespace {

int UnlinkNoted(const HostName& host) {
  if (UnlinkEntry(host) != 0) {
    return errno;
  }
  NoteDeleted(host.View());
  return 0;
}

}  // namespace

bool ListFolderAt(int folderHandle, KindFolderVisitor visit, void* context) {
  return Host->listFolderAt(folderHandle, visit, context) == 0;
}

int DeleteFile(std::string_view dosName) {
  const int result = OnExistingFile(dosName, UnlinkNoted);
  return Noted(result < 0 ? AccessDenied : result, dosName);
}

int DeleteFileAt(std::string_view dosName, const HostName& host) {
  const int result = OnHostFile(host, UnlinkNoted);
  return Noted(result < 0 ? AccessDenied : result, dosName);
}

}  // namespace kin
