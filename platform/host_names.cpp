#include "platform/host_names.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/drive_table.h"
#include "platform/machine.h"

namespace kin {

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// The spellings of one upper-case name in a directory that are not all upper case; the
// first is the one found first. Whether the name is there in upper case too is looked up
// when it is needed, and its absence kept: a run asks again and again for the folders on
// the way to its files, and only the run itself creates entries meanwhile.
struct Spellings {
  std::vector<std::string> names;
  bool upperCaseMissing = false;
};

// The entries of a directory whose spelling is not all upper case, by their upper-case
// spelling. Names in upper case need no entry: a DOS name resolves to itself there, so the
// files the converters create (PER00000.TXT) never make the cache grow.
struct DirectoryListing {
  std::unordered_map<std::string, Spellings, TextHash, std::equal_to<>> byUpper;
};

struct NameCache {
  std::uint32_t driveTableReadings = 0;  // the reading of the drive table it belongs to
  std::unordered_map<std::string, DirectoryListing, TextHash, std::equal_to<>> listings;
  // Names found as spelled in folders whose listing is not read yet.
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> foundAsSpelled;
  // The folder whose listing was looked up last: the files of a run follow one another in
  // one folder, and a comparison of its name is cheaper than a look-up by it. Listings are
  // only forgotten all at once, which forgets this one too.
  std::string lastFolder;
  DirectoryListing* lastListing = nullptr;
};

// In a folder whose listing is not read yet, a name that exists as spelled is taken with
// one lstat; only after this many such names is the listing read, as it then serves every
// later name without a system call.
constexpr int NamesBeforeListing = 8;

NameCache Cache;

// Full names whose host path came from cached listings alone, with no call to the host: as
// long as the cache stays as it is, such a name resolves to the same path again. A run
// resolves its few names (its files, its folders) again and again.
constexpr std::size_t ResolutionSlots = 32;
struct RememberedName {
  std::uint32_t generation = 0;  // the state of the cache it came from; 0: none
  std::uint8_t dosLength = 0;
  char dosName[255];
  HostName host;
};

RememberedName Remembered[ResolutionSlots];
// The state of the cache: one more whenever what it gives may change.
std::uint32_t Generation = 1;
// Set when a resolution read a listing or found an upper-case name missing: what it gave
// may change once the cache holds the listing, so it is not remembered. A name found as
// spelled is remembered: it stays so until the layer deletes a name, which forgets it.
bool AskedHost = false;

void ForgetResolutions() {
  ++Generation;
}

// The cache of the drive table as it was last read: a new reading forgets what was resolved.
NameCache& Names() {
  const std::uint32_t readings = DriveTableReadings();
  if (Cache.driveTableReadings != readings) {
    Cache.listings.clear();
    Cache.foundAsSpelled.clear();
    Cache.lastListing = nullptr;
    Cache.driveTableReadings = readings;
    ForgetResolutions();
  }
  return Cache;
}

bool CopyRemembered(std::string_view fullDosName, HostName& host) {
  const RememberedName& name = Remembered[NameSlot(fullDosName, ResolutionSlots)];
  if (name.generation != Generation ||
      std::string_view(name.dosName, name.dosLength) != fullDosName) {
    return false;
  }
  host.length = name.host.length;
  std::memcpy(host.path, name.host.path, name.host.length + 1);
  return true;
}

void Remember(std::string_view fullDosName, const HostName& host) {
  if (fullDosName.size() > sizeof RememberedName::dosName) {
    return;
  }
  RememberedName& name = Remembered[NameSlot(fullDosName, ResolutionSlots)];
  name.generation = Generation;
  name.dosLength = static_cast<std::uint8_t>(fullDosName.size());
  std::memcpy(name.dosName, fullDosName.data(), fullDosName.size());
  name.host.length = host.length;
  std::memcpy(name.host.path, host.path, host.length + 1);
}

// The cached listing of a folder, or null when it is not read yet.
DirectoryListing* ListedFolder(std::string_view directory) {
  if (Cache.lastListing != nullptr && directory == Cache.lastFolder) {
    return Cache.lastListing;
  }
  auto found = Cache.listings.find(directory);
  if (found == Cache.listings.end()) {
    return nullptr;
  }
  Cache.lastFolder.assign(directory);
  Cache.lastListing = &found->second;
  return Cache.lastListing;
}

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

bool HasLowerCase(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Only names with a lower-case letter are kept (see DirectoryListing).
void ListEntry(void* context, std::string_view name) {
  if (HasLowerCase(name)) {
    static_cast<DirectoryListing*>(context)->byUpper[Upper(name)].names.emplace_back(name);
  }
}

DirectoryListing& Listing(const HostName& directory) {
  DirectoryListing* listed = ListedFolder(directory.View());
  if (listed != nullptr) {
    return *listed;
  }
  DirectoryListing& listing = Cache.listings[std::string(directory.View())];
  AskedHost = true;
  Host->listFolder(directory.CString(), ListEntry, &listing);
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
  AskedHost = true;
  struct stat status {};
  return Host->stat(hostPath, &status) == 0;
}

// The component as spelled, when it exists so (a link counts, whatever it points to) in a
// folder whose listing is not read yet (the caller knows) and has not served its share of
// names this way.
bool FoundAsSpelled(HostName& host, std::string_view component) {
  auto found = Cache.foundAsSpelled.find(host.View());
  if (found != Cache.foundAsSpelled.end() && found->second >= NamesBeforeListing) {
    return false;
  }
  const std::size_t directoryLength = host.length;
  struct stat status {};
  if ((host.length == 1 && host.path[0] == '/') || Append(host, "/")) {
    if (Append(host, component) && Host->lstat(host.CString(), &status) == 0) {
      const std::string_view directory(host.path, directoryLength);
      if (found == Cache.foundAsSpelled.end()) {
        Cache.foundAsSpelled.emplace(std::string(directory), 1);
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
  DirectoryListing* listed = ListedFolder(host.View());
  if (listed == nullptr && FoundAsSpelled(host, component)) {
    return true;
  }
  DirectoryListing& listing = listed != nullptr ? *listed : Listing(host);
  const std::size_t directoryLength = host.length;
  if (!(host.length == 1 && host.path[0] == '/') && !Append(host, "/")) {
    return false;
  }
  if (listing.byUpper.empty()) {
    return Append(host, component);  // every entry is in upper case: a name is its own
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
  Spellings& spellings = match->second;
  if (std::find(spellings.names.begin(), spellings.names.end(), component) !=
      spellings.names.end()) {
    return Append(host, component);
  }
  if (component == upper && !spellings.upperCaseMissing) {
    // An exact upper-case spelling comes before the other spellings of the name.
    if (!Append(host, component)) {
      return false;
    }
    if (Exists(host.CString())) {
      return true;
    }
    spellings.upperCaseMissing = true;
    host.length = directoryLength;
    host.path[host.length] = '\0';
    if (!(host.length == 1 && host.path[0] == '/')) {
      Append(host, "/");
    }
  }
  return Append(host, spellings.names.front());
}

// Appends the components of a DOS path after its drive ("\\WORK\\FAMILY.GED"); on failure
// the name is left empty.
bool AppendComponents(HostName& host, std::string_view rest) {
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

}  // namespace

bool ResolveHostName(std::string_view fullDosName, HostName& host) {
  Names();
  host.anchor = AT_FDCWD;
  host.anchoredAt = 0;
  if (CopyRemembered(fullDosName, host)) {
    return true;
  }
  host.length = 0;
  host.path[0] = '\0';
  if (fullDosName.size() < 2 || fullDosName[1] != ':') {
    return false;
  }
  // An unmapped drive has no folder.
  const std::string_view driveFolder = DriveFolder(fullDosName[0]);
  if (driveFolder.empty() || !Append(host, driveFolder)) {
    return false;
  }
  AskedHost = false;
  if (!AppendComponents(host, fullDosName.substr(2))) {
    return false;
  }
  if (!AskedHost) {
    Remember(fullDosName, host);
  }
  return true;
}

bool ResolveNameInFolder(const HostName& folder, std::string_view fileName, HostName& host) {
  Names();
  host.anchor = AT_FDCWD;
  host.anchoredAt = 0;
  host.length = folder.length;
  std::memcpy(host.path, folder.path, folder.length + 1);
  return AppendComponents(host, fileName);
}

void AnchorInFolder(HostName& host, const HostName& folder, int folderHandle) {
  // The root folder "/" ends with its slash; any other is followed by one.
  const std::size_t nameStart = folder.length == 1 ? 1 : folder.length + 1;
  if (folderHandle < 0 || host.length <= nameStart ||
      host.View().substr(0, folder.length) != folder.View() ||
      (folder.length != 1 && host.path[folder.length] != '/') ||
      host.View().find('/', nameStart) != std::string_view::npos) {
    return;
  }
  host.anchor = folderHandle;
  host.anchoredAt = nameStart;
}

std::string HostPath(std::string_view fullDosName) {
  static HostName host;
  ResolveHostName(fullDosName, host);
  return std::string(host.View());
}

namespace {

// A file's name in upper case and the cached listing of its directory; `listing` is null
// when the listing is not read or the name does not fit. `mixed` tells a name that is not
// all upper case (only such names are listed).
struct NameInListing {
  std::string_view name;
  std::string_view upper;
  bool mixed = false;
  DirectoryListing* listing = nullptr;
  char upperBuffer[256];

  explicit NameInListing(std::string_view hostPath) {
    std::string_view directory;
    SplitHostPath(hostPath, directory, name);
    if (!UpperInto(name, upperBuffer, sizeof upperBuffer, upper)) {
      return;
    }
    mixed = upper != name;
    listing = ListedFolder(directory);
  }
};

}  // namespace

void NoteCreated(std::string_view hostPath) {
  Names();
  // Most files are created in upper case in a folder whose names are all upper case: the
  // listing has nothing to learn then.
  std::string_view directory;
  std::string_view name;
  SplitHostPath(hostPath, directory, name);
  const DirectoryListing* listed = ListedFolder(directory);
  if (listed == nullptr || (listed->byUpper.empty() && !HasLowerCase(name))) {
    return;
  }
  const NameInListing file(hostPath);
  if (file.listing == nullptr) {
    return;
  }
  ForgetResolutions();  // the listing learns of a name: what it gave may change
  if (!file.mixed) {
    if (file.listing->byUpper.empty()) {
      return;  // no other spelling of any name: none was found missing
    }
    // The upper-case spelling is there now, where it was found missing before.
    auto spellings = file.listing->byUpper.find(file.upper);
    if (spellings != file.listing->byUpper.end()) {
      spellings->second.upperCaseMissing = false;
    }
    return;
  }
  std::vector<std::string>& spellings = file.listing->byUpper[std::string(file.upper)].names;
  if (std::find(spellings.begin(), spellings.end(), file.name) == spellings.end()) {
    spellings.emplace_back(file.name);
  }
}

void NoteDeleted(std::string_view hostPath) {
  Names();
  ForgetResolutions();  // a name remembered as found as spelled may be the one deleted
  const NameInListing file(hostPath);
  if (file.listing == nullptr || !file.mixed) {
    return;
  }
  auto spellings = file.listing->byUpper.find(file.upper);
  if (spellings == file.listing->byUpper.end()) {
    return;
  }
  std::vector<std::string>& list = spellings->second.names;
  list.erase(std::remove(list.begin(), list.end(), file.name), list.end());
  if (list.empty()) {
    file.listing->byUpper.erase(spellings);
  }
}

}  // namespace kin
