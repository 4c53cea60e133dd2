// DOS drives and file names over the host file system.
// KIN_DRIVE_A .. KIN_DRIVE_Z map a drive letter to a host directory; C: is the host root
// when KIN_DRIVE_C is unset. The current drive is the mapped drive whose directory holds
// the working directory (the longest match); its current directory is the rest of the
// working directory, upper-cased. Another drive's current directory is its root.
#pragma once

#include <string>
#include <string_view>

#include "platform/bounded_text.h"

namespace kin {

// Reads the mount table and the working directory again, and forgets resolved names.
// Runs by itself on first use; a harness that changes either calls it.
void ResetDrives();

// False when the working directory lies outside every mapped drive.
bool HasCurrentDrive();
char CurrentDrive();
// The current directory of a drive: "\" or "\WORK\GEN", upper case, no closing backslash.
Text CurrentDirectory(char drive);
// True when the drive letter is mapped to a host directory.
bool DriveMapped(char drive);

// A DOS name, full or relative, expanded: letters upper-cased, "/" read as "\", the
// current drive and its current directory put in front where the name has none, "." and
// ".." resolved. A closing backslash stays.
Text ExpandDosName(std::string_view name);

// A host path in a fixed buffer, so resolving a name needs no heap.
struct HostName {
  static constexpr std::size_t Capacity = 4096;
  std::size_t length = 0;
  char path[Capacity];  // NUL-terminated

  std::string_view View() const { return {path, length}; }
  const char* CString() const { return path; }
  bool Empty() const { return length == 0; }
};

// The host path of a full DOS name such as C:\WORK\FAMILY.GED: the drive's directory,
// then each component matched against the existing entries ignoring ASCII case, an exact
// spelling first; a component that does not exist keeps its DOS spelling. False (and an
// empty name) when the drive is not mapped or the path is too long. Resolved directories
// are cached.
bool ResolveHostName(std::string_view fullDosName, HostName& host);
// The same as a string, for tests and tools.
std::string HostPath(std::string_view fullDosName);

// The DOS name of an absolute host path, through the mapped drive whose folder holds it (the
// longest match): with C: unmapped, /home/ann/family.ged is C:\home\ann\family.ged. False
// when no mapped drive holds it.
bool DosNameOfHostPath(std::string_view absoluteHostPath, std::string& dosName);

// The layer's cache learns of entries that the converters create or delete themselves.
void NoteCreated(std::string_view hostPath);
void NoteDeleted(std::string_view hostPath);

}  // namespace kin
