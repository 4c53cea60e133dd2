// Console texts that both converters show when they refuse to convert a file.
#pragma once

#include <string_view>

namespace kin {

// Followed by the full name of an input that does not exist.
inline constexpr std::string_view CouldNotFindMessage = "Could not find: ";
inline constexpr std::string_view CommandLineTooLongMessage = "Command line too long";
// The causes named on standard error for a command line that is refused.
inline constexpr std::string_view TooManyNamesCause = "too many file names (two at most)";
inline constexpr std::string_view CommandLineTooLongCause =
    "command line too long (80 characters at most, one blank before each argument)";
// Creating the output would empty the very file about to be read.
inline constexpr std::string_view SameFileMessage = "Input and output are the same file";
// Every second byte of such a file is a zero: its lines would come out as garbage.
inline constexpr std::string_view Utf16InputMessage =
    "The input is a UTF-16 file: save it as 8-bit text (ANSI or UTF-8) first";
// A FIFO or a device would block the run or never end; followed by the name.
inline constexpr std::string_view NotRegularFileMessage = "The input is not a regular file: ";
// DOS names hold no wildcards: such a name would create a file no DOS program could open.
inline constexpr std::string_view WildcardNameMessage = "A file name cannot hold * or ?: ";
// A name cut at 255 characters would name another file.
inline constexpr std::string_view LongNameMessage = "A file name is longer than 255 characters: ";
// Two runs writing the same files would mix their lines; followed by the folder.
inline constexpr std::string_view BusyFolderMessage = "Another run is writing in ";
// Numbers beyond 65535 would repeat: records would share text files and lose notes.
inline constexpr std::string_view TooManyIndividualsMessage =
    "Too many individuals: 65537 reached, a KIN file numbers at most 65536";
inline constexpr std::string_view TooManyFamiliesMessage =
    "Too many families: 65537 reached, a KIN file numbers at most 65536";
// A host path on the command line that no mapped drive holds; followed by the path, the tail
// and the folder drive C: is mapped to.
inline constexpr std::string_view OutsidePathMessage = "The path ";
inline constexpr std::string_view OutsidePathTail =
    " lies outside every mapped drive: map a drive to a folder that holds it (KIN_DRIVE_C is ";
// Followed by the number as the KIN file has it.
inline constexpr std::string_view RecordNumberLimitMessage =
    "A record number beyond 65535 would give two records one identifier: ";
inline constexpr std::string_view BusyFolderTail = ": try again when it has ended";
// The two passes would not have read the same lines; followed by the name.
inline constexpr std::string_view InputChangedMessage =
    "The input changed while it was converted: ";
// kinmake without /G, after the summary of a file with note records.
inline constexpr std::string_view NoteRecordsHint =
    "Notes are kept in NOTE records: convert with /G to keep them";

}  // namespace kin
