/*
 * Answers the calls of a Machine table from memory: folders, files, handles, a keyboard, a
 * console, an environment and a fixed date, held in the one Memory state. A call that takes a path
 * goes through Find, which walks the names to a Place, and then works on node numbers; a call that
 * takes a handle goes through Opened to its slot and from there to the node. ResetMemoryMachine
 * lays down the root and clears the last run; Find does so itself on a machine never reset. The
 * setting-up calls at the end change the same state without asking for permissions, capacity or
 * faults.
 */
#include "platform/memory_machine.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>

namespace kin {

namespace {

// Node numbers also serve as inode numbers. Number 0 is taken up by a node that stands for none,
// so the root is the first real one.
constexpr std::uint32_t NoNode = 0;
constexpr std::uint32_t RootNode = 1;
constexpr int FirstFileHandle = 3;  // 0 to 2 are the keyboard and the console
constexpr dev_t MemoryDevice = 0x6D656D;
// Taken off the mode of a file that an open creates: 0666 becomes 0644. The setting-up calls give
// their modes past it.
constexpr mode_t Umask = 022;

// A node's number stays good until the next reset, because no node is used again before then. A
// reference to a node does not last as long: making another node may move them all.
struct Node {
  bool folder = false;
  bool live = true;  // false once it has no name and no open handle
  mode_t permissions = 0;
  nlink_t links = 0;  // a folder counts its own name only
  // Keeps the bytes of a file that has lost its last name until the last handle is closed.
  int openHandles = 0;
  std::uint32_t parent = NoNode;  // a folder's
  std::uint32_t name = 0;         // a folder's one name, as an index into the names
  std::uint32_t entryCount = 0;   // a folder's names
  std::string bytes;              // a file's
};

// A name in a folder, found through a hash table of chains. Names and nodes are kept from
// one reset to the next, so a run of the fuzzers allocates next to nothing.
struct Name {
  std::uint32_t folder = NoNode;
  std::uint32_t node = NoNode;  // NoNode: the slot is free
  // In a free slot the same field links the free slots instead, again plus one.
  std::uint32_t next = 0;       // the next name in the chain, plus one; 0 ends it
  std::string text;
};

// What a handle stands for: handle 3 is slot 0, handle 4 is slot 1. Two opens of one file have an
// offset each but share the node and its bytes.
struct OpenFile {
  std::uint32_t node = NoNode;  // NoNode: the slot is free
  int access = O_RDONLY;
  std::uint64_t offset = 0;
};

// Everything the machine remembers. A field added here needs its line in ResetMemoryMachine, or
// one run would leak into the next.
struct MemoryState {
  MemorySettings settings;
  MemoryFaults faults;
  bool faultStruck = false;
  std::uint32_t opensCounted = 0;
  std::uint64_t bytesWrittenSinceFaults = 0;
  // The sum of the sizes of the files, each counted once however many names it has. Code that
  // changes a file's bytes must change this too, or the capacity is measured wrongly.
  std::uint64_t bytesHeld = 0;
  std::vector<Node> nodes;  // by inode number; 0 is no node
  std::uint32_t nodeCount = 0;
  std::vector<Name> names;
  std::uint32_t nameCount = 0;
  std::uint32_t freeName = 0;         // a free slot among the first nameCount, plus one; 0 if none
  std::vector<std::uint32_t> chains;  // first name of each hash value, plus one
  std::vector<OpenFile> handles;
  // Counted apart because the slots of closed handles stay in the vector, so its size does not
  // tell how many are open.
  int handlesOpen = 0;
  std::uint32_t workingFolder = RootNode;
  std::map<std::string, std::string, std::less<>> environment;
  std::string keyboard;
  std::size_t keyboardPosition = 0;
  std::string console;
  std::string errors;
};

// One state for the whole process and no lock around it, so calls must not overlap between
// threads.
MemoryState Memory;

// Lets a call set errno and return in one statement; the -1 widens unchanged to ssize_t and off_t.
int Fail(int error) {
  errno = error;
  return -1;
}

// The folder is mixed into the starting value, so that one name in many folders spreads over the
// chains. The mask works as a remainder only while the number of chains is a power of two: 64 at
// first, then doubled. The reference goes bad when the chains are resized.
std::uint32_t& ChainOf(std::uint32_t folder, std::string_view text) {
  std::uint32_t hash = 2166136261u ^ folder;
  for (char c : text) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return Memory.chains[hash & (Memory.chains.size() - 1)];
}

// Folder and text are both compared, since a chain also holds names whose hashes merely share
// their low bits. Free slots stand in no chain, so they are not met here.
std::uint32_t Lookup(std::uint32_t folder, std::string_view text) {
  for (std::uint32_t at = ChainOf(folder, text); at != 0; at = Memory.names[at - 1].next) {
    const Name& name = Memory.names[at - 1];
    if (name.folder == folder && name.text == text) {
      return name.node;
    }
  }
  return NoNode;
}

// Builds the chains anew after their number has changed. Free slots are passed over and keep their
// next, which belongs to the list of free slots. No name changes its slot, so the index a folder
// keeps of its name stays good.
void Rehash() {
  std::fill(Memory.chains.begin(), Memory.chains.end(), 0);
  for (std::uint32_t i = 0; i < Memory.nameCount; ++i) {
    Name& name = Memory.names[i];
    if (name.node != NoNode) {
      std::uint32_t& chain = ChainOf(name.folder, name.text);
      name.next = chain;
      chain = i + 1;
    }
  }
}

// Does not look whether the name is there already: the caller must know the place to be empty, and
// counts the node's links itself.
std::uint32_t AddName(std::uint32_t folder, std::string_view text, std::uint32_t node) {
  std::uint32_t slot = 0;
  if (Memory.freeName != 0) {
    slot = Memory.freeName - 1;
    Memory.freeName = Memory.names[slot].next;
  } else {
    // A slot past nameCount may be left from before a reset, and is then taken over instead of
    // adding one.
    if (Memory.nameCount == Memory.names.size()) {
      Memory.names.emplace_back();
    }
    slot = Memory.nameCount++;
  }
  Name& name = Memory.names[slot];
  name.folder = folder;
  name.node = node;
  name.text.assign(text);
  ++Memory.nodes[folder].entryCount;
  // Keeps at least two chains for each slot: the 33rd slot with 64 chains (66 > 64) doubles them
  // to 128. The new name is in its slot by then, so Rehash links it; linking it again here would
  // make its chain run in a circle.
  if (std::size_t{Memory.nameCount} * 2 > Memory.chains.size()) {
    Memory.chains.resize(Memory.chains.size() * 2);
    Rehash();
  } else {
    std::uint32_t& chain = ChainOf(folder, text);
    name.next = chain;
    chain = slot + 1;
  }
  return slot;
}

// Takes the name out of its folder and gives the node it led to.
std::uint32_t RemoveName(std::uint32_t folder, std::string_view text) {
  // `at` points to the link that leads to the name, be it the head of the chain or the next of the
  // name before it, so one assignment takes the name out in both cases.
  for (std::uint32_t* at = &ChainOf(folder, text); *at != 0; at = &Memory.names[*at - 1].next) {
    Name& name = Memory.names[*at - 1];
    if (name.folder == folder && name.text == text) {
      const std::uint32_t slot = *at - 1;
      const std::uint32_t node = name.node;
      *at = name.next;
      name.node = NoNode;
      // From here next belongs to the list of free slots, so the chain must already have been
      // closed over the name.
      name.next = Memory.freeName;
      Memory.freeName = slot + 1;
      --Memory.nodes[folder].entryCount;
      return node;
    }
  }
  return NoNode;
}

// The names in a folder in byte order, one order a disk's listing may give.
std::vector<std::string_view> NamesIn(std::uint32_t folder) {
  // Looks through all the slots, as a folder keeps no list of its names. The views look into the
  // names themselves and go bad when a name is added.
  std::vector<std::string_view> texts;
  for (std::uint32_t i = 0; i < Memory.nameCount; ++i) {
    if (Memory.names[i].node != NoNode && Memory.names[i].folder == folder) {
      texts.emplace_back(Memory.names[i].text);
    }
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// Where a path leads: the folder that holds its last name, the name, and the node there
// (NoNode when nothing stands at the name). `error` is the errno of a path that leads
// nowhere: a folder on the way missing (ENOENT) or a file (ENOTDIR), or a name too long.
struct Place {
  int error = 0;
  std::uint32_t folder = NoNode;
  std::string_view name;  // empty for the root, "." and ".."
  std::uint32_t node = NoNode;
  bool closingSlash = false;
};

// A relative path starts from `start`, the working folder when it is NoNode.
Place Find(std::string_view path, std::uint32_t start = NoNode) {
  if (Memory.nodeCount == 0) {
    ResetMemoryMachine();  // a machine never reset holds the root folder only
  }
  Place place;
  if (path.empty()) {
    place.error = ENOENT;
    return place;
  }
  if (path.size() >= PATH_MAX) {
    place.error = ENAMETOOLONG;
    return place;
  }
  // An absolute path pays no heed to `start`.
  std::uint32_t at = path[0] == '/' ? RootNode : start != NoNode ? start : Memory.workingFolder;
  place.closingSlash = path.back() == '/';
  std::string_view rest = path;
  for (;;) {
    while (!rest.empty() && rest[0] == '/') {
      rest.remove_prefix(1);
    }
    // In /a/b/ the first round takes a and leaves /b/, the second takes b and leaves /. Only
    // slashes are left then, so b is the last component, and the closing slash is remembered
    // apart.
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    const bool last = rest.find_first_not_of('/') == std::string_view::npos;
    if (component.size() > NAME_MAX) {
      place.error = ENAMETOOLONG;
      return place;
    }
    std::uint32_t next = NoNode;
    if (component.empty() || component == ".") {
      next = at;
    } else if (component == "..") {
      // The root is its own parent, so a path cannot climb above it.
      next = at == RootNode ? RootNode : Memory.nodes[at].parent;
    } else {
      next = Lookup(at, component);
    }
    // A last name that is missing is no error here, because open, link and rename need the place
    // of a name that does not exist yet. The caller must look at both error and node.
    if (last) {
      place.folder = at;
      const bool named = !component.empty() && component != "." && component != "..";
      place.name = named ? component : std::string_view();
      place.node = next;
      if (place.closingSlash && next != NoNode && !Memory.nodes[next].folder) {
        place.error = ENOTDIR;
      }
      return place;
    }
    if (next == NoNode) {
      place.error = ENOENT;
      return place;
    }
    if (!Memory.nodes[next].folder) {
      place.error = ENOTDIR;
      return place;
    }
    at = next;
  }
}

// Only the owner's bit counts, here and in Readable, since the machine knows no users: a file of
// mode 0044 cannot be read.
bool Writable(std::uint32_t node) {
  return (Memory.nodes[node].permissions & 0200) != 0;
}

bool Readable(std::uint32_t node) {
  return (Memory.nodes[node].permissions & 0400) != 0;
}

// Sets each field by hand, because the node may be left from before a reset; a field added to Node
// must be set here too. The caller still has to give the node its name and links.
std::uint32_t NewNode(bool folder, mode_t permissions, std::uint32_t parent) {
  if (Memory.nodeCount == Memory.nodes.size()) {
    Memory.nodes.emplace_back();
  }
  Node& node = Memory.nodes[Memory.nodeCount];
  node.folder = folder;
  node.live = true;
  node.permissions = permissions & 07777;
  node.links = 0;
  node.openHandles = 0;
  node.parent = parent;
  node.name = 0;
  node.entryCount = 0;
  node.bytes.clear();
  return Memory.nodeCount++;
}

// A new file or folder under its first name.
std::uint32_t NewEntry(std::uint32_t folder, std::string_view text, bool isFolder,
                       mode_t permissions) {
  // A file keeps no parent, since its names may stand in several folders.
  const std::uint32_t node = NewNode(isFolder, permissions, isFolder ? folder : NoNode);
  Memory.nodes[node].links = 1;
  Memory.nodes[node].name = AddName(folder, text, node);
  return node;
}

// A file that has lost its last name and handle gives its bytes back.
void ReleaseIfUnused(std::uint32_t node) {
  // `live` keeps the bytes from being given back twice. The node stays out of use until the next
  // reset, so within a run no other file gets its inode number.
  Node& file = Memory.nodes[node];
  if (file.links == 0 && file.openHandles == 0 && file.live) {
    file.live = false;
    Memory.bytesHeld -= file.bytes.size();
    file.bytes.clear();
  }
}

// The name must be there, as Find has shown the callers; otherwise the links of node 0 would be
// counted down.
void DropName(std::uint32_t folder, std::string_view name) {
  const std::uint32_t node = RemoveName(folder, name);
  --Memory.nodes[node].links;
  ReleaseIfUnused(node);
}

// A folder shows 2 links and 4096 bytes whatever it holds. All nodes share one device number, so
// st_ino alone tells whether two paths lead to one file.
void Describe(std::uint32_t index, struct stat* status) {
  const Node& node = Memory.nodes[index];
  *status = {};
  status->st_dev = MemoryDevice;
  status->st_ino = index;
  status->st_mode = (node.folder ? S_IFDIR : S_IFREG) | node.permissions;
  status->st_nlink = node.folder ? 2 : node.links;
  status->st_size = static_cast<off_t>(node.folder ? 4096 : node.bytes.size());
  status->st_blksize = 4096;
}

// Gives null for a closed handle, for one out of range and for 0 to 2, whose slot would be
// negative; a call that serves those must do so before it asks here. The pointer goes bad when an
// open adds a slot.
OpenFile* Opened(int handle) {
  const int slot = handle - FirstFileHandle;
  if (slot < 0 || slot >= static_cast<int>(Memory.handles.size()) ||
      Memory.handles[static_cast<std::size_t>(slot)].node == NoNode) {
    return nullptr;
  }
  return &Memory.handles[static_cast<std::size_t>(slot)];
}

// The open that the faults name fails.
bool OpenFaultStrikes(int flags) {
  // With createsOnly, opens without O_CREAT are not even counted.
  if (Memory.faults.failingOpen == 0 || (Memory.faults.createsOnly && (flags & O_CREAT) == 0)) {
    return false;
  }
  // Counted from 1 since the faults were set. With failingOpen 2 the second open fails and the
  // third goes through, because the count has moved on.
  if (++Memory.opensCounted != Memory.faults.failingOpen) {
    return false;
  }
  Memory.faultStruck = true;
  return true;
}

// The folder a relative path of an *at call starts from: NoNode for AT_FDCWD (the working
// folder); false with errno set when the handle is not an open folder.
bool StartOf(int folder, std::uint32_t& start) {
  start = NoNode;
  if (folder == AT_FDCWD) {
    return true;
  }
  const OpenFile* opened = Opened(folder);
  if (opened == nullptr) {
    errno = EBADF;
    return false;
  }
  if (!Memory.nodes[opened->node].folder) {
    errno = ENOTDIR;
    return false;
  }
  start = opened->node;
  return true;
}

// All the checks come before the first change, so an open that fails neither leaves a new file
// behind nor empties an old one.
int OpenFrom(int folder, const char* path, int flags, mode_t mode) {
  if (OpenFaultStrikes(flags)) {
    return Fail(Memory.faults.openError);
  }
  // The handle is taken before the path is looked at, as the kernel does.
  if (Memory.handlesOpen >= Memory.settings.openLimit) {
    return Fail(EMFILE);
  }
  std::uint32_t start = NoNode;
  if (!StartOf(folder, start)) {
    return -1;
  }
  const Place place = Find(path, start);
  if (place.error != 0) {
    return Fail(place.error);
  }
  const int access = flags & O_ACCMODE;
  std::uint32_t node = place.node;
  if (node != NoNode) {
    const Node& existing = Memory.nodes[node];
    if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
      return Fail(EEXIST);
    }
    if ((flags & O_DIRECTORY) != 0 && !existing.folder) {
      return Fail(ENOTDIR);
    }
    if (existing.folder && access != O_RDONLY) {
      return Fail(EISDIR);
    }
    // Asked of an existing file only: a file created with mode 0444 can still be written through
    // the handle that created it.
    if ((access != O_WRONLY && !Readable(node)) || (access != O_RDONLY && !Writable(node))) {
      return Fail(EACCES);
    }
  } else {
    if ((flags & O_CREAT) == 0) {
      return Fail(ENOENT);
    }
    if (place.name.empty() || place.closingSlash) {
      return Fail(EISDIR);
    }
    // A new name changes the folder, so it is the folder that must be writable.
    if (!Writable(place.folder)) {
      return Fail(EACCES);
    }
  }
  if (node == NoNode) {
    node = NewEntry(place.folder, place.name, false, mode & ~Umask);
  }
  // The size must be given back before clear forgets it.
  if ((flags & O_TRUNC) != 0 && access != O_RDONLY && !Memory.nodes[node].folder) {
    Memory.bytesHeld -= Memory.nodes[node].bytes.size();
    Memory.nodes[node].bytes.clear();
  }
  // The lowest free number is given, as POSIX asks: with 3, 4 and 5 open, closing 4 makes the next
  // open give 4.
  auto free = std::find_if(Memory.handles.begin(), Memory.handles.end(),
                           [](const OpenFile& file) { return file.node == NoNode; });
  if (free == Memory.handles.end()) {
    // The insertion may move the slots, so the iterator is taken anew.
    free = Memory.handles.insert(free, OpenFile{});
  }
  *free = OpenFile{node, access, 0};
  ++Memory.nodes[node].openHandles;
  ++Memory.handlesOpen;
  return FirstFileHandle + static_cast<int>(free - Memory.handles.begin());
}

// The mode is read only with O_CREAT, because callers pass it only then, and reading an argument
// that was not passed is undefined. It is fetched as an int, the type a narrower mode_t is
// promoted to on its way through the dots.
mode_t ModeOf(int flags, va_list rest) {
  return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
}

int MemoryOpen(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenFrom(AT_FDCWD, path, flags, mode);
}

int MemoryOpenat(int folder, const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  return OpenFrom(folder, path, flags, mode);
}

// Serves both read and pread, and so leaves the handle's own offset to the caller.
ssize_t ReadAt(OpenFile& file, void* bytes, std::size_t capacity, std::uint64_t offset) {
  const Node& node = Memory.nodes[file.node];
  if (node.folder) {
    return Fail(EISDIR);
  }
  if (file.access == O_WRONLY) {
    return Fail(EBADF);
  }
  // Reading at or past the end gives 0, and this also keeps the subtraction below from wrapping.
  // In a file of 10 bytes, 5 asked for at offset 8 give 2.
  if (offset >= node.bytes.size()) {
    return 0;
  }
  const std::size_t count = std::min<std::size_t>(capacity, node.bytes.size() - offset);
  std::memcpy(bytes, node.bytes.data() + offset, count);
  return static_cast<ssize_t>(count);
}

ssize_t MemoryRead(int handle, void* bytes, std::size_t capacity) {
  if (handle == STDIN_FILENO) {
    // What is typed is settled at the reset; once it is used up, each read gives 0, the end of the
    // input.
    const std::size_t count = std::min(capacity, Memory.keyboard.size() - Memory.keyboardPosition);
    std::memcpy(bytes, Memory.keyboard.data() + Memory.keyboardPosition, count);
    Memory.keyboardPosition += count;
    return static_cast<ssize_t>(count);
  }
  OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  const ssize_t count = ReadAt(*file, bytes, capacity, file->offset);
  // A failure's -1 must not reach the unsigned offset, and it leaves the position where it was.
  if (count > 0) {
    file->offset += static_cast<std::uint64_t>(count);
  }
  return count;
}

ssize_t MemoryPread(int handle, void* bytes, std::size_t capacity, off_t offset) {
  if (handle >= 0 && handle < FirstFileHandle) {
    return Fail(ESPIPE);
  }
  OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  if (offset < 0) {
    return Fail(EINVAL);
  }
  return ReadAt(*file, bytes, capacity, static_cast<std::uint64_t>(offset));
}

// How many of `count` bytes the disk still takes, by its capacity and the injected fault.
std::size_t Room(std::size_t count, std::size_t growth) {
  std::size_t room = count;
  // Taking away the smaller of the two stops at 0 instead of wrapping. With bytesBeforeFull 10, 8
  // bytes written and 5 asked for, faultRoom is 2: two bytes are taken and the fault has struck.
  const std::uint64_t faultRoom =
      Memory.faults.bytesBeforeFull -
      std::min(Memory.faults.bytesBeforeFull, Memory.bytesWrittenSinceFaults);
  if (faultRoom < room) {
    room = static_cast<std::size_t>(faultRoom);
    Memory.faultStruck = true;
  }
  // Writing over old bytes needs no room. With 3 bytes left, a write of 10 that starts inside the
  // file and would grow it by 6 takes 10 - (6 - 3) = 7: 4 old bytes and 3 new. The held bytes can
  // exceed the capacity after MemoryWriteFile, hence the min.
  const std::uint64_t capacityRoom =
      Memory.settings.capacity - std::min(Memory.settings.capacity, Memory.bytesHeld);
  if (growth > capacityRoom) {
    room = std::min(room, count - (growth - static_cast<std::size_t>(capacityRoom)));
  }
  return room;
}

ssize_t MemoryWrite(int handle, const void* bytes, std::size_t count) {
  // The console takes all it is given, kept or not, and counts neither against the capacity nor
  // towards the injected fault.
  if (handle == STDOUT_FILENO || handle == STDERR_FILENO) {
    if (Memory.settings.keepConsole) {
      (handle == STDOUT_FILENO ? Memory.console : Memory.errors)
          .append(static_cast<const char*>(bytes), count);
    }
    return static_cast<ssize_t>(count);
  }
  OpenFile* file = Opened(handle);
  if (file == nullptr || file->access == O_RDONLY) {
    return Fail(EBADF);
  }
  Node& node = Memory.nodes[file->node];
  const std::uint64_t end = file->offset + count;
  const std::size_t growth =
      end > node.bytes.size() ? static_cast<std::size_t>(end - node.bytes.size()) : 0;
  const std::size_t taken = Room(count, growth);
  // A disk that fills up midway gives a short write, as write(2) does, and the next call, finding
  // no room at all, fails. Writing 0 bytes succeeds.
  if (taken == 0 && count > 0) {
    return Fail(ENOSPC);
  }
  // The bytes must exist before they are copied into. resize fills a gap left by a seek past the
  // end with zeros.
  if (file->offset + taken > node.bytes.size()) {
    Memory.bytesHeld += file->offset + taken - node.bytes.size();
    node.bytes.resize(static_cast<std::size_t>(file->offset + taken));
  }
  std::memcpy(node.bytes.data() + file->offset, bytes, taken);
  file->offset += taken;
  Memory.bytesWrittenSinceFaults += taken;
  return static_cast<ssize_t>(taken);
}

off_t MemoryLseek(int handle, off_t offset, int whence) {
  if (handle >= 0 && handle < FirstFileHandle) {
    return Fail(ESPIPE);
  }
  OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  off_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<off_t>(file->offset);
  } else if (whence == SEEK_END) {
    base = static_cast<off_t>(Memory.nodes[file->node].bytes.size());
  } else if (whence != SEEK_SET) {
    return Fail(EINVAL);
  }
  // A position past the end is allowed and leaves the size alone; only a later write makes the
  // file longer.
  if (base + offset < 0) {
    return Fail(EINVAL);
  }
  file->offset = static_cast<std::uint64_t>(base + offset);
  return base + offset;
}

int MemoryClose(int handle) {
  // Closing the keyboard or the console succeeds and changes nothing, so they can still be used
  // afterwards.
  if (handle >= 0 && handle < FirstFileHandle) {
    return 0;
  }
  OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  // Kept because clearing the slot's node is what frees it. The count of open handles must be down
  // before ReleaseIfUnused looks at it.
  const std::uint32_t node = file->node;
  file->node = NoNode;
  --Memory.handlesOpen;
  --Memory.nodes[node].openHandles;
  ReleaseIfUnused(node);
  return 0;
}

int MemoryFstat(int handle, struct stat* status) {
  if (handle >= 0 && handle < FirstFileHandle) {
    *status = {};
    // A character device, as a terminal is, and not a plain file.
    status->st_mode = S_IFCHR | 0620;
    return 0;
  }
  const OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  Describe(file->node, status);
  return 0;
}

int MemoryFtruncate(int handle, off_t length) {
  OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  if (file->access == O_RDONLY || Memory.nodes[file->node].folder || length < 0) {
    return Fail(EINVAL);
  }
  std::string& bytes = Memory.nodes[file->node].bytes;
  // Cutting 100 bytes to 40 gives 60 back. Added bytes are zeros, and the offsets of open handles
  // stay where they were.
  Memory.bytesHeld -= bytes.size();
  bytes.resize(static_cast<std::size_t>(length));
  Memory.bytesHeld += bytes.size();
  return 0;
}

int MemoryFchmod(int handle, mode_t mode) {
  const OpenFile* file = Opened(handle);
  if (file == nullptr) {
    return Fail(EBADF);
  }
  // Handles already open keep their access, since permissions are asked only at the open.
  Memory.nodes[file->node].permissions = mode & 07777;
  return 0;
}

// Every run holds its locks at once: no other run shares the memory.
int MemoryFlock(int handle, int) {
  return Opened(handle) == nullptr ? Fail(EBADF) : 0;
}

// No entry of the memory machine is a link: stat and lstat are one.
int MemoryFstatat(int folder, const char* path, struct stat* status, int) {
  std::uint32_t start = NoNode;
  if (!StartOf(folder, start)) {
    return -1;
  }
  const Place place = Find(path, start);
  if (place.error != 0) {
    return Fail(place.error);
  }
  if (place.node == NoNode) {
    return Fail(ENOENT);
  }
  Describe(place.node, status);
  return 0;
}

int MemoryStat(const char* path, struct stat* status) {
  return MemoryFstatat(AT_FDCWD, path, status, 0);
}

int MemoryFaccessat(int folder, const char* path, int mode, int) {
  std::uint32_t start = NoNode;
  if (!StartOf(folder, start)) {
    return -1;
  }
  const Place place = Find(path, start);
  if (place.error != 0) {
    return Fail(place.error);
  }
  if (place.node == NoNode) {
    return Fail(ENOENT);
  }
  // With mode F_OK neither bit is set, so it is enough that the path exists.
  if (((mode & W_OK) != 0 && !Writable(place.node)) ||
      ((mode & R_OK) != 0 && !Readable(place.node))) {
    return Fail(EACCES);
  }
  return 0;
}

int MemoryUnlinkat(int folder, const char* path, int flags) {
  if (flags != 0) {
    return Fail(EINVAL);  // no folder is removed
  }
  std::uint32_t start = NoNode;
  if (!StartOf(folder, start)) {
    return -1;
  }
  const Place place = Find(path, start);
  if (place.error != 0) {
    return Fail(place.error);
  }
  if (place.node == NoNode) {
    return Fail(ENOENT);
  }
  if (Memory.nodes[place.node].folder) {
    return Fail(EISDIR);
  }
  // The folder's permission decides and not the file's, as in POSIX, so a read-only file can be
  // removed. A handle still open on it goes on working until it is closed.
  if (!Writable(place.folder)) {
    return Fail(EACCES);
  }
  DropName(place.folder, place.name);
  return 0;
}

int MemoryUnlink(const char* path) {
  return MemoryUnlinkat(AT_FDCWD, path, 0);
}

// The places of a link's or a rename's two names, as both calls find them: the error of the
// first that cannot be found (the source must exist), else 0.
int FindSourceAndTarget(const char* from, const char* to, Place& source, Place& target,
                        std::uint32_t fromStart = NoNode, std::uint32_t toStart = NoNode) {
  source = Find(from, fromStart);
  if (source.error != 0) {
    return source.error;
  }
  if (source.node == NoNode) {
    return ENOENT;
  }
  target = Find(to, toStart);
  return target.error;
}

int MemoryLinkat(int, const char* from, int, const char* to, int) {
  Place source;
  Place target;
  if (const int error = FindSourceAndTarget(from, to, source, target); error != 0) {
    return Fail(error);
  }
  if (target.node != NoNode) {
    return Fail(EEXIST);
  }
  // A folder has one parent and one name, from which FolderPath builds its path, so it cannot take
  // a second.
  if (Memory.nodes[source.node].folder) {
    return Fail(EPERM);
  }
  if (!Writable(target.folder)) {
    return Fail(EACCES);
  }
  // Both names now lead to one node, so the bytes are shared and not counted again.
  AddName(target.folder, target.name, source.node);
  ++Memory.nodes[source.node].links;
  return 0;
}

int MemoryRenameat(int fromFolder, const char* from, int toFolder, const char* to) {
  std::uint32_t fromStart = NoNode;
  std::uint32_t toStart = NoNode;
  if (!StartOf(fromFolder, fromStart) || !StartOf(toFolder, toStart)) {
    return -1;
  }
  Place source;
  Place target;
  if (const int error = FindSourceAndTarget(from, to, source, target, fromStart, toStart);
      error != 0) {
    return Fail(error);
  }
  if (source.name.empty() || target.name.empty()) {
    return Fail(EBUSY);
  }
  const bool folder = Memory.nodes[source.node].folder;
  if (target.node == source.node) {
    return 0;  // two names of one file: nothing changes
  }
  if (target.node != NoNode) {
    const Node& replaced = Memory.nodes[target.node];
    if (replaced.folder && !folder) {
      return Fail(EISDIR);
    }
    if (!replaced.folder && folder) {
      return Fail(ENOTDIR);
    }
    if (replaced.folder && replaced.entryCount != 0) {
      return Fail(ENOTEMPTY);
    }
  }
  if (!Writable(source.folder) || !Writable(target.folder)) {
    return Fail(EACCES);
  }
  // Climbs from the target's folder to the root. Renaming /a to /a/b/c meets b, then a, which is
  // the source; let through, it would cut the folder off from the root in a circle of parents.
  for (std::uint32_t above = target.folder; folder && above != RootNode;
       above = Memory.nodes[above].parent) {
    if (above == source.node) {
      return Fail(EINVAL);  // a folder cannot go inside itself
    }
  }
  const std::uint32_t node = source.node;
  // Raised first, so that the links go from 1 to 2 and back to 1 and the node is not released on
  // the way. The old target must go before AddName, or the folder would hold the same name twice.
  ++Memory.nodes[node].links;
  if (target.node != NoNode) {
    DropName(target.folder, target.name);
  }
  const std::uint32_t name = AddName(target.folder, target.name, node);
  DropName(source.folder, source.name);
  // Without this, "..", FolderPath and later climbs would still lead through the old place.
  if (folder) {
    Memory.nodes[node].parent = target.folder;
    Memory.nodes[node].name = name;
  }
  return 0;
}

int MemoryRename(const char* from, const char* to) {
  return MemoryRenameat(AT_FDCWD, from, AT_FDCWD, to);
}

int MemoryListFolder(const char* path, FolderVisitor visit, void* context) {
  const Place place = Find(path);
  if (place.error != 0) {
    return Fail(place.error);
  }
  if (place.node == NoNode) {
    return Fail(ENOENT);
  }
  if (!Memory.nodes[place.node].folder) {
    return Fail(ENOTDIR);
  }
  // The names are views into the machine's own, so visit must not create entries while the listing
  // runs.
  for (std::string_view name : NamesIn(place.node)) {
    visit(context, name);
  }
  return 0;
}

int MemoryListFolderAt(int folder, KindFolderVisitor visit, void* context) {
  std::uint32_t start = NoNode;
  if (!StartOf(folder, start)) {
    return -1;
  }
  // With AT_FDCWD StartOf leaves NoNode, which Find would turn into the working folder; no path is
  // looked up here, so it is done by hand.
  const std::uint32_t node = start == NoNode ? Memory.workingFolder : start;
  if (!Readable(node)) {
    return Fail(EACCES);
  }
  // In the order the names were given, one order a disk's listing may give.
  for (std::uint32_t i = 0; i < Memory.nameCount; ++i) {
    const Name& name = Memory.names[i];
    if (name.node != NoNode && name.folder == node) {
      visit(context, name.text,
            Memory.nodes[name.node].folder ? ListedKind::Folder : ListedKind::File);
    }
  }
  return 0;
}

// The absolute path of a folder, from the names that lead to it.
std::string FolderPath(std::uint32_t folder) {
  // Climbs to the root and puts each name in front: /b first, then /a/b. The root adds nothing, so
  // an empty result means the root itself.
  std::string path;
  while (folder != RootNode) {
    path.insert(0, "/" + Memory.names[Memory.nodes[folder].name].text);
    folder = Memory.nodes[folder].parent;
  }
  return path.empty() ? "/" : path;
}

char* MemoryRealpath(const char* path, char* resolved) {
  const Place place = Find(path);
  if (place.error != 0 || place.node == NoNode) {
    errno = place.error != 0 ? place.error : ENOENT;
    return nullptr;
  }
  std::string result;
  if (Memory.nodes[place.node].folder) {
    result = FolderPath(place.node);
  } else {
    // A file may have several names, so its path is built from the name that was asked for and the
    // folder it stands in.
    result = FolderPath(place.folder);
    // The root already ends in a slash, and a second one would give //name.
    if (result != "/") {
      result += '/';
    }
    result += place.name;
  }
  std::memcpy(resolved, result.c_str(), result.size() + 1);
  return resolved;
}

char* MemoryGetcwd(char* path, std::size_t capacity) {
  const std::string folder = FolderPath(Memory.workingFolder);
  // One more for the closing zero: /a needs a capacity of 3.
  if (folder.size() + 1 > capacity) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return path;
}

char* MemoryGetenv(const char* name) {
  // The pointer leads into the stored value, and holds until that variable is changed or the
  // machine is reset.
  const auto found = Memory.environment.find(std::string_view(name));
  return found == Memory.environment.end() ? nullptr : found->second.data();
}

pid_t MemoryGetpid() {
  return Memory.settings.process;
}

// The machine runs one process: every other number is a process that has ended.
int MemoryKill(pid_t process, int signal) {
  if (process != Memory.settings.process || signal != 0) {
    return Fail(process != Memory.settings.process ? ESRCH : EPERM);
  }
  return 0;
}

// The clock stands still: the console shows its output at line ends and reads only.
int MemoryClockGettime(clockid_t, timespec* now) {
  *now = timespec{};
  return 0;
}

CalendarDate MemoryToday() {
  return Memory.settings.today;
}

// The node at a path for the setting-up calls, NoNode when there is none.
std::uint32_t NodeAt(std::string_view path) {
  const Place place = Find(path);
  return place.error == 0 ? place.node : NoNode;
}

}  // namespace

// An entry left out here would be a null pointer, so a new entry in Machine needs its function
// here as well.
const Machine MemoryMachine = {
    .open = MemoryOpen,
    .openat = MemoryOpenat,
    .read = MemoryRead,
    .pread = MemoryPread,
    .write = MemoryWrite,
    .lseek = MemoryLseek,
    .close = MemoryClose,
    .fstat = MemoryFstat,
    .ftruncate = MemoryFtruncate,
    .fchmod = MemoryFchmod,
    .flock = MemoryFlock,
    .stat = MemoryStat,
    .lstat = MemoryStat,
    .fstatat = MemoryFstatat,
    .faccessat = MemoryFaccessat,
    .unlink = MemoryUnlink,
    .unlinkat = MemoryUnlinkat,
    .linkat = MemoryLinkat,
    .rename = MemoryRename,
    .renameat = MemoryRenameat,
    .listFolder = MemoryListFolder,
    .listFolderAt = MemoryListFolderAt,
    .realpath = MemoryRealpath,
    .getcwd = MemoryGetcwd,
    .getenv = MemoryGetenv,
    .getpid = MemoryGetpid,
    .kill = MemoryKill,
    .clock_gettime = MemoryClockGettime,
    .today = MemoryToday,
};

void ResetMemoryMachine(const MemorySettings& settings) {
  Memory.settings = settings;
  Memory.faults = MemoryFaults{};
  Memory.faultStruck = false;
  Memory.opensCounted = 0;
  Memory.bytesWrittenSinceFaults = 0;
  Memory.bytesHeld = 0;
  // Nodes and names are only counted back to none; the slots stay, and NewNode and AddName fill
  // them again.
  Memory.nodeCount = 0;
  // These two must come first and in this order, since their place gives them the numbers NoNode
  // and RootNode.
  NewNode(false, 0, NoNode);  // no node
  NewNode(true, 0755, RootNode);
  Memory.nodes[RootNode].links = 1;
  Memory.nameCount = 0;
  Memory.freeName = 0;
  // Keeps the size the table has grown to, but at least 64, so it stays the power of two that
  // ChainOf needs.
  Memory.chains.assign(std::max<std::size_t>(Memory.chains.size(), 64), 0);
  Memory.handles.clear();
  Memory.handlesOpen = 0;
  Memory.workingFolder = RootNode;
  Memory.environment.clear();
  Memory.keyboard.assign(settings.keyboard);
  Memory.keyboardPosition = 0;
  Memory.console.clear();
  Memory.errors.clear();
}

// The counts start again, so the faults are measured from this call on, and opens and writes made
// before it do not use them up.
void SetMemoryFaults(const MemoryFaults& faults) {
  Memory.faults = faults;
  Memory.faultStruck = false;
  Memory.opensCounted = 0;
  Memory.bytesWrittenSinceFaults = 0;
}

// Stays true until the faults are set again or the machine is reset.
bool MemoryFaultStruck() {
  return Memory.faultStruck;
}

// Starts from the root whatever the working folder is, so a/b and /a/b are the same. It looks
// names up without Find, so the machine must have been reset before.
void MemoryMakeFolder(std::string_view path) {
  std::uint32_t at = RootNode;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    const std::string_view name = path.substr(start, end - start);
    start = end + 1;
    // In /a//b the pieces before a and between the two slashes are empty and make no folder.
    if (name.empty()) {
      continue;
    }
    const std::uint32_t found = Lookup(at, name);
    at = found != NoNode ? found : NewEntry(at, name, true, 0755);
  }
}

// For /a/b.txt the folder /a is made first, so that Find has a place to give the new file.
void MemoryWriteFile(std::string_view path, std::string_view bytes) {
  const std::size_t slash = path.rfind('/');
  MemoryMakeFolder(path.substr(0, slash));
  const Place place = Find(path);
  std::uint32_t node = place.node;
  if (node == NoNode) {
    node = NewEntry(place.folder, place.name, false, 0644);
  }
  // Counted as held but not refused, even past the capacity.
  Memory.bytesHeld += bytes.size();
  Memory.bytesHeld -= Memory.nodes[node].bytes.size();
  Memory.nodes[node].bytes.assign(bytes);
}

// Leaves `bytes` as they were when it gives false.
bool MemoryReadFile(std::string_view path, std::string& bytes) {
  const std::uint32_t node = NodeAt(path);
  if (node == NoNode || Memory.nodes[node].folder) {
    return false;
  }
  bytes = Memory.nodes[node].bytes;
  return true;
}

// The names are copied, so they outlast later changes. A missing path and an empty folder give the
// same empty list.
std::vector<std::string> MemoryFolderNames(std::string_view path) {
  std::vector<std::string> names;
  const std::uint32_t node = NodeAt(path);
  if (node != NoNode && Memory.nodes[node].folder) {
    for (std::string_view name : NamesIn(node)) {
      names.emplace_back(name);
    }
  }
  return names;
}

// A path that leads nowhere is passed over without a sign.
void MemorySetPermissions(std::string_view path, mode_t permissions) {
  const std::uint32_t node = NodeAt(path);
  if (node != NoNode) {
    Memory.nodes[node].permissions = permissions & 07777;
  }
}

void MemoryChangeFolder(std::string_view path) {
  MemoryMakeFolder(path);
  Memory.workingFolder = NodeAt(path);
}

// An empty value takes the variable away, so MemoryGetenv then gives null and not an empty text.
void MemorySetEnvironment(std::string_view name, std::string_view value) {
  if (value.empty()) {
    const auto found = Memory.environment.find(name);
    if (found != Memory.environment.end()) {
      Memory.environment.erase(found);
    }
    return;
  }
  Memory.environment.insert_or_assign(std::string(name), std::string(value));
}

// Empty unless the settings keep the console. The view is good until the next write to the console
// or the next reset.
std::string_view MemoryConsoleText() {
  return Memory.console;
}

std::string_view MemoryErrorText() {
  return Memory.errors;
}

}  // namespace kin
