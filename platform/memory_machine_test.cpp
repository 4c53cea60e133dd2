/*
 * Checks that the in-memory machine answers file calls as the real disk does, by turning each
 * answer into a short text and comparing it with one expected string. The table cases build the
 * same small tree on both machines, make one call through Call or CallRelative, and compare;
 * HandleSequence does the same for a run of calls on shared handles. The remaining tests use the
 * memory machine alone, since they need a set keyboard, a small capacity or injected faults. That
 * machine is one global state, so each test or case resets it first, and errno has to be read
 * before a further call can change it.
 */
#include "platform/memory_machine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/test_drive.h"

namespace kin {
namespace {

// What a call gave: "ok" and what it found, or the name of its errno.
std::string Failure() {
  // strerrordesc_np gives the untranslated description, so the expected strings hold whatever the
  // locale is. It reads errno as it stands now, so it must run directly after the call that
  // failed.
  return std::string("errno ") + strerrordesc_np(errno);
}

// No expected string holds "other", so a kind that is neither file nor folder makes the case fail.
std::string TypeOf(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? "folder" : (S_ISREG(status.st_mode) ? "file" : "other");
}

// Links and size are added for regular files only: for a folder both numbers depend on the file
// system, and no single expected string would fit the disk and the memory machine.
std::string Status(const struct stat& status) {
  std::string text = TypeOf(status);
  if (S_ISREG(status.st_mode)) {
    text += " links " + std::to_string(status.st_nlink) + " size " + std::to_string(status.st_size);
  }
  return text;
}

// Callback for listFolder; the context is the caller's vector. The name is copied into a string,
// so the list does not depend on the view outliving the callback.
void AddName(void* context, std::string_view name) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(name);
}

// Selects the call a case makes. `first` is the name acted on; `second` is the new name for Link
// and Rename, the folder to start from for the *At steps, and unused by the others.
enum class Step {
  OpenRead,
  OpenWrite,
  CreateNew,
  OpenFolder,
  Stat,
  MayWrite,
  Unlink,
  Link,
  Rename,
  List,
  RealPath,
  // The same calls on a name relative to an open handle of `second` (a folder, or a file to
  // be refused): the root when it is empty.
  CreateNewAt,
  StatAt,
  UnlinkAt,
  ListAt
};

// Callback for listFolderAt. The kind is glued to the name, as in "sub:folder", so one sort and
// one string comparison cover both.
void AddKindOfName(void* context, std::string_view name, ListedKind kind) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(
      std::string(name) + (kind == ListedKind::File     ? ":file"
                           : kind == ListedKind::Folder ? ":folder"
                                                        : ":other"));
}

// An *at call relative to a handle opened on `second` (the root when empty), closed after.
template <typename Relative>
std::string CallAt(const Machine& machine, const std::string& root, const std::string& second,
                   Relative relative) {
  // An empty `second` must give the root itself, without a slash added at the end.
  const std::string from = second.empty() ? root : root + "/" + second;
  // O_DIRECTORY is left out on purpose of the cases: a regular file such as a.txt opens here, and
  // it is the relative call that must then answer "Not a directory".
  const int folder = machine.open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (folder < 0) {
    return Failure();
  }
  // The text is complete before the close, because `relative` may read errno and a close could
  // overwrite it.
  std::string result = relative(folder);
  machine.close(folder);
  return result;
}

// The calls relative to an open handle, described as Call describes the others.
std::string CallRelative(const Machine& machine, const std::string& root, Step step,
                         const std::string& first, const std::string& second) {
  // The lambdas below fill this by reference; that holds because CallAt runs them before it
  // returns.
  struct stat status {};
  switch (step) {
    case Step::CreateNewAt:
      return CallAt(machine, root, second, [&](int folder) -> std::string {
        const int created =
            machine.openat(folder, first.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (created < 0) {
          return Failure();
        }
        machine.close(created);
        // Looking the new name up from the same folder handle shows that the file landed there.
        // Nothing was written, so a success reads "ok file links 1 size 0".
        return machine.fstatat(folder, first.c_str(), &status, 0) == 0 ? "ok " + Status(status)
                                                                       : Failure();
      });
    case Step::StatAt:
      return CallAt(machine, root, second, [&](int folder) -> std::string {
        // The tree has no symbolic links, so the flag changes no answer here; it only has to be
        // accepted by both machines.
        return machine.fstatat(folder, first.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
                   ? "ok " + Status(status)
                   : Failure();
      });
    case Step::UnlinkAt:
      return CallAt(machine, root, second, [&](int folder) -> std::string {
        // With flags 0 this removes files only; a folder would need AT_REMOVEDIR, so "sub" is
        // refused with "Is a directory".
        if (machine.unlinkat(folder, first.c_str(), 0) != 0) {
          return Failure();
        }
        return machine.fstatat(folder, first.c_str(), &status, 0) == 0 ? "still there" : "ok gone";
      });
    case Step::ListAt:
      return CallAt(machine, root, second, [&](int folder) -> std::string {
        std::vector<std::string> names;
        // `first` plays no part in this step; the folder listed is the one opened on `second`.
        if (machine.listFolderAt(folder, AddKindOfName, &names) != 0) {
          return Failure();
        }
        // A disk gives its names in no fixed order, so they are sorted before being compared.
        std::sort(names.begin(), names.end());
        std::string text = "ok";
        for (const std::string& name : names) {
          text += " " + name;
        }
        return text;
      });
    default:
      // Call hands over just the four relative steps. A step sent here by mistake gives a text
      // that matches no expected string.
      return "not a relative call";
  }
}

// One call of the machine on paths below `root`, described so that two machines compare.
std::string Call(const Machine& machine, const std::string& root, Step step,
                 const std::string& first, const std::string& second) {
  // An empty `first` leaves a path ending in a slash, such as "/t/", which names the root folder
  // itself; the List case with no name relies on it.
  const std::string path = root + "/" + first;
  const std::string other = root + "/" + second;
  struct stat status {};
  // The four opening steps leave their handle here and break to the shared ending below the
  // switch; the other steps return from inside it.
  int handle = -1;
  switch (step) {
    case Step::OpenRead:
      handle = machine.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      break;
    case Step::OpenWrite:
      handle = machine.open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      break;
    case Step::CreateNew:
      handle =
          machine.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      break;
    case Step::OpenFolder:
      handle = machine.open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      break;
    case Step::Stat:
      return machine.stat(path.c_str(), &status) == 0 ? "ok " + Status(status) : Failure();
    case Step::MayWrite:
      // AT_EACCESS asks for the effective user, the one an open would be judged by and the one the
      // test checks with geteuid.
      return machine.faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? "ok" : Failure();
    case Step::Unlink:
      return machine.unlink(path.c_str()) == 0 ? "ok" : Failure();
    case Step::Link:
      if (machine.linkat(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), 0) != 0) {
        return Failure();
      }
      // The status is taken through the new name, so the count proves both names share one file:
      // ro.txt linked as ro2.txt gives "links 2 size 1".
      return machine.stat(other.c_str(), &status) == 0 ? "ok " + Status(status) : Failure();
    case Step::Rename:
      if (machine.rename(path.c_str(), other.c_str()) != 0) {
        return Failure();
      }
      // Renaming a.txt to b.txt, already two names of one file, succeeds and removes neither, so
      // the count stays at 2.
      return machine.stat(other.c_str(), &status) == 0 ? "ok " + Status(status) : Failure();
    case Step::List: {
      std::vector<std::string> names;
      if (machine.listFolder(path.c_str(), AddName, &names) != 0) {
        return Failure();
      }
      std::sort(names.begin(), names.end());
      std::string text = "ok";
      for (const std::string& name : names) {
        text += " " + name;
      }
      return text;
    }
    case Step::CreateNewAt:
    case Step::StatAt:
    case Step::UnlinkAt:
    case Step::ListAt:
      return CallRelative(machine, root, step, first, second);
    case Step::RealPath: {
      // realpath may write up to PATH_MAX bytes into a buffer given by the caller.
      char resolved[PATH_MAX];
      if (machine.realpath(path.c_str(), resolved) == nullptr) {
        return Failure();
      }
      // Cuts the root off so both machines give the same text: with root "/t", "/t/sub/../a.txt"
      // resolves to "/t/a.txt" and leaves "/a.txt". The root must itself be a resolved path, or
      // the cut falls in the wrong place.
      return "ok " + std::string(resolved).substr(root.size());
    }
  }
  // No other call has run since the open, so errno is still its own.
  if (handle < 0) {
    return Failure();
  }
  std::string opened = machine.fstat(handle, &status) == 0 ? "ok " + TypeOf(status) : "?";
  machine.close(handle);
  return opened;
}

// Every case starts from this tree: a.txt (5 bytes), b.txt a second name of it, ro.txt
// read-only, the folders sub (holding c.txt), empty and locked (read-only, holding d.txt).
void BuildOnDisk(const TestDrive& drive) {
  // The modes are set after the files are in place: once locked is 0555, an ordinary user can no
  // longer create d.txt in it. The lengths written here are the sizes the cases expect, 5 for
  // a.txt and 1 for the others.
  drive.Write("t/a.txt", "hello");
  drive.Write("t/ro.txt", "r");
  drive.Write("t/sub/c.txt", "c");
  drive.Write("t/locked/d.txt", "d");
  std::filesystem::create_directory(drive.Path("t/empty"));
  std::filesystem::create_hard_link(drive.Path("t/a.txt"), drive.Path("t/b.txt"));
  ::chmod(drive.Path("t/ro.txt").c_str(), 0444);
  ::chmod(drive.Path("t/locked").c_str(), 0555);
}

// Must build the same tree as BuildOnDisk; a change to one without the other makes the cases
// compare different trees. The hard link goes through the machine's own linkat, as the setup
// functions offer none.
void BuildInMemory() {
  ResetMemoryMachine();
  MemoryWriteFile("/t/a.txt", "hello");
  MemoryWriteFile("/t/ro.txt", "r");
  MemoryWriteFile("/t/sub/c.txt", "c");
  MemoryWriteFile("/t/locked/d.txt", "d");
  MemoryMakeFolder("/t/empty");
  MemoryMachine.linkat(AT_FDCWD, "/t/a.txt", AT_FDCWD, "/t/b.txt", 0);
  MemorySetPermissions("/t/ro.txt", 0444);
  MemorySetPermissions("/t/locked", 0555);
}

TEST(MemoryMachine, AnswersEachCallAsTheDiskDoes) {
  struct Case {
    Step step;
    std::string first, second;
    std::string expected;
    bool refusedToUsersOnly = false;  // root may do it on the disk
  };
  // One expected text serves both machines, so the errnos are those of Linux; unlinking a folder,
  // for example, gives "Is a directory" there. The name of 256 letters is one over the limit of
  // 255 bytes for a single name.
  const Case cases[] = {
      {Step::OpenRead, "a.txt", "", "ok file"},
      {Step::OpenRead, "sub", "", "ok folder"},
      {Step::OpenRead, "none.txt", "", "errno No such file or directory"},
      {Step::OpenRead, "nowhere/x.txt", "", "errno No such file or directory"},
      {Step::OpenRead, "a.txt/x", "", "errno Not a directory"},
      {Step::OpenRead, std::string(256, 'n'), "", "errno File name too long"},
      {Step::OpenWrite, "a.txt", "", "ok file"},
      {Step::OpenWrite, "sub", "", "errno Is a directory"},
      {Step::OpenWrite, "none.txt", "", "errno No such file or directory"},
      {Step::OpenWrite, "ro.txt", "", "errno Permission denied", true},
      {Step::CreateNew, "new.txt", "", "ok file"},
      {Step::CreateNew, "a.txt", "", "errno File exists"},
      {Step::CreateNew, "sub", "", "errno File exists"},
      {Step::CreateNew, "nowhere/x.txt", "", "errno No such file or directory"},
      {Step::CreateNew, "a.txt/x", "", "errno Not a directory"},
      {Step::CreateNew, "locked/new.txt", "", "errno Permission denied", true},
      {Step::OpenFolder, "sub", "", "ok folder"},
      {Step::OpenFolder, "a.txt", "", "errno Not a directory"},
      {Step::Stat, "a.txt", "", "ok file links 2 size 5"},
      {Step::Stat, "ro.txt", "", "ok file links 1 size 1"},
      {Step::Stat, "sub", "", "ok folder"},
      {Step::Stat, "sub/../sub/./c.txt", "", "ok file links 1 size 1"},
      {Step::Stat, "none.txt", "", "errno No such file or directory"},
      {Step::Stat, "a.txt/", "", "errno Not a directory"},
      {Step::Stat, "a.txt/x", "", "errno Not a directory"},
      {Step::MayWrite, "a.txt", "", "ok"},
      {Step::MayWrite, "ro.txt", "", "errno Permission denied", true},
      {Step::MayWrite, "none.txt", "", "errno No such file or directory"},
      {Step::Unlink, "a.txt", "", "ok"},
      {Step::Unlink, "none.txt", "", "errno No such file or directory"},
      {Step::Unlink, "sub", "", "errno Is a directory"},
      {Step::Unlink, "locked/d.txt", "", "errno Permission denied", true},
      {Step::Link, "ro.txt", "ro2.txt", "ok file links 2 size 1"},
      {Step::Link, "a.txt", "sub/c.txt", "errno File exists"},
      {Step::Link, "none.txt", "x.txt", "errno No such file or directory"},
      {Step::Link, "sub", "sub2", "errno Operation not permitted"},
      {Step::Link, "a.txt", "nowhere/x.txt", "errno No such file or directory"},
      {Step::Link, "a.txt", "locked/x.txt", "errno Permission denied", true},
      {Step::Rename, "ro.txt", "moved.txt", "ok file links 1 size 1"},
      {Step::Rename, "ro.txt", "sub/c.txt", "ok file links 1 size 1"},
      {Step::Rename, "a.txt", "b.txt", "ok file links 2 size 5"},  // one file: nothing changes
      {Step::Rename, "a.txt", "sub", "errno Is a directory"},
      {Step::Rename, "sub", "a.txt", "errno Not a directory"},
      {Step::Rename, "sub", "empty", "ok folder"},
      {Step::Rename, "empty", "sub", "errno Directory not empty"},
      {Step::Rename, "none.txt", "x.txt", "errno No such file or directory"},
      {Step::Rename, "locked/d.txt", "d.txt", "errno Permission denied", true},
      {Step::List, "", "", "ok a.txt b.txt empty locked ro.txt sub"},
      {Step::List, "sub", "", "ok c.txt"},
      {Step::List, "a.txt", "", "errno Not a directory"},
      {Step::List, "none", "", "errno No such file or directory"},
      {Step::RealPath, "sub/../a.txt", "", "ok /a.txt"},
      {Step::RealPath, "sub/.", "", "ok /sub"},
      {Step::RealPath, "none.txt", "", "errno No such file or directory"},
      {Step::CreateNewAt, "new.txt", "", "ok file links 1 size 0"},
      {Step::CreateNewAt, "a.txt", "", "errno File exists"},
      {Step::CreateNewAt, "sub/x.txt", "", "ok file links 1 size 0"},
      {Step::CreateNewAt, "c.txt", "sub", "errno File exists"},
      {Step::CreateNewAt, "x.txt", "a.txt", "errno Not a directory"},
      {Step::CreateNewAt, "x.txt", "locked", "errno Permission denied", true},
      {Step::StatAt, "a.txt", "", "ok file links 2 size 5"},
      {Step::StatAt, "c.txt", "sub", "ok file links 1 size 1"},
      {Step::StatAt, "none.txt", "", "errno No such file or directory"},
      {Step::StatAt, "x", "a.txt", "errno Not a directory"},
      {Step::UnlinkAt, "a.txt", "", "ok gone"},
      {Step::UnlinkAt, "c.txt", "sub", "ok gone"},
      {Step::UnlinkAt, "c.txt", "", "errno No such file or directory"},
      {Step::UnlinkAt, "sub", "", "errno Is a directory"},
      {Step::UnlinkAt, "d.txt", "locked", "errno Permission denied", true},
      {Step::ListAt, "", "",
       "ok a.txt:file b.txt:file empty:folder locked:folder ro.txt:file sub:folder"},
      {Step::ListAt, "", "sub", "ok c.txt:file"},
      {Step::ListAt, "", "a.txt", "errno Not a directory"},
  };
  // Root passes over the permission bits, so on the disk the calls marked refusedToUsersOnly would
  // succeed. The memory machine answers as an ordinary user whoever runs the test, so its half is
  // still checked.
  const bool asRoot = ::geteuid() == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.second);
    // Built anew for each case, since many cases unlink, rename or create and would disturb the
    // next.
    BuildInMemory();
    EXPECT_EQ(Call(MemoryMachine, "/t", c.step, c.first, c.second), c.expected);
    if (c.refusedToUsersOnly && asRoot) {
      continue;
    }
    TestDrive drive;
    BuildOnDisk(drive);
    EXPECT_EQ(Call(DiskMachine, drive.Path("t"), c.step, c.first, c.second), c.expected);
    ::chmod(drive.Path("t/locked").c_str(), 0755);  // so the drive can be removed
  }
}

// Writes, reads at an offset and from the start again, a second name, a cut and a name
// removed while the file is open, on both machines alike.
std::string HandleSequence(const Machine& machine, const std::string& root) {
  const std::string path = root + "/seq.txt";
  const std::string second = root + "/seq2.txt";
  std::string log;
  char bytes[16] = {};
  // Each result is noted before the bytes it read.
  auto note = [&log, &bytes](long result, std::size_t shown = 0) {
    // The count and the bytes are joined without a space: a pread of 4 bytes that gives "3456" is
    // logged as "43456". `shown` comes from the caller, not from the result, and must not exceed
    // the buffer.
    log += std::to_string(result);
    if (result < 0) {
      // Only the two errnos the sequence expects are spelled out; a different one shows as "?" and
      // fails the comparison.
      log += errno == EINVAL ? "EINVAL" : (errno == EBADF ? "EBADF" : "?");
    }
    log += std::string(bytes, shown) + " ";
  };
  const int out = machine.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  note(machine.write(out, "0123456789", 10));
  note(machine.read(out, bytes, 1));  // not open for reading
  note(machine.linkat(AT_FDCWD, path.c_str(), AT_FDCWD, second.c_str(), 0));
  const int in = machine.open(second.c_str(), O_RDONLY);
  // pread leaves the handle's position alone, so the read that follows still starts at 0 and gets
  // all 10 bytes, and the one after it gets 0 at the end.
  note(machine.pread(in, bytes, 4, 3), 4);
  note(machine.read(in, bytes, 16), 10);
  note(machine.read(in, bytes, 16));
  note(machine.ftruncate(out, 4));
  note(machine.ftruncate(in, 4));  // not open for writing
  // The position is still 10, past the new end at 4, so without this seek the next read would give
  // 0 bytes.
  note(machine.lseek(in, 0, SEEK_SET));
  note(machine.read(in, bytes, 16), 4);
  note(machine.flock(in, LOCK_EX | LOCK_NB));
  // Both names go while the handles stay open. The file must live on with a link count of 0 until
  // its handles are closed.
  machine.unlink(path.c_str());
  machine.unlink(second.c_str());
  note(machine.pread(in, bytes, 16, 0), 4);  // still open, still there
  struct stat status {};
  machine.fstat(in, &status);
  log += "links " + std::to_string(status.st_nlink) + " ";
  note(machine.close(in));
  note(machine.close(out));
  // Nothing is opened between the two closes, so the number cannot have been given out again and
  // the second close must fail with EBADF.
  note(machine.close(out));
  return log;
}

TEST(MemoryMachine, KeepsBytesThroughHandlesAndNamesAsTheDiskDoes) {
  TestDrive drive;
  ResetMemoryMachine();
  const std::string expected =
      "10 -1EBADF 0 43456 100123456789 0 0 -1EINVAL 0 40123 0 40123 links 0 0 0 -1EBADF ";
  EXPECT_EQ(HandleSequence(DiskMachine, drive.Root()), expected);
  // The empty root makes the paths "/seq.txt" and "/seq2.txt", directly in the root folder that
  // the reset leaves.
  EXPECT_EQ(HandleSequence(MemoryMachine, ""), expected);
}

// The console, the keyboard, the clock, the environment and the working folder.
TEST(MemoryMachine, GivesTheSurroundingsItWasSetUpWith) {
  MemorySettings settings;
  settings.keyboard = "typed\r\n";
  settings.today = {2001, 2, 3};
  ResetMemoryMachine(settings);
  MemorySetEnvironment("KIN_DRIVE_D", "/data");
  // No other line makes /work/gen, so creating x.txt below also shows that changing to a folder
  // makes it exist.
  MemoryChangeFolder("/work/gen");
  char bytes[16] = {};
  // The 7 bytes come in pieces: "type", then the 3 that are left, then 0 for the end. The carriage
  // return and line feed come through unchanged.
  EXPECT_EQ(MemoryMachine.read(STDIN_FILENO, bytes, 4), 4);
  EXPECT_EQ(MemoryMachine.read(STDIN_FILENO, bytes + 4, 16), 3);
  EXPECT_EQ(MemoryMachine.read(STDIN_FILENO, bytes, 16), 0);
  // The string ends at the first zero byte; the array began zero-filled and the read at the end
  // put nothing in it.
  EXPECT_EQ(std::string(bytes), "typed\r\n");
  EXPECT_EQ(MemoryMachine.write(STDOUT_FILENO, "out", 3), 3);
  EXPECT_EQ(MemoryMachine.write(STDERR_FILENO, "err", 3), 3);
  EXPECT_EQ(MemoryConsoleText(), "out");
  EXPECT_EQ(MemoryErrorText(), "err");
  EXPECT_EQ(MemoryMachine.today().year, 2001);
  EXPECT_STREQ(MemoryMachine.getenv("KIN_DRIVE_D"), "/data");
  EXPECT_EQ(MemoryMachine.getenv("KIN_DRIVE_C"), nullptr);
  char here[PATH_MAX];
  EXPECT_STREQ(MemoryMachine.getcwd(here, sizeof here), "/work/gen");
  // Handles 0 to 2 belong to the console, so the first open gives 3. The relative name is looked
  // up in the working folder, as the next check confirms.
  EXPECT_EQ(MemoryMachine.open("x.txt", O_WRONLY | O_CREAT | O_EXCL, 0666), 3);
  std::string bytesThere;
  EXPECT_TRUE(MemoryReadFile("/work/gen/x.txt", bytesThere));

  settings.keepConsole = false;
  ResetMemoryMachine(settings);
  // Dropped output still counts as written, so a caller cannot tell the difference from the
  // result.
  EXPECT_EQ(MemoryMachine.write(STDOUT_FILENO, "out", 3), 3);
  EXPECT_EQ(MemoryConsoleText(), "");
}

// A failed call becomes its errno text, a success its number, be it a byte count or a handle. The
// call is made as the argument, so errno is still the one it set.
std::string Result(long result) {
  return result < 0 ? std::string(strerrordesc_np(errno)) : std::to_string(result);
}

// A full disk cuts the write that fills it and refuses the next; a file removed gives its
// room back. A write fault is counted from when it is set, and removing gives nothing back.
TEST(MemoryMachine, FailsWritesAsAFullDisk) {
  struct Case {
    std::string label;
    std::uint64_t capacity;
    std::uint64_t bytesBeforeFull;
    std::string expected;
  };
  // With capacity 12, held.txt takes 4 and the first write 5; of the next 5 only 3 fit, and one
  // more byte is refused until the unlink frees 4. With the fault at 6, the writes put down 5 and
  // then 1, and the unlink does not help. Only the second case counts as struck, since a full
  // capacity is a setting and not a fault.
  const Case cases[] = {
      {"capacity", 12, NoLimit, "5 3 No space left on device 1 struck 0"},
      {"write fault", NoLimit, 6, "5 1 No space left on device No space left on device struck 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySettings settings;
    settings.capacity = c.capacity;
    ResetMemoryMachine(settings);
    MemoryWriteFile("/held.txt", "held");
    MemoryFaults faults;
    faults.bytesBeforeFull = c.bytesBeforeFull;
    // Set after held.txt is in place, so the count of bytes begins with the writes to a.txt.
    SetMemoryFaults(faults);
    const int out = MemoryMachine.open("/a.txt", O_WRONLY | O_CREAT | O_EXCL, 0666);
    std::string log = Result(MemoryMachine.write(out, "12345", 5));
    log += " " + Result(MemoryMachine.write(out, "12345", 5));
    log += " " + Result(MemoryMachine.write(out, "1", 1));
    // No handle is open on held.txt, so removing its only name releases its bytes at once.
    MemoryMachine.unlink("/held.txt");
    log += " " + Result(MemoryMachine.write(out, "1", 1));
    log += std::string(" struck ") + (MemoryFaultStruck() ? "1" : "0");
    EXPECT_EQ(log, c.expected);
  }
}

// Too many handles open at once, or the open a fault names (among creates only, or all).
TEST(MemoryMachine, FailsOpensAsTooManyOpenFilesOrAFaultSays) {
  struct Case {
    std::string label;
    int openLimit;
    std::uint32_t failingOpen;
    int openError;
    bool createsOnly;
    std::string expected;
  };
  // With a limit of 2, handles 3 and 4 use it up and both later opens fail, with no fault struck.
  // In the create fault, b.txt is the second create and fails; held.txt is not counted and gets 4,
  // as the refused open used up no number. In the open fault the first open of all fails and the
  // rest succeed, which shows that a fault hits once.
  const Case cases[] = {
      {"handles", 2, 0, 0, false, "3 4 Too many open files Too many open files struck 0"},
      {"create fault", 64, 2, EACCES, true, "3 Permission denied 4 5 struck 1"},
      {"open fault", 64, 1, EMFILE, false, "Too many open files 3 4 5 struck 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemorySettings settings;
    settings.openLimit = c.openLimit;
    // The handles opened in a case are not closed; the reset drops them, which is why each case
    // counts from 3 again.
    ResetMemoryMachine(settings);
    MemoryWriteFile("/held.txt", "held");
    MemoryFaults faults;
    faults.failingOpen = c.failingOpen;
    faults.openError = c.openError;
    faults.createsOnly = c.createsOnly;
    SetMemoryFaults(faults);
    const int create = O_WRONLY | O_CREAT | O_EXCL;
    std::string log = Result(MemoryMachine.open("/a.txt", create, 0666));
    log += " " + Result(MemoryMachine.open("/b.txt", create, 0666));
    // The one open without O_CREAT, placed between the creates so that counting creates only and
    // counting all opens give different results.
    log += " " + Result(MemoryMachine.open("/held.txt", O_RDONLY));
    log += " " + Result(MemoryMachine.open("/c.txt", create, 0666));
    log += std::string(" struck ") + (MemoryFaultStruck() ? "1" : "0");
    EXPECT_EQ(log, c.expected);
  }
}

}  // namespace
}  // namespace kin
