#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/test_drive.h"

namespace kin {
namespace {

TEST(HostPath, MatchesExistingEntriesIgnoringCaseExactSpellingFirst) {
  TestDrive drive;
  drive.Write("Gen/Family.ged", "x");
  drive.Write("Gen/a.txt", "1");
  drive.Write("Gen/A.TXT", "2");
  EXPECT_EQ(HostPath("C:\\GEN\\FAMILY.GED"), drive.Path("Gen/Family.ged"));
  EXPECT_EQ(HostPath("C:\\GEN\\A.TXT"), drive.Path("Gen/A.TXT"));
  EXPECT_EQ(HostPath("C:\\GEN\\a.txt"), drive.Path("Gen/a.txt"));
  // A name that does not exist keeps its DOS spelling.
  EXPECT_EQ(HostPath("C:\\GEN\\PER00000.TXT"), drive.Path("Gen/PER00000.TXT"));
  EXPECT_EQ(HostPath("Q:\\X"), "");
}

TEST(HostPath, LearnsOfFilesCreatedAndDeletedThroughTheLayer) {
  TestDrive drive;
  drive.Write("x", "");
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("NOTE.TXT"));  // listing now cached
  drive.Write("note.txt", "1");
  NoteCreated(drive.Path("note.txt"));
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("note.txt"));
  std::filesystem::remove(drive.Path("note.txt"));
  NoteDeleted(drive.Path("note.txt"));
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("NOTE.TXT"));
}

// A name found as spelled is remembered; when the layer deletes it, the other spelling
// beside it is found.
TEST(HostPath, ForgetsANameFoundAsSpelledOnceTheLayerDeletesIt) {
  TestDrive drive;
  drive.Write("IN.KIN", "1");
  drive.Write("in.kin", "2");
  EXPECT_EQ(HostPath("C:\\IN.KIN"), drive.Path("IN.KIN"));
  EXPECT_EQ(HostPath("C:\\IN.KIN"), drive.Path("IN.KIN"));
  std::filesystem::remove(drive.Path("IN.KIN"));
  NoteDeleted(drive.Path("IN.KIN"));
  EXPECT_EQ(HostPath("C:\\IN.KIN"), drive.Path("in.kin"));
}

// A name that is missing in upper case beside another spelling is not looked up again,
// until the layer creates it so.
TEST(HostPath, LearnsOfUpperCaseNamesCreatedBesideAnotherSpelling) {
  TestDrive drive;
  drive.Write("note.txt", "1");
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("note.txt"));
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("note.txt"));
  drive.Write("NOTE.TXT", "2");
  NoteCreated(drive.Path("NOTE.TXT"));
  EXPECT_EQ(HostPath("C:\\NOTE.TXT"), drive.Path("NOTE.TXT"));
  EXPECT_EQ(HostPath("C:\\note.txt"), drive.Path("note.txt"));
}

// A name resolved in its folder's host name comes out as the whole DOS name resolved: an
// exact spelling first, another spelling found ignoring case, a missing name as spelled, in
// the root and below, and after the layer created and deleted names in the folder.
TEST(ResolveNameInFolder, GivesWhatTheWholeNameGives) {
  TestDrive drive;
  drive.Write("Gen/Family.ged", "x");
  drive.Write("Gen/per00001.txt", "1");
  drive.Write("Gen/PER00002.TXT", "2");
  drive.Write("Gen/per00002.txt", "2");
  drive.Write("Gen/Sub Dir/mar00003.txt", "3");
  drive.Write("MAR00004.TXT", "4");
  struct Case {
    std::string_view folder, name;
  };
  const Case cases[] = {
      {"C:\\GEN", "FAMILY.GED"},
      {"C:\\GEN", "PER00001.TXT"},
      {"C:\\GEN", "PER00002.TXT"},
      {"C:\\GEN", "per00002.txt"},
      {"C:\\GEN", "PER00009.TXT"},
      {"C:\\GEN\\SUB DIR", "MAR00003.TXT"},
      {"C:\\", "MAR00004.TXT"},
      {"C:\\", "GEN"},
      {"C:\\GEN", "SUB DIR\\MAR00003.TXT"},
      {"C:\\GEN", ""},
  };
  auto check = [&cases]() {
    for (const Case& c : cases) {
      std::string whole(c.folder);
      if (whole.back() != '\\' && !c.name.empty()) {
        whole += '\\';
      }
      whole += c.name;
      SCOPED_TRACE(whole);
      HostName folder;
      ASSERT_TRUE(ResolveHostName(c.folder, folder));
      HostName inFolder;
      ASSERT_TRUE(ResolveNameInFolder(folder, c.name, inFolder));
      EXPECT_EQ(inFolder.View(), HostPath(whole));
    }
  };
  check();
  drive.Write("Gen/PER00001.TXT", "new");
  NoteCreated(drive.Path("Gen/PER00001.TXT"));
  drive.Write("Gen/Per00009.txt", "new");
  NoteCreated(drive.Path("Gen/Per00009.txt"));
  check();
  std::filesystem::remove(drive.Path("Gen/per00002.txt"));
  NoteDeleted(drive.Path("Gen/per00002.txt"));
  check();
  // A folder name too long for a host name gives no name, as the whole name does not.
  HostName folder;
  ASSERT_TRUE(ResolveHostName("C:\\GEN", folder));
  HostName inFolder;
  EXPECT_FALSE(ResolveNameInFolder(folder, std::string(HostName::Capacity, 'A'), inFolder));
  EXPECT_TRUE(inFolder.Empty());
}

// Only a name right in the folder is reached through the folder's handle, by its own part;
// a name resolved again is a whole path until it is anchored again.
TEST(AnchorInFolder, AnchorsNamesRightInTheFolder) {
  auto hostName = [](std::string_view path) {
    HostName host;
    path.copy(host.path, path.size());
    host.path[path.size()] = '\0';
    host.length = path.size();
    return host;
  };
  struct Case {
    std::string_view folder, name;
    int handle;
    const char* anchoredName;  // null: left a whole path
  };
  const Case cases[] = {
      {"/work/gen", "/work/gen/PER00001.TXT", 7, "PER00001.TXT"},
      {"/", "/MAR00002.TXT", 7, "MAR00002.TXT"},
      {"/work/gen", "/work/gen/sub/PER00001.TXT", 7, nullptr},
      {"/work/gen", "/work/general/PER00001.TXT", 7, nullptr},
      {"/work/gen", "/work/gen/", 7, nullptr},
      {"/work/gen", "/work/gen/PER00001.TXT", -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostName host = hostName(c.name);
    AnchorInFolder(host, hostName(c.folder), c.handle);
    if (c.anchoredName == nullptr) {
      EXPECT_FALSE(host.Anchored());
      EXPECT_STREQ(host.AnchoredName(), host.CString());
    } else {
      EXPECT_EQ(host.anchor, c.handle);
      EXPECT_STREQ(host.AnchoredName(), c.anchoredName);
    }
    EXPECT_EQ(host.View(), c.name);
  }
  TestDrive drive;
  HostName folder;
  ASSERT_TRUE(ResolveHostName("C:\\", folder));
  HostName host;
  ASSERT_TRUE(ResolveNameInFolder(folder, "PER00001.TXT", host));
  AnchorInFolder(host, folder, 7);
  ASSERT_TRUE(host.Anchored());
  ASSERT_TRUE(ResolveNameInFolder(folder, "PER00002.TXT", host));
  EXPECT_FALSE(host.Anchored());
  EXPECT_STREQ(host.AnchoredName(), host.CString());
}

// A name resolved again gives what it gave, as long as nothing the layer learnt changes it:
// names in upper case, other spellings, missing names, before and after the folder's
// listing is read, and after the layer created and deleted names.
TEST(ResolveHostName, GivesTheSameNameAgainAsTheFolderChanges) {
  TestDrive drive;
  drive.Write("IN.KIN", "x");
  drive.Write("Gen/Family.ged", "x");
  drive.Write("Gen/note.txt", "1");
  const std::string_view names[] = {
      "C:\\IN.KIN",          "C:\\OUT.GED",         "C:\\",
      "C:\\GEN\\FAMILY.GED", "C:\\GEN\\NOTE.TXT",   "C:\\GEN\\note.txt",
      "C:\\GEN\\NEW.TXT",    "C:\\GEN\\Family.ged", "C:\\GEN",
      "C:\\LORENOTE.TMP"};
  std::string expected[] = {
      drive.Path("IN.KIN"),         drive.Path("OUT.GED"),        drive.Root(),
      drive.Path("Gen/Family.ged"), drive.Path("Gen/note.txt"),   drive.Path("Gen/note.txt"),
      drive.Path("Gen/NEW.TXT"),    drive.Path("Gen/Family.ged"), drive.Path("Gen"),
      drive.Path("LORENOTE.TMP")};
  auto check = [&names, &expected](int passes) {
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        HostName host;
        ASSERT_TRUE(ResolveHostName(names[i], host));
        EXPECT_EQ(host.View(), expected[i]);
      }
    }
  };
  check(12);  // past the names found as spelled before a listing is read
  drive.Write("Gen/NOTE.TXT", "2");
  NoteCreated(drive.Path("Gen/NOTE.TXT"));
  drive.Write("Gen/new.txt", "3");
  NoteCreated(drive.Path("Gen/new.txt"));
  expected[4] = drive.Path("Gen/NOTE.TXT");
  expected[6] = drive.Path("Gen/new.txt");
  check(3);
  std::filesystem::remove(drive.Path("Gen/new.txt"));
  NoteDeleted(drive.Path("Gen/new.txt"));
  expected[6] = drive.Path("Gen/NEW.TXT");
  check(3);
}

}  // namespace
}  // namespace kin
