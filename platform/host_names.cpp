#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime_error.h"

namespace kin {

namespace {

constexpr char DriveVariable[] = "KIN_DRIVE_?";
constexpr std::size_t MaxComponents = 128;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The entries of a directory whose spelling is not all upper case, by their upper-case
// spelling; the first of a list is the one found first. Names in upper case need no entry:
// a DOS name resolves to itself there, so the files the converters create (PER00000.TXT)
// never make the cache grow.
struct DirectoryListing {
  std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>> byUpper;
};

struct DriveTable {
  bool loaded = false;
  std::string root[26];          // canonical host directory of each drive; empty when unmapped
  char current = 0;              // 0 when the working directory lies outside every drive
  std::string currentDirectory;  // "\WORK" or "\"
  std::unordered_map<std::string, DirectoryListing, TextHash, std::equal_to<>> listings;
  // Names found as spelled in folders whose listing is not read yet.
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> foundAsSpelled;
};

// In a folder whose listing is not read yet, a name that exists as spelled is taken with
// one lstat; only after this many such names is the listing read, as it then serves every
// later name without a system call.
constexpr int NamesBeforeListing = 8;

DriveTable Drives;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = Upper(c);
  }
  return result;
}

// The upper-case spelling in a fixed buffer; false when it does not fit.
bool UpperInto(std::string_view text, char* buffer, std::size_t capacity, std::string_view& out) {
  if (text.size() > capacity) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    buffer[i] = Upper(text[i]);
  }
  out = std::string_view(buffer, text.size());
  return true;
}

// Symbolic links resolved, so a mapping through a linked folder still matches.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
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
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

void Load() {
  Drives = DriveTable{};
  Drives.loaded = true;
  char variable[sizeof DriveVariable];
  for (int i = 0; i < 26; ++i) {
    std::copy(DriveVariable, DriveVariable + sizeof DriveVariable, variable);
    variable[sizeof DriveVariable - 2] = static_cast<char>('A' + i);
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      Drives.root[i] = Canonical(value);
    }
  }
  if (Drives.root['C' - 'A'].empty()) {
    Drives.root['C' - 'A'].assign(1, '/');
  }
  char workingDirectory[PATH_MAX];
  if (::getcwd(workingDirectory, sizeof workingDirectory) == nullptr) {
    return;
  }
  const std::string here = Canonical(workingDirectory);
  std::size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = Drives.root[i];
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
  const std::string rest = root == "/" ? here : here.substr(root.size());
  for (char c : rest) {
    Drives.currentDirectory.push_back(c == '/' ? '\\' : Upper(c));
  }
  if (Drives.currentDirectory.empty()) {
    Drives.currentDirectory.assign(1, '\\');
  }
}

void EnsureLoaded() {
  if (!Drives.loaded) {
    Load();
  }
}

void SplitHostPath(std::string_view hostPath, std::string_view& directory, std::string_view& name) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string_view::npos) {
    directory = {};
    name = hostPath;
    return;
  }
  directory = slash == 0 ? std::string_view("/") : hostPath.substr(0, slash);
  name = hostPath.substr(slash + 1);
}

const DirectoryListing& Listing(const HostName& directory) {
  auto found = Drives.listings.find(directory.View());
  if (found != Drives.listings.end()) {
    return found->second;
  }
  DirectoryListing& listing = Drives.listings[std::string(directory.View())];
  if (DIR* handle = ::opendir(directory.CString())) {
    while (const dirent* entry = ::readdir(handle)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        listing.byUpper[Upper(name)].emplace_back(name);
      }
    }
    ::closedir(handle);
  }
  return listing;
}

bool Append(HostName& host, std::string_view text) {
  if (host.length + text.size() >= HostName::Capacity) {
    return false;
  }
  std::memcpy(host.path + host.length, text.data(), text.size());
  host.length += text.size();
  host.path[host.length] = '\0';
  return true;
}

bool Exists(const char* hostPath) {
  struct stat status {};
  return ::stat(hostPath, &status) == 0;
}

// The component as spelled, when it exists so (a link counts, whatever it points to) in a
// folder whose listing is not read yet and has not served its share of names this way.
bool FoundAsSpelled(HostName& host, std::string_view component) {
  if (Drives.listings.find(host.View()) != Drives.listings.end()) {
    return false;
  }
  auto found = Drives.foundAsSpelled.find(host.View());
  if (found != Drives.foundAsSpelled.end() && found->second >= NamesBeforeListing) {
    return false;
  }
  const std::size_t directoryLength = host.length;
  struct stat status {};
  if ((host.length == 1 && host.path[0] == '/') || Append(host, "/")) {
    if (Append(host, component) && ::lstat(host.CString(), &status) == 0) {
      const std::string_view directory(host.path, directoryLength);
      if (found == Drives.foundAsSpelled.end()) {
        Drives.foundAsSpelled.emplace(std::string(directory), 1);
      } else {
        ++found->second;
      }
      return true;
    }
  }
  host.length = directoryLength;
  host.path[host.length] = '\0';
  return false;
}

// Appends one resolved component to the directory in `host`.
bool AppendComponent(HostName& host, std::string_view component) {
  if (FoundAsSpelled(host, component)) {
    return true;
  }
  const DirectoryListing& listing = Listing(host);
  const std::size_t directoryLength = host.length;
  if (!(host.length == 1 && host.path[0] == '/') && !Append(host, "/")) {
    return false;
  }
  char upperBuffer[256];
  std::string_view upper;
  if (!UpperInto(component, upperBuffer, sizeof upperBuffer, upper)) {
    return Append(host, component);
  }
  auto match = listing.byUpper.find(upper);
  if (match == listing.byUpper.end()) {
    return Append(host, component);
  }
  const std::vector<std::string>& spellings = match->second;
  if (std::find(spellings.begin(), spellings.end(), component) != spellings.end()) {
    return Append(host, component);
  }
  if (component == upper) {
    // An exact upper-case spelling comes before the other spellings of the name.
    if (!Append(host, component)) {
      return false;
    }
    if (Exists(host.CString())) {
      return true;
    }
    host.length = directoryLength;
    host.path[host.length] = '\0';
    if (!(host.length == 1 && host.path[0] == '/')) {
      Append(host, "/");
    }
  }
  return Append(host, spellings.front());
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
  const char letter = Upper(drive);
  return letter >= 'A' && letter <= 'Z' && !Drives.root[letter - 'A'].empty();
}

Text ExpandDosName(std::string_view name) {
  Text upper;
  for (char c : name) {
    upper.Append(c == '/' ? '\\' : Upper(c));
  }
  std::string_view rest = upper.View();
  char drive = 0;
  if (rest.size() >= 2 && rest[1] == ':' && rest[0] >= 'A' && rest[0] <= 'Z') {
    drive = rest[0];
    rest.remove_prefix(2);
  } else {
    drive = CurrentDrive();
  }
  // No name after the drive names the current folder itself, as "." does.
  if (rest.empty()) {
    rest = ".";
  }
  // The path after the drive: the current directory in front of a relative name.
  char joined[2 * 256 + 2];
  std::size_t length = 0;
  if (rest.empty() || rest[0] != '\\') {
    const Text directory = CurrentDirectory(drive);
    std::memcpy(joined, directory.chars, directory.Size());
    length = directory.Size();
    if (joined[length - 1] != '\\') {
      joined[length++] = '\\';
    }
  }
  std::memcpy(joined + length, rest.data(), rest.size());
  length += rest.size();
  const std::string_view path(joined, length);
  const bool closingBackslash = path.size() > 1 && path.back() == '\\';
  // "." and ".." resolved; a ".." at the root stays at the root.
  std::string_view components[MaxComponents];
  std::size_t count = 0;
  std::string_view remaining = path;
  while (!remaining.empty()) {
    const std::size_t separator = remaining.find('\\');
    const std::string_view component = remaining.substr(0, separator);
    remaining =
        separator == std::string_view::npos ? std::string_view() : remaining.substr(separator + 1);
    if (component.empty() || component == ".") {
      continue;
    }
    if (component == "..") {
      if (count > 0) {
        --count;
      }
      continue;
    }
    if (count < MaxComponents) {
      components[count++] = component;
    }
  }
  Text result;
  result.Append(drive);
  result.Append(':');
  for (std::size_t i = 0; i < count; ++i) {
    result.Append('\\');
    result.Append(components[i]);
  }
  if (count == 0 || closingBackslash) {
    result.Append('\\');
  }
  return result;
}

bool ResolveHostName(std::string_view fullDosName, HostName& host) {
  EnsureLoaded();
  host.length = 0;
  host.path[0] = '\0';
  if (fullDosName.size() < 2 || fullDosName[1] != ':' || !DriveMapped(fullDosName[0])) {
    return false;
  }
  if (!Append(host, Drives.root[Upper(fullDosName[0]) - 'A'])) {
    return false;
  }
  std::string_view rest = fullDosName.substr(2);
  while (!rest.empty()) {
    const std::size_t separator = rest.find('\\');
    const std::string_view component = rest.substr(0, separator);
    rest = separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
    if (!component.empty() && !AppendComponent(host, component)) {
      host.length = 0;
      host.path[0] = '\0';
      return false;
    }
  }
  return true;
}

std::string HostPath(std::string_view fullDosName) {
  static HostName host;
  ResolveHostName(fullDosName, host);
  return std::string(host.View());
}

bool DosNameOfHostPath(std::string_view absoluteHostPath, std::string& dosName) {
  EnsureLoaded();
  const std::string path(absoluteHostPath);
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = Drives.root[i];
    if (!root.empty() && Contains(root, path) &&
        (best < 0 || root.size() > Drives.root[best].size())) {
      best = i;
    }
  }
  if (best < 0) {
    return false;
  }
  const std::string& root = Drives.root[best];
  dosName.assign(1, static_cast<char>('A' + best));
  dosName += ':';
  const std::string rest = root == "/" ? path : path.substr(root.size());
  for (char c : rest) {
    dosName += c == '/' ? '\\' : c;
  }
  if (dosName.size() == 2) {
    dosName += '\\';
  }
  return true;
}

namespace {

// A file's name in upper case and the cached listing of its directory, for a name that is
// not all upper case (only such names are listed); `listing` is null otherwise.
struct MixedName {
  std::string_view name;
  std::string_view upper;
  DirectoryListing* listing = nullptr;
  char upperBuffer[256];

  explicit MixedName(std::string_view hostPath) {
    std::string_view directory;
    SplitHostPath(hostPath, directory, name);
    if (!UpperInto(name, upperBuffer, sizeof upperBuffer, upper) || upper == name) {
      return;
    }
    auto found = Drives.listings.find(directory);
    listing = found == Drives.listings.end() ? nullptr : &found->second;
  }
};

}  // namespace

void NoteCreated(std::string_view hostPath) {
  const MixedName file(hostPath);
  if (file.listing == nullptr) {
    return;
  }
  std::vector<std::string>& spellings = file.listing->byUpper[std::string(file.upper)];
  if (std::find(spellings.begin(), spellings.end(), file.name) == spellings.end()) {
    spellings.emplace_back(file.name);
  }
}

void NoteDeleted(std::string_view hostPath) {
  const MixedName file(hostPath);
  if (file.listing == nullptr) {
    return;
  }
  auto spellings = file.listing->byUpper.find(file.upper);
  if (spellings == file.listing->byUpper.end()) {
    return;
  }
  std::vector<std::string>& list = spellings->second;
  list.erase(std::remove(list.begin(), list.end(), file.name), list.end());
  if (list.empty()) {
    file.listing->byUpper.erase(spellings);
  }
}

}  // namespace kin
