/*
 * Turns DOS names into full DOS names and then into host paths. Load fills the one shared Drives
 * table from the environment and the working directory, on first use or when ResetDrives asks.
 * ExpandDosName gives a full upper-case name, and HostPath walks its components from the drive's
 * root, matching each against a cached directory listing to find the host's own spelling. Because
 * listings are cached, a file created or deleted under a name with lower-case letters has to be
 * reported through NoteCreated or NoteDeleted, or its folder's listing dropped with ForgetListing.
 */
#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime_error.h"

namespace kin {

namespace {

constexpr char DriveVariable[] = "KIN_DRIVE_?";

// The entries of one host directory, by their upper-case spelling.
// The entries of a directory whose spelling is not all upper case, by their upper-case
// spelling; the first of a list is the one found first. Names in upper case need no entry:
// a DOS name resolves to itself there, so the files the converters create (PER00000.TXT)
// never make the cache grow.
struct DirectoryListing {
  std::unordered_map<std::string, std::vector<std::string>> byUpper;
};

struct DriveTable {
  bool loaded = false;
  std::string root[26];          // canonical host directory of each drive; empty when unmapped
  char current = 0;              // 0 when the working directory lies outside every drive
  std::string currentDirectory;  // "\WORK" or "\"
  // Keyed by the host directory as HostPath builds it, with no closing slash except for "/"
  // itself; SplitHostPath yields the same form.
  std::unordered_map<std::string, DirectoryListing> listings;
};

DriveTable Drives;

// Changes ASCII letters only. Other bytes pass through, so two spellings that differ in the case
// of an accented UTF-8 letter stay distinct.
std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    }
  }
  return result;
}

// Symbolic links resolved, so a mapping through a linked folder still matches.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  // A folder that cannot be resolved keeps its given path, less the closing slashes, because
  // Contains and Join expect a root without one: "/data//" becomes "/data".
  std::string result = path;
  while (result.size() > 1 && result.back() == '/') {
    result.pop_back();
  }
  return result;
}

bool Contains(const std::string& root, const std::string& path) {
  if (root == "/") {
    return !path.empty() && path[0] == '/';
  }
  // The slash required after the prefix keeps /srv from claiming /srv2.
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

void Load() {
  Drives = DriveTable{};
  Drives.loaded = true;
  char variable[sizeof DriveVariable];
  for (int i = 0; i < 26; ++i) {
    std::copy(DriveVariable, DriveVariable + sizeof DriveVariable, variable);
    // sizeof counts the terminating null, so the '?' stands at sizeof - 2.
    variable[sizeof DriveVariable - 2] = static_cast<char>('A' + i);
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      Drives.root[i] = Canonical(value);
    }
  }
  if (Drives.root['C' - 'A'].empty()) {
    Drives.root['C' - 'A'] = "/";
  }
  char workingDirectory[PATH_MAX];
  if (::getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    return;
  }
  const std::string here = Canonical(workingDirectory);
  std::size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = Drives.root[i];
    // The longest root wins, and on a tie the earlier letter. With C: on / and D: on /srv, the
    // working directory /srv/work picks D (length 4 beats 1), and its current directory becomes
    // \WORK.
    if (!root.empty() && Contains(root, here) &&
        (Drives.current == 0 || root.size() > bestLength)) {
      Drives.current = static_cast<char>('A' + i);
      bestLength = root.size();
    }
  }
  if (Drives.current == 0) {
    return;
  }
  const std::string& root = Drives.root[Drives.current - 'A'];
  std::string rest = root == "/" ? here : here.substr(root.size());
  Drives.currentDirectory.clear();
  for (char c : rest) {
    Drives.currentDirectory.push_back(c == '/' ? '\\' : c);
  }
  Drives.currentDirectory = Upper(Drives.currentDirectory);
  if (Drives.currentDirectory.empty()) {
    Drives.currentDirectory = "\\";
  }
}

void EnsureLoaded() {
  if (!Drives.loaded) {
    Load();
  }
}

DirectoryListing& Listing(const std::string& directory) {
  auto found = Drives.listings.find(directory);
  if (found != Drives.listings.end()) {
    return found->second;
  }
  // The entry is made before the directory is opened, so a folder that cannot be read is cached as
  // empty and not tried again until its listing is forgotten or the drives are reset. The returned
  // reference survives later insertions, but not the erasure of its entry.
  DirectoryListing& listing = Drives.listings[directory];
  if (DIR* handle = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(handle)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      std::string upper = Upper(name);
      if (upper != name) {
        listing.byUpper[upper].push_back(name);
      }
    }
    ::closedir(handle);
  }
  return listing;
}

bool Exists(const std::string& hostPath) {
  struct stat status {};
  return ::stat(hostPath.c_str(), &status) == 0;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// Needs an absolute path. /srv/a.txt gives "/srv" and "a.txt"; in /a.txt the slash is at 0, and
// the directory must be "/" rather than empty to match its listing.
void SplitHostPath(const std::string& hostPath, std::string& directory, std::string& name) {
  const std::size_t slash = hostPath.rfind('/');
  directory = slash == 0 ? "/" : hostPath.substr(0, slash);
  name = hostPath.substr(slash + 1);
}

}  // namespace

void ResetDrives() {
  Load();
}

bool HasCurrentDrive() {
  EnsureLoaded();
  return Drives.current != 0;
}

char CurrentDrive() {
  EnsureLoaded();
  if (Drives.current == 0) {
    // Names cannot be completed against a drive that does not exist.
    RuntimeError(PathNotFound);
  }
  return Drives.current;
}

Text CurrentDirectory(char drive) {
  EnsureLoaded();
  if (drive == Drives.current) {
    return Text(Drives.currentDirectory);
  }
  return Text("\\");
}

bool DriveMapped(char drive) {
  EnsureLoaded();
  const char letter = (drive >= 'a' && drive <= 'z') ? static_cast<char>(drive - 32) : drive;
  return letter >= 'A' && letter <= 'Z' && !Drives.root[letter - 'A'].empty();
}

// Returns an empty string when the name has no mapped drive in front. The file need not exist: a
// component without a listed spelling is joined as given, so the result can name a file about to
// be created. "." and ".." are not resolved here, so pass a name from ExpandDosName.
std::string HostPath(std::string_view fullDosName) {
  EnsureLoaded();
  if (fullDosName.size() < 2 || fullDosName[1] != ':' || !DriveMapped(fullDosName[0])) {
    return {};
  }
  const char letter = static_cast<char>(Upper(fullDosName.substr(0, 1))[0]);
  std::string path = Drives.root[letter - 'A'];
  std::string_view rest = fullDosName.substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find('\\');
    const std::string component(rest.substr(0, separator));
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    if (component.empty()) {
      continue;
    }
    const DirectoryListing& listing = Listing(path);
    auto match = listing.byUpper.find(Upper(component));
    if (match == listing.byUpper.end()) {
      path = Join(path, component);
      continue;
    }
    const std::vector<std::string>& spellings = match->second;
    const std::string exactPath = Join(path, component);
    // The component's own spelling is preferred. Listings leave out all-upper-case names, so those
    // are looked for on disk. With only "Gen" in the root folder, GEN finds the list holding
    // "Gen", /GEN does not exist, and the path goes on through /Gen.
    const bool exact = std::find(spellings.begin(), spellings.end(), component) != spellings.end() ||
                       (component == match->first && Exists(exactPath));
    path = exact ? exactPath : Join(path, spellings.front());
  }
  return path;
}

void ForgetListing(const std::string& hostPath) {
  std::string directory;
  std::string name;
  SplitHostPath(hostPath, directory, name);
  Drives.listings.erase(directory);
}

void NoteCreated(const std::string& hostPath) {
  std::string directory;
  std::string name;
  SplitHostPath(hostPath, directory, name);
  auto found = Drives.listings.find(directory);
  const std::string upper = Upper(name);
  // Without a cached listing there is nothing to update, as the next Listing call reads the folder
  // afresh.
  if (found == Drives.listings.end() || upper == name) {
    return;
  }
  std::vector<std::string>& spellings = found->second.byUpper[upper];
  if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) {
    spellings.push_back(name);
  }
}

void NoteDeleted(const std::string& hostPath) {
  std::string directory;
  std::string name;
  SplitHostPath(hostPath, directory, name);
  auto found = Drives.listings.find(directory);
  if (found == Drives.listings.end()) {
    return;
  }
  auto spellings = found->second.byUpper.find(Upper(name));
  if (spellings == found->second.byUpper.end()) {
    return;
  }
  std::vector<std::string>& list = spellings->second;
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
  // HostPath takes front() of the list it finds, so an empty one must not stay in the map.
  if (list.empty()) {
    found->second.byUpper.erase(spellings);
  }
}

Text ExpandDosName(std::string_view name) {
  Text upper;
  for (char c : name) {
    upper.Append(c == '/' ? '\\' : ((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c));
  }
  std::string_view rest = upper.View();
  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':' && rest[0] >= 'A' && rest[0] <= 'Z') {
    drive = rest[0];
    rest.remove_prefix(2);
  } else {
    drive = CurrentDrive();
  }
  std::string path;
  // With \WORK current on D:, "../gen/a.txt" is joined to \WORK\..\GEN\A.TXT and ends as
  // D:\GEN\A.TXT.
  if (rest.empty() || rest[0] != '\\') {
    const Text directory = CurrentDirectory(drive);
    path.assign(directory.View());
    if (path.back() != '\\') {
      path.push_back('\\');
    }
  }
  path.append(rest);
  const bool closingBackslash = path.size() > 1 && path.back() == '\\';
  // "." and ".." resolved; a ".." at the root stays at the root.
  std::vector<std::string_view> components;
  // The components collected below are views into path, which must stay unchanged until the result
  // is built.
  std::string_view remaining(path);
  while (!remaining.empty()) {
    const std::size_t separator = remaining.find('\\');
    const std::string_view component = remaining.substr(0, separator);
    remaining =
        separator == std::string_view::npos ? std::string_view() : remaining.substr(separator + 1);
    if (component.empty() || component == ".") {
      continue;
    }
    if (component == "..") {
      if (!components.empty()) {
        components.pop_back();
      }
      continue;
    }
    components.push_back(component);
  }
  Text result;
  result.Append(drive);
  result.Append(':');
  for (std::string_view component : components) {
    result.Append('\\');
    result.Append(component);
  }
  // A name that resolves to the root still needs its backslash: C:\GEN\.. gives "C:\".
  if (components.empty() || closingBackslash) {
    result.Append('\\');
  }
  return result;
}

}  // namespace kin
