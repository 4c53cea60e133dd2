/*
 * Tests the names, folders and open input of a run, and reads the names from the command line or
 * the keyboard. A refusal is told twice: a message on the console, and a cause handed to
 * ReportFileFailure or ReportFailure. CheckInputReadable works on an input that is already open,
 * while the other checks need only names.
 */
#include "common/run_checks.h"

#include <string>

#include "common/bounded_text.h"
#include "common/messages.h"
#include "common/program_env.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/folder_locks.h"

namespace kin {

namespace {

void Refuse(std::string_view message, std::string_view name, std::string_view cause) {
  ConsoleWrite(message);
  ConsoleWriteLine(name);
  ReportFileFailure(name, cause);
}

}  // namespace

bool CheckFileNames(std::initializer_list<NameToCheck> names) {
  for (const NameToCheck& check : names) {
    const std::string_view name = check.fullName;
    // A completed name that fills the text may have lost its end, so one of exactly Capacity
    // characters is refused too: 254 pass, 255 do not.
    if (check.typedCut || name.size() >= Text::Capacity) {
      Refuse(LongNameMessage, name, "file name longer than 255 characters");
      return false;
    }
    if (name.find_first_of("*?") != std::string_view::npos) {
      Refuse(WildcardNameMessage, name, "wildcard in the file name");
      return false;
    }
  }
  return true;
}

bool CheckFoldersFree(std::initializer_list<std::string_view> folders) {
  Text busyFolder;
  // On failure busyFolder holds the folder that both reports name.
  if (LockFolders(folders, busyFolder)) {
    return true;
  }
  ConsoleWrite(BusyFolderMessage);
  ConsoleWrite(busyFolder.View());
  ConsoleWriteLine(BusyFolderTail);
  ReportFileFailure(busyFolder.View(), "another run is writing in this folder");
  return false;
}

bool CheckInputReadable(TextInput& input, std::string_view inputName) {
  // The content is looked at only once the input is known to be a regular file.
  if (!IsRegularFile(input)) {
    Refuse(NotRegularFileMessage, inputName, "not a regular file");
  } else if (LooksLikeUtf16(input)) {
    ConsoleWriteLine(Utf16InputMessage);
    ReportFileFailure(inputName, "UTF-16 text");
  } else {
    return true;
  }
  // Both refusals end here; an accepted input has returned above, still open for the caller.
  CloseTextInput(input);
  return false;
}

void ReportUnknownSwitch(char letter) {
  std::string cause = "unknown switch \"/";
  // A NUL would become a character inside the string, so the cause then shows nothing after the
  // slash.
  if (letter != '\0') {
    cause += letter;
  }
  cause += '"';
  ReportFailure(cause);
}

void ShowUnknownSwitch(char letter, bool first) {
  ConsoleWrite("Unknown switch \"/");
  ConsoleWrite(letter);
  ConsoleWrite('"');
  ConsoleNewLine();
  if (first) {
    ReportUnknownSwitch(letter);
  }
}

bool ReadFileNames(const FileNamePrompts& prompts, FileNamesGiven& names) {
  switch (ParamWordCount()) {
    case 0:
      ConsoleWrite(prompts.input);
      names.inputName = KeyboardReadLine();
      // Asked before the second line is read, so that the answer belongs to this name.
      names.inputNameCut = KeyboardLineCut();
      ConsoleWrite(prompts.output);
      names.outputName = KeyboardReadLine();
      names.outputNameCut = KeyboardLineCut();
      return true;
    case 1:
      names.inputName = ParamWord(1);
      // An empty output name tells the caller that none was given.
      names.outputName.Clear();
      return true;
    case 2:
      names.inputName = ParamWord(1);
      names.outputName = ParamWord(2);
      return true;
    default:
      ConsoleWriteLine(prompts.usage);
      ReportFailure(TooManyNamesCause);
      return false;
  }
}

bool CheckInputExists(std::string_view inputName) {
  if (FileExists(inputName)) {
    return true;
  }
  // The existence test counts no folder as a file; the line of standard error says it is one.
  const bool folder = QueryEntry(inputName) == EntryKind::Directory;
  // The console shows the same message in both cases; only the cause tells a folder from a missing
  // file.
  Refuse(CouldNotFindMessage, inputName,
         folder ? "file not found: the name is a folder" : "file not found");
  return false;
}

bool CheckNotSameFile(std::string_view inputName, std::string_view outputName) {
  if (!SameFile(inputName, outputName)) {
    return true;
  }
  ConsoleWriteLine(SameFileMessage);
  ReportFileFailure(outputName, "input and output are the same file");
  return false;
}

}  // namespace kin
