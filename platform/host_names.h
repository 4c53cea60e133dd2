// Host paths of full DOS names: each component matched against the entries of the host
// folder ignoring ASCII case, through a cache of folder listings that learns of the files
// the converters create and delete themselves.
#pragma once

#include <fcntl.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kin {

// A host path in a fixed buffer, so resolving a name needs no heap.
struct HostName {
  static constexpr std::size_t Capacity = 4096;
  std::size_t length = 0;
  char path[Capacity];  // NUL-terminated
  // A name reached through an open handle of its folder (AnchorInFolder): the file calls
  // name it by its part from `anchoredAt` relative to the handle, so the folder's path is
  // not walked again for each of a run's many files there. AT_FDCWD: the whole path.
  int anchor = AT_FDCWD;
  std::size_t anchoredAt = 0;

  std::string_view View() const { return {path, length}; }
  const char* CString() const { return path; }
  bool Empty() const { return length == 0; }
  bool Anchored() const { return anchor != AT_FDCWD; }
  const char* AnchoredName() const { return path + anchoredAt; }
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
// The name that ResolveNameInFolder gave, reached from now on through `folderHandle`, an
// open handle of that folder, when it names an entry right in the folder (no further
// folder on the way); a handle below 0 leaves it a whole path.
void AnchorInFolder(HostName& host, const HostName& folder, int folderHandle);
// The same as a string, for tests and tools.
std::string HostPath(std::string_view fullDosName);

// The layer's cache learns of entries that the converters create or delete themselves.
void NoteCreated(std::string_view hostPath);
void NoteDeleted(std::string_view hostPath);

}  // namespace kin
