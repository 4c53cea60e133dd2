#include "platform/folder_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/test_drive.h"
#include "platform/test_machine.h"

namespace kin {
namespace {

namespace fs = std::filesystem;

// Another run's hold on the lock file at the path: false when its lock is taken.
bool AnotherRunCouldLock(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDWR | O_NOFOLLOW);
  if (handle < 0) {
    return false;
  }
  const bool locked = ::flock(handle, LOCK_EX | LOCK_NB) == 0;
  ::close(handle);
  return locked;
}

// Whatever stands at the lock file's name, the run holds the folder through a lock file of
// its own, readable by its owner alone, and leaves nothing of it when it lets go; a link is
// never followed and a FIFO never waited on.
TEST(LockFolders, HoldTheFolderThroughALockFileOfTheirOwn) {
  const std::string kinds[] = {"nothing", "a lock file a killed run left", "a link outside",
                               "a dangling link", "a FIFO"};
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    TestDrive drive;
    const std::string lockFile = drive.Path(LockFileName);
    const std::string outside = drive.Root() + "-outside";
    std::ofstream(outside) << "not the run's";
    if (kind == "a lock file a killed run left") {
      drive.Write(LockFileName, "");
      ::chmod(lockFile.c_str(), 0600);
    } else if (kind == "a link outside") {
      fs::create_symlink(outside, lockFile);
    } else if (kind == "a dangling link") {
      fs::create_symlink(drive.Path("none"), lockFile);
    } else if (kind == "a FIFO") {
      ::mkfifo(lockFile.c_str(), 0600);
    }

    Text busy;
    ASSERT_TRUE(LockFolders({"C:\\"}, busy));
    const fs::file_status status = fs::symlink_status(lockFile);
    EXPECT_TRUE(fs::is_regular_file(status));
    EXPECT_EQ(status.permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(AnotherRunCouldLock(lockFile));
    UnlockFolders();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile)));
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not the run's");
    fs::remove(outside);
  }
}

// A lock file that another run holds refuses the run, which keeps none of the locks it took
// and leaves the other run's lock file alone.
TEST(LockFolders, RefuseAFolderWhoseLockFileAnotherRunHolds) {
  TestDrive drive;
  fs::create_directory(drive.Path("WORK"));
  const std::string lockFile = drive.Path(LockFileName);
  const int other = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);

  Text busy;
  EXPECT_FALSE(LockFolders({"C:\\WORK", "C:\\"}, busy));
  EXPECT_EQ(busy.View(), "C:\\");
  EXPECT_TRUE(fs::exists(lockFile));
  EXPECT_FALSE(fs::exists(drive.Path("WORK/" + std::string(LockFileName))));

  ::close(other);
  EXPECT_TRUE(LockFolders({"C:\\WORK", "C:\\"}, busy));
  UnlockFolders();
}

// A folder where no lock file can be made is passed over, as writing there fails on its own;
// a lock file there that this user may not open is another user's, whose run holds it or
// left it: the run is refused.
TEST(LockFolders, PassOverAFolderThatMayNotBeWrittenButNotALockFileOfAnotherUser) {
  TestMachine machine;
  MemoryMakeFolder("/READONLY");
  MemorySetPermissions("/READONLY", 0555);
  MemoryMakeFolder("/OTHER");
  MemoryWriteFile("/OTHER/" + std::string(LockFileName), "");
  MemorySetPermissions("/OTHER/" + std::string(LockFileName), 0);

  Text busy;
  EXPECT_TRUE(LockFolders({"C:\\READONLY"}, busy));
  EXPECT_TRUE(MemoryFolderNames("/READONLY").empty());
  UnlockFolders();
  EXPECT_FALSE(LockFolders({"C:\\OTHER"}, busy));
  EXPECT_EQ(busy.View(), "C:\\OTHER");
  EXPECT_EQ(MemoryFolderNames("/OTHER"), std::vector<std::string>{LockFileName});
}

}  // namespace
}  // namespace kin
