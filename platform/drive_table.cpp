#include "platform/drive_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/runtime_error.h"

namespace kin {

namespace {

constexpr char DriveVariable[] = "KIN_DRIVE_?";
constexpr std::size_t MaxComponents = 128;

struct DriveTable {
  bool loaded = false;
  const Machine* machine = nullptr;  // the machine it was read from
  std::uint32_t readings = 0;
  std::string root[26];          // canonical host directory of each drive; empty when unmapped
  char current = 0;              // 0 when the working directory lies outside every drive
  std::string currentDirectory;  // "\WORK" or "\"
  // Set when no drive variable was set: the table then follows from the working directory
  // alone, which getcwd gives without links, as its own canonical form.
  bool fromWorkingDirectoryOnly = false;
  std::string workingDirectory;
  std::uint32_t tables = 0;  // how many tables were made: one more for each new one
};

DriveTable Drives;

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Symbolic links resolved, so a mapping through a linked folder still matches.
std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  if (Host->realpath(path.c_str(), resolved) != nullptr) {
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

// The table of the drive variables' values (null when unset) and the working directory (null
// when unknown), into a cleared `Drives`.
void LoadTable(const char* const (&values)[26], const char* workingDirectory) {
  for (int i = 0; i < 26; ++i) {
    if (values[i] != nullptr) {
      Drives.root[i] = Canonical(values[i]);
    }
  }
  if (Drives.root['C' - 'A'].empty()) {
    Drives.root['C' - 'A'].assign(1, '/');
  }
  if (workingDirectory == nullptr) {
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

// Reads the drive variables and the working directory. With no variable set and the working
// directory of the last reading of this machine, the table is the one it gave; it still
// counts as a new reading, so the host names forget what they resolved.
void Load() {
  const char* values[26] = {};
  bool anySet = false;
  char variable[sizeof DriveVariable];
  for (int i = 0; i < 26; ++i) {
    std::copy(DriveVariable, DriveVariable + sizeof DriveVariable, variable);
    variable[sizeof DriveVariable - 2] = static_cast<char>('A' + i);
    const char* value = Host->getenv(variable);
    if (value != nullptr && *value != '\0') {
      values[i] = value;
      anySet = true;
    }
  }
  char workingDirectory[PATH_MAX];
  const bool hasWorkingDirectory =
      Host->getcwd(workingDirectory, sizeof workingDirectory) != nullptr;
  const std::uint32_t readings = Drives.readings;
  const std::uint32_t tables = Drives.tables;
  if (!anySet && hasWorkingDirectory && Drives.loaded && Drives.machine == Host &&
      Drives.fromWorkingDirectoryOnly && Drives.workingDirectory == workingDirectory) {
    Drives.readings = readings + 1;
    return;
  }
  Drives = DriveTable{};
  Drives.loaded = true;
  Drives.machine = Host;
  Drives.readings = readings + 1;
  Drives.tables = tables + 1;
  LoadTable(values, hasWorkingDirectory ? workingDirectory : nullptr);
  if (!anySet && hasWorkingDirectory) {
    Drives.fromWorkingDirectoryOnly = true;
    Drives.workingDirectory = workingDirectory;
  }
}

void EnsureLoaded() {
  if (!Drives.loaded || Drives.machine != Host) {
    Load();
  }
}

}  // namespace

void ResetDrives() {
  Load();
}

std::uint32_t DriveTableReadings() {
  EnsureLoaded();
  return Drives.readings;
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

std::string_view DriveFolder(char drive) {
  EnsureLoaded();
  const char letter = Upper(drive);
  return letter >= 'A' && letter <= 'Z' ? std::string_view(Drives.root[letter - 'A'])
                                        : std::string_view();
}

namespace {

// A full name in upper case with no "/", no empty component and no component that begins
// with a dot is its own expansion.
bool AlreadyExpanded(std::string_view name) {
  if (name.size() < 3 || name.size() > Text::Capacity || name[0] < 'A' || name[0] > 'Z' ||
      name[1] != ':' || name[2] != '\\') {
    return false;
  }
  for (std::size_t i = 3; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z') || c == '/' || ((c == '\\' || c == '.') && name[i - 1] == '\\')) {
      return false;
    }
  }
  return true;
}

// Names expanded against the table, each in the slot its spelling gives: a run expands its
// few names (its files, ".", the note file) again and again, and an expansion depends only
// on the name and the table.
constexpr std::size_t ExpansionSlots = 32;
struct Expansion {
  std::uint32_t table = 0;  // the table it was expanded against; 0: none
  Text name;
  Text expanded;
};

Expansion Expansions[ExpansionSlots];

Text ExpandAgainstTable(std::string_view name);

}  // namespace

Text ExpandDosName(std::string_view name) {
  EnsureLoaded();
  Expansion& slot = Expansions[NameSlot(name, ExpansionSlots)];
  if (slot.table == Drives.tables && slot.name.View() == name) {
    return slot.expanded;
  }
  const Text expanded = ExpandAgainstTable(name);
  if (name.size() <= Text::Capacity) {
    slot.table = Drives.tables;
    slot.name.Assign(name);
    slot.expanded = expanded;
  }
  return expanded;
}

std::size_t NameSlot(std::string_view name, std::size_t slots) {
  if (name.empty()) {
    return 0;
  }
  // The first, middle, last and last but one character (the last again in a name of one).
  const std::size_t size = name.size();
  const auto code = [name](std::size_t at) { return static_cast<unsigned char>(name[at]); };
  std::uint32_t mix = static_cast<std::uint32_t>(size);
  mix = mix * 31 + code(0);
  mix = mix * 31 + code(size / 2);
  mix = mix * 31 + code(size - 1);
  mix = mix * 31 + code((2 * size - 2) % size);
  return (mix ^ (mix >> 7)) % slots;
}

namespace {

Text ExpandAgainstTable(std::string_view name) {
  if (AlreadyExpanded(name)) {
    return Text(name);
  }
  // The first 255 characters count, as a text holds them.
  char upper[Text::Capacity];
  const std::size_t upperLength = std::min<std::size_t>(name.size(), Text::Capacity);
  for (std::size_t i = 0; i < upperLength; ++i) {
    upper[i] = name[i] == '/' ? '\\' : Upper(name[i]);
  }
  std::string_view rest(upper, upperLength);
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
    EnsureLoaded();
    const std::string_view directory =
        drive == Drives.current
            ? std::string_view(Drives.currentDirectory).substr(0, Text::Capacity)
            : std::string_view("\\");
    std::memcpy(joined, directory.data(), directory.size());
    length = directory.size();
    if (joined[length - 1] != '\\') {
      joined[length++] = '\\';
    }
  }
  std::memcpy(joined + length, rest.data(), rest.size());
  length += rest.size();
  const std::string_view path(joined, length);
  const bool closingBackslash = path.size() > 1 && path.back() == '\\';
  // "." and ".." resolved in place; a ".." at the root stays at the root. Past MaxComponents
  // names a name is dropped, and a ".." takes back the last one kept.
  char resolved[sizeof joined];
  std::size_t resolvedLength = 0;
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
        while (resolved[--resolvedLength] != '\\') {
        }
      }
      continue;
    }
    if (count < MaxComponents) {
      resolved[resolvedLength++] = '\\';
      std::memcpy(resolved + resolvedLength, component.data(), component.size());
      resolvedLength += component.size();
      ++count;
    }
  }
  Text result;
  result.Append(drive);
  result.Append(':');
  result.Append(std::string_view(resolved, resolvedLength));
  if (count == 0 || closingBackslash) {
    result.Append('\\');
  }
  return result;
}

}  // namespace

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

}  // namespace kin
