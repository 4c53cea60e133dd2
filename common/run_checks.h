// The checks both converters make before they write anything. Each writes its message on
// the console and the line of standard error, and gives false when the run must not go on;
// nothing is touched then.
#pragma once

#include <initializer_list>
#include <string_view>

#include "common/bounded_text.h"
#include "platform/files.h"

namespace kin {

// The line of standard error for the first switch letter the program does not know.
void ReportUnknownSwitch(char letter);
// A switch letter the program does not know: "Unknown switch "/x"" on the console, and the
// line of standard error for the first one.
void ShowUnknownSwitch(char letter, bool first);

// The input and output names of a run, as given or typed.
struct FileNamesGiven {
  Text inputName;
  Text outputName;
  // A name typed at a prompt was longer than a text holds.
  bool inputNameCut = false;
  bool outputNameCut = false;
};
// The texts of a program's name reading: its two prompts and its usage line.
struct FileNamePrompts {
  std::string_view input;
  std::string_view output;
  std::string_view usage;
};
// The names from the command line, or asked for at the keyboard when there are none; false,
// with the usage line, when there are more than two.
bool ReadFileNames(const FileNamePrompts& prompts, FileNamesGiven& names);

// A completed name, and whether it was typed at a prompt longer than a text holds.
struct NameToCheck {
  std::string_view fullName;
  bool typedCut = false;
};
// None of the names may hold a wildcard or have been cut, at the keyboard or by completion
// (a full name that fills all 255 characters).
bool CheckFileNames(std::initializer_list<NameToCheck> names);
// No other run is writing in the folders; they stay locked for this run.
bool CheckFoldersFree(std::initializer_list<std::string_view> folders);
// The open input is a regular file of 8-bit text; the input is closed when it is not.
bool CheckInputReadable(TextInput& input, std::string_view inputName);
// The input exists; when it does not, its full name follows "Could not find: ".
bool CheckInputExists(std::string_view inputName);
// The two names are not one file; when they are, the output would empty the input.
bool CheckNotSameFile(std::string_view inputName, std::string_view outputName);

}  // namespace kin
