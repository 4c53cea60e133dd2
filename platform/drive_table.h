// DOS drives over the host file system, and DOS names expanded against them.
// KIN_DRIVE_A .. KIN_DRIVE_Z map a drive letter to a host directory; C: is the host root
// when KIN_DRIVE_C is unset. The current drive is the mapped drive whose directory holds
// the working directory (the longest match); its current directory is the rest of the
// working directory, upper-cased. Another drive's current directory is its root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"

namespace kin {

// Reads the mount table and the working directory again, and so makes the host names
// forget what they resolved. Runs by itself on first use; a harness that changes either
// calls it.
void ResetDrives();
// How often the table was read: a cache of resolved names is good for one reading only.
std::uint32_t DriveTableReadings();

// False when the working directory lies outside every mapped drive.
bool HasCurrentDrive();
char CurrentDrive();
// The current directory of a drive: "\" or "\WORK\GEN", upper case, no closing backslash.
Text CurrentDirectory(char drive);
// True when the drive letter is mapped to a host directory.
bool DriveMapped(char drive);
// The canonical host directory of a mapped drive ("/" for C: when KIN_DRIVE_C is unset);
// empty when the drive is not mapped.
std::string_view DriveFolder(char drive);

// A DOS name, full or relative, expanded: letters upper-cased, "/" read as "\", the
// current drive and its current directory put in front where the name has none, "." and
// ".." resolved. A closing backslash stays.
Text ExpandDosName(std::string_view name);

// Where a name is kept in a table of `slots` names remembered, by its length and four of its
// characters: the names a run uses again and again mostly fall in slots of their own.
std::size_t NameSlot(std::string_view name, std::size_t slots);

// The DOS name of an absolute host path, through the mapped drive whose folder holds it (the
// longest match): with C: unmapped, /home/ann/family.ged is C:\home\ann\family.ged. False
// when no mapped drive holds it.
bool DosNameOfHostPath(std::string_view absoluteHostPath, std::string& dosName);

}  // namespace kin
