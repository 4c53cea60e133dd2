// Text files read and written line by line through large buffers, byte files for copies,
// attribute queries and deletion, all named by full DOS names.
// Read: a line ends at CR, CR LF or a lone LF; code 26 ends the file; at most 255
// characters of a line are kept and the rest of it is skipped; a UTF-8 byte-order mark
// at the very start is skipped. Write: each line ends in CR LF.
// Steps that can fail return 0 or a DOS error number; reads and writes of text files
// end the program with RuntimeError on an error of the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

inline constexpr std::size_t FileBufferSize = 1 << 16;

struct TextInput {
  int handle = -1;
  std::size_t position = 0;
  std::size_t filled = 0;
  bool endOfData = false;   // the host has no more bytes, or code 26 was met
  bool startOfFile = true;  // the byte-order mark test is still to come
  Text spill;               // a line that runs over the end of the buffer
  char buffer[FileBufferSize];
};

int OpenTextInput(TextInput& file, std::string_view fullDosName);
// Reads the next line; false when the file has no more lines.
bool ReadTextLine(TextInput& file, Text& line);
// The same without a copy: the line as a view into the file's buffer, valid until the next
// read of that file.
bool ReadTextLineView(TextInput& file, std::string_view& line);
// True when no further line can be read.
bool AtEndOfText(TextInput& file);
// The first bytes of the file are a UTF-16 byte-order mark (checked right after opening).
bool StartsWithUtf16Mark(TextInput& file);
int CloseTextInput(TextInput& file);

struct TextOutput {
  int handle = -1;
  std::size_t filled = 0;
  char buffer[FileBufferSize];
};

// Creates the file, replacing a file of that name.
int CreateTextOutput(TextOutput& file, std::string_view fullDosName);
// The longest line the converters build.
inline constexpr std::size_t LongestLine = 255;

// The line and CR LF.
void WriteTextLine(TextOutput& file, std::string_view line);
// The pieces one after the other as one line, cut at 255 characters, and CR LF.
void WriteTextLine(TextOutput& file, std::initializer_list<std::string_view> pieces);
// The bytes as they are, no line end.
void WriteTextBytes(TextOutput& file, std::string_view bytes);
int CloseTextOutput(TextOutput& file);
bool TextOutputOpen(const TextOutput& file);
// Writes out what every open output holds (before a fatal error ends the program).
void FlushOpenOutputs();

struct ByteFile {
  int handle = -1;
};

int OpenByteInput(ByteFile& file, std::string_view fullDosName);
int CreateByteOutput(ByteFile& file, std::string_view fullDosName);
// Reads up to `capacity` bytes; the count read, 0 at the end. A host error is fatal.
std::size_t ReadBytes(ByteFile& file, char* bytes, std::size_t capacity);
// Writes the bytes; the count written, fewer when the disk is full. Other errors are fatal.
std::size_t WriteBytes(ByteFile& file, const char* bytes, std::size_t count);
int CloseByteFile(ByteFile& file);

// True when the two names are the same name, or denote the same existing file (through
// another drive mapped to the same folder, or a link).
bool SameFile(std::string_view firstDosName, std::string_view secondDosName);

enum class EntryKind { Missing, File, Directory };
EntryKind QueryEntry(std::string_view fullDosName);
int DeleteFile(std::string_view fullDosName);

}  // namespace kin
