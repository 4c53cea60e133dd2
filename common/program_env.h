// What the converters need from their surroundings: the words and switches of the
// command line, file tests, full paths, a byte-for-byte file copy and today's date.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/bounded_text.h"

namespace kin {

using CommandWord = BoundedText<80>;

// Splits the program arguments once at start-up. Calling it again starts afresh.
void SplitCommandLine(std::span<const std::string_view> arguments);
// The joined line of the arguments would have been longer than 80 characters.
bool CommandLineTooLong();

std::uint8_t ParamWordCount();
CommandWord ParamWord(std::uint8_t k);
std::uint8_t SwitchCount();
char SwitchLetter(std::uint8_t k);

// True when the name denotes an existing file (not a directory).
bool FileExists(std::string_view name);
// Trimmed, expanded to drive and directory, upper-cased, without a closing backslash.
Text FullPath(std::string_view name);
// The folder of a full name: everything before its last backslash; a root keeps it (C:\).
Text FolderOf(std::string_view fullName);
// Only the expansion: drive and current directory in front, upper case, "." and ".."
// resolved; no trim and no removal of a closing backslash.
Text ExpandPath(std::string_view name);

// Status of the last CopyFile: 0 copied, 256 written short, 512 close failed,
// 2048 source or destination could not be opened.
inline constexpr std::uint16_t CopyOk = 0;
inline constexpr std::uint16_t CopyWrittenShort = 256;
inline constexpr std::uint16_t CopyCloseFailed = 512;
inline constexpr std::uint16_t CopyOpenFailed = 2048;
extern std::uint16_t CopyStatus;
bool CopyFile(std::string_view source, std::string_view destination);
// The same copy from bytes held in memory: the destination ends up as CopyFile would leave
// it from a file of those bytes, and CopyStatus says the same (no source to open).
bool WriteWholeFile(std::string_view destination, std::string_view bytes);

// Today's date as MM-DD-YYYY.
BoundedText<10> TodayText();

}  // namespace kin
