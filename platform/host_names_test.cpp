#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace kin
