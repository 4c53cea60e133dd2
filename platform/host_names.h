// Host paths of full DOS names: each component matched against the entries of the host
// folder ignoring ASCII case, through a cache of folder listings that learns of the files
// the converters create and delete themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kin {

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
// are cached until the drive table is read again.
bool ResolveHostName(std::string_view fullDosName, HostName& host);
// The host path of a name in a folder that ResolveHostName gave: the same as ResolveHostName
// of the folder's DOS name, a backslash and the name, with no folder to resolve on the way.
// For the many files a run creates in one folder.
bool ResolveNameInFolder(const HostName& folder, std::string_view name, HostName& host);
// The same as a string, for tests and tools.
std::string HostPath(std::string_view fullDosName);

// The layer's cache learns of entries that the converters create or delete themselves.
void NoteCreated(std::string_view hostPath);
void NoteDeleted(std::string_view hostPath);

}  // namespace kin
