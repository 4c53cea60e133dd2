// Text files read and written line by line through large buffers, byte files for copies,
// attribute queries and deletion, all named by full DOS names.
// Read: a line ends at CR, CR LF or a lone LF; code 26 ends the file; at most 255
// characters of a line are kept and the rest of it is skipped; a UTF-8 byte-order mark
// at the very start is skipped. Write: each line ends in CR LF.
// Steps that can fail return 0 or a DOS error number, and note the file for the diagnostic
// of a runtime error; reads and writes of text files end the program with RuntimeError on
// an error of the host.
// Nothing is ever written through a symbolic link or into a file protected as the input or
// the output of the run: a link at a name that is created is replaced as a name.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/bounded_text.h"
#include "platform/host_names.h"
#include "platform/machine.h"

namespace kin {

inline constexpr std::size_t FileBufferSize = 1 << 16;

struct TextOutput;

struct TextInput {
  int handle = -1;
  Text name;  // as opened, for the diagnostic of a failure
  std::size_t position = 0;
  std::size_t filled = 0;
  std::uint64_t bufferOffset = 0;  // where in the file the buffer's first byte stands
  bool endOfData = false;          // the host has no more bytes, or code 26 was met
  // The byte-order mark test is still to come; only while the buffer holds nothing
  // (`filled` is 0), which the short-line read counts on.
  bool startOfFile = true;
  // Reads at its own offset from the handle of another input, which it never closes.
  bool sharesHandle = false;
  // A line longer than 255 characters is handed on in pieces of 255 rather than cut;
  // `lineGoesOn` tells that the piece just read is followed by more of its line.
  bool longLinesInPieces = false;
  bool lineGoesOn = false;
  // The buffer holds the whole file from its first byte: a rewind reads nothing again.
  bool heldWhole = false;
  // What the open told of the file, so that asking again needs no call: 1 a regular file,
  // 0 anything else, -1 untold.
  signed char regularAtOpen = -1;
  Text spill;  // a line that runs over the end of the buffer
  char buffer[FileBufferSize];
};

// Never waits for a writer: a FIFO opens at once (and is then no regular file).
int OpenTextInput(TextInput& file, std::string_view fullDosName);
// OpenTextInput for the input of a run: an entry that cannot be opened for reading at all
// (a socket) is opened as a name only, so IsRegularFile refuses it as it refuses a FIFO.
int OpenRunInput(TextInput& file, std::string_view fullDosName);
// The same at the host name that ResolveHostName gives for the name. A regular file that the
// buffer holds is read whole at once, so that its end needs no further read.
int OpenTextInputAt(TextInput& file, std::string_view fullDosName, const HostName& host);
// Back to the first line, as if the file had been opened again.
int RewindTextInput(TextInput& file);
// A second reader of an open input, with a buffer and an offset of its own: the input's
// lines are read on as before whatever this one reads.
void ShareTextInput(TextInput& reader, const TextInput& source);
// Where in the file the next line starts; a reader that shares its handle goes there.
std::uint64_t TextOffset(const TextInput& file);
void SeekTextInput(TextInput& reader, std::uint64_t offset);
// The open input is a regular file, not a FIFO, a device or a socket.
bool IsRegularFile(const TextInput& file);

// What tells that an input has changed: which file it is, its size, its last modification.
struct InputStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};
// The stamp of the open input as it is now.
InputStamp StampOf(const TextInput& file);
// The open input still has the stamp, and its name still denotes that file (no other file
// was renamed over it, and it was not removed).
bool InputUnchanged(const TextInput& file, const InputStamp& stamp);
// Reads the next line; false when the file has no more lines.
bool ReadTextLine(TextInput& file, Text& line);
// ReadTextLineView for any line: at the start of the file, near the end of the buffer, a
// long line, code 26. ReadTextLineView reads the common short line itself.
bool ReadAnyTextLineView(TextInput& file, std::string_view& line);

// Code 26 ends a text file.
inline constexpr char EndOfTextMark = 26;

// Most lines are short and stand whole in the buffer, their line end with a byte after it
// among the next bytes read: such a line is found here, where the line is read, sixteen
// bytes at a time, in the first `ShortLineReach` bytes. Any other goes the general way.
inline constexpr std::size_t ShortLineReach = 256;

// Reads the next line as ReadTextLineView does when it is a short line that stands whole in
// the buffer; false, and nothing read, for any other line or at the end of the file.
inline bool ReadShortTextLine(TextInput& file, std::string_view& line) {
#if defined(__SSE2__)
  // At the start of the file the buffer holds nothing yet.
  if (file.position + ShortLineReach < file.filled) {
    const char* start = file.buffer + file.position;
    // The codes up to 26 are found at once, 32 bytes at a time, which holds most lines whole;
    // the few of them that end no line (a tab, most control codes) are passed over one by one.
    const __m128i endMarks = _mm_set1_epi8(EndOfTextMark);
    const auto lowCodes = [&](std::size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
      return static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, endMarks), endMarks)));
    };
    for (std::size_t block = 0; block < ShortLineReach; block += 32) {
      for (unsigned mask = lowCodes(block) | lowCodes(block + 16) << 16; mask != 0;
           mask &= mask - 1) {
        const char* stop = start + block + __builtin_ctz(mask);
        // A line feed right after the carriage return belongs to the line end.
        std::uint16_t ends;
        std::memcpy(&ends, stop, sizeof ends);
        std::size_t step = 2;
        if (ends != ('\r' | '\n' << 8)) {
          if (*stop == EndOfTextMark) {
            return false;
          }
          if (*stop != '\r' && *stop != '\n') {
            continue;
          }
          step = 1;
        }
        const auto length = static_cast<std::size_t>(stop - start);
        line = std::string_view(start, length);
        file.position += length + step;
        file.lineGoesOn = false;
        return true;
      }
    }
  }
#else
  static_cast<void>(file);
  static_cast<void>(line);
#endif
  return false;
}

// The same without a copy: the line as a view into the file's buffer, valid until the next
// read of that file.
inline bool ReadTextLineView(TextInput& file, std::string_view& line) {
  return ReadShortTextLine(file, line) || ReadAnyTextLineView(file, line);
}

// The bytes of the file from where it stands, one buffer at a time and with no line read (the
// byte-order mark at the start passed over, code 26 ending them); false at the end. The block
// is valid until the next read of the file.
bool ReadTextBlock(TextInput& file, std::string_view& block);
// True when no further line can be read.
bool AtEndOfText(TextInput& file);
// The file begins with a UTF-16 byte-order mark, or its first line has a zero byte in every
// other position (UTF-16 without the mark); checked right after opening.
bool LooksLikeUtf16(TextInput& file);
int CloseTextInput(TextInput& file);

struct TextOutput {
  int handle = -1;
  Text name;  // as created, for the diagnostic of a failure
  // An earlier file of the name is being written over: it is cut to what was written.
  bool overwriting = false;
  std::uint64_t bytesWritten = 0;
  std::size_t filled = 0;
  // Written under a temporary name beside the target until CommitTextOutput renames it.
  bool replacing = false;
  // Made by CreateTextOutputKeepingAt where an earlier file of its own stood (at
  // `targetName`): that file, open for reading, while all that is written stays in the
  // buffer; the output is written aside under `temporaryName` once it outgrows the buffer, or
  // at its close when it does not hold the earlier file's very bytes.
  int earlier = -1;
  HostName temporaryName;
  HostName targetName;
  char buffer[FileBufferSize];
};

// Creates the file, replacing a file of that name: an earlier file that has no other name is
// written over and cut to its new length; anything else (a link, a second name of a file) is
// removed first, as a name, so the new file is always a file of its own.
int CreateTextOutput(TextOutput& file, std::string_view fullDosName);
// The same at the host name that ResolveHostName gives for the name, for the many files a
// run creates in one folder; every rule of CreateTextOutput holds.
int CreateTextOutputAt(TextOutput& file, std::string_view fullDosName, const HostName& host);
// Creates a converter's output under a temporary name in the target's folder; the target
// stays as it was until CommitTextOutput. Refused as for a plain create when the target is
// a folder or a file that may not be written.
int CreateReplacingOutput(TextOutput& file, std::string_view fullDosName);
// Writes out and closes a replacing output, keeps an existing target under a backup name
// that nothing stands at ("NAME~", else "NAME.~N~" one above the highest number beside it)
// and renames the temporary file into place.
int CommitTextOutput(TextOutput& file);
// Writes out what the buffer holds, so that a full disk shows before another file is
// committed; 0 or the DOS number of the failure.
int FlushTextOutput(TextOutput& file);
// The longest line the converters build.
inline constexpr std::size_t LongestLine = 255;

// The line and CR LF.
void WriteTextLine(TextOutput& file, std::string_view line);
// The pieces one after the other as one line, cut at 255 characters, and CR LF.
void WriteTextLine(TextOutput& file, std::initializer_list<std::string_view> pieces);

// A line built where it is written, in the file's buffer: StartTextLine makes room for
// `length` characters (at most LongestLine) and the line end, writing out the buffer first
// when it has less, as WriteTextLine does for a line of that length (for pieces it makes
// room for LongestLine). PutLinePiece copies a piece into the line, which the caller keeps
// within that room; EndTextLine ends it at `end` with CR LF.
char* StartTextLine(TextOutput& file, std::size_t length = LongestLine);
char* PutLinePiece(char* to, std::string_view piece);
void EndTextLine(TextOutput& file, char* end);
// The bytes as they are, no line end.
void WriteTextBytes(TextOutput& file, std::string_view bytes);
// Writes out and closes the file; a replacing output not yet committed is removed instead,
// and its target stays as it was.
int CloseTextOutput(TextOutput& file);
bool TextOutputOpen(const TextOutput& file);
// Before a fatal error ends the program: plain outputs write out what they hold, replacing
// outputs are removed, so no target is left cut.
void SettleOpenOutputs();
// Removes the temporary files of replacing outputs and the scratch file; only calls that a
// signal handler may make.
void RemoveUnfinishedOutputs();
// A file of the run's own that an interrupted run removes too (kinexpt's note file); an
// empty name forgets it.
void SetScratchFile(std::string_view fullDosName);

struct ByteFile {
  int handle = -1;
  Text name;                 // as opened, for the diagnostic of a failure
  bool overwriting = false;  // as for a text output
  std::uint64_t bytesWritten = 0;
};

int OpenByteInput(ByteFile& file, std::string_view fullDosName);
int CreateByteOutput(ByteFile& file, std::string_view fullDosName);
// Reads up to `capacity` bytes; the count read, 0 at the end. A host error is fatal.
std::size_t ReadBytes(ByteFile& file, char* bytes, std::size_t capacity);
// Writes the bytes; the count written, fewer when the disk is full. Other errors are fatal.
std::size_t WriteBytes(ByteFile& file, const char* bytes, std::size_t count);
int CloseByteFile(ByteFile& file);

// What a run notes of a file it created, to know it again: its device and inode.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
// The identity of the file an open output writes.
FileIdentity IdentityOf(const TextOutput& file);
// Opens for reading, at the host name that ResolveHostName gives for the name, only the file
// of the identity: no link is followed and nothing waits for a writer; a link, a FIFO, a
// device or any other file that now stands at the name is refused as access denied, and not
// a byte of it is read. File not found when nothing stands there.
int OpenOwnTextInputAt(TextInput& file, std::string_view fullDosName, const HostName& host,
                       const FileIdentity& identity);
// The same at the host name of the full DOS name.
int OpenOwnTextInput(TextInput& file, std::string_view fullDosName, const FileIdentity& identity);

// A run's file that keeps an earlier file of its name until the run ends in order. A free name
// is created as it stands (`aside` false). Where a file or a link stands (`aside` true), the
// new file is written aside at the name AsideNameOf gives, with the permissions of the file it
// will replace, and the earlier one stays as it was; while an earlier file of its own may
// prove to hold the very same text, nothing is written at all. Refused as CreateTextOutputAt
// refuses: a folder, a device, a FIFO, a protected file, a file that may not be written.
int CreateTextOutputKeepingAt(TextOutput& file, std::string_view fullDosName, const HostName& host,
                              bool& aside);
// Closes such an output. `kept` tells that the earlier file held the very bytes of the new one:
// it stays as it is, the same file, and nothing was written aside. The identity of the file
// that now holds the text goes to `identity` unless that is null.
int CloseKeepingOutput(TextOutput& file, bool& kept, FileIdentity* identity);
// The name a file is written aside under beside the file at `target`, reached the same way:
// ".NAME.<process>-0.tmp", NAME the last part of the full DOS name as the run spells it.
bool AsideNameOf(const HostName& target, std::string_view fullDosName, HostName& asideName);
// The target's name in a temporary file's name ".NAME.<process>-<n>.tmp" of a process that no
// longer exists (a run killed or crashed): a file such a run left, which no run finishes;
// false for any other name, and for a process that exists, whoever's it is.
bool LeftByEndedRun(std::string_view entry, std::string_view& target);
// The same name alone, for the file name NAME, at `to`: its length, or 0 when it does not fit.
// Only calls that a signal handler may make.
std::size_t AsideFileName(std::string_view name, char* to, std::size_t capacity);
// The file written aside takes the place of the one at `target` (a link there is replaced
// as a name).
int RenameAsideAt(std::string_view fullDosName, const HostName& asideName, const HostName& target);
// Removes the entry `name` of the folder, through its open handle unless that is below 0,
// or the file written aside for that name; only calls that a signal handler may make.
void RemoveInFolderNow(const HostName& folder, int folderHandle, std::string_view name, bool aside);
// A function that removes a run's own files when the run does not end in order, called by
// RemoveUnfinishedOutputs and SettleOpenOutputs; it makes only calls that a signal handler
// may make. Null for none.
using UnfinishedFilesRemover = void (*)();
void SetUnfinishedFilesRemover(UnfinishedFilesRemover remover);

// The file a name denotes (through links) is never written, truncated or replaced by a
// record text file, a note file or a copy: the run's input and an existing output.
void ProtectFromWriting(std::string_view fullDosName);
void ClearProtectedFiles();

// True when the two names are the same name, or denote the same existing file (through
// another drive mapped to the same folder, or a link).
bool SameFile(std::string_view firstDosName, std::string_view secondDosName);
// The entries of the folder of an open handle (a folder lock's) with what the listing
// tells of each; false when it could not be read whole.
bool ListFolderAt(int folderHandle, KindFolderVisitor visit, void* context);

enum class EntryKind { Missing, File, Directory };
EntryKind QueryEntry(std::string_view fullDosName);
int DeleteFile(std::string_view fullDosName);
// The same at the host name that ResolveHostName gives for the name.
EntryKind QueryEntryAt(const HostName& host);
int DeleteFileAt(std::string_view fullDosName, const HostName& host);

// Writes out what the buffer holds; an error of the host ends the program.
void WriteOutTextOutput(TextOutput& file);

// The lines built in place are most of what the converters write: these are inline, so a
// line costs its copies and no calls.

inline char* StartTextLine(TextOutput& file, std::size_t length) {
  if (FileBufferSize - file.filled < length + 2) {
    WriteOutTextOutput(file);
  }
  return file.buffer + file.filled;
}

[[gnu::always_inline]] inline char* PutLinePiece(char* to, std::string_view piece) {
  MoveBytes(to, piece.data(), piece.size());
  return to + piece.size();
}

inline void EndTextLine(TextOutput& file, char* end) {
  end[0] = '\r';
  end[1] = '\n';
  file.filled = static_cast<std::size_t>(end + 2 - file.buffer);
}

}  // namespace kin
