#include "common/run_checks.h"

#include "common/bounded_text.h"
#include "common/messages.h"
#include "platform/console.h"
#include "platform/folder_locks.h"

namespace kin {

namespace {

void Refuse(std::string_view message, std::string_view name) {
  ConsoleWrite(message);
  ConsoleWriteLine(name);
}

}  // namespace

bool CheckFileNames(std::initializer_list<NameToCheck> names) {
  for (const NameToCheck& check : names) {
    const std::string_view name = check.fullName;
    if (check.typedCut || name.size() >= Text::Capacity) {
      Refuse(LongNameMessage, name);
      return false;
    }
    if (name.find_first_of("*?") != std::string_view::npos) {
      Refuse(WildcardNameMessage, name);
      return false;
    }
  }
  return true;
}

bool CheckFoldersFree(std::initializer_list<std::string_view> folders) {
  Text busyFolder;
  if (LockFolders(folders, busyFolder)) {
    return true;
  }
  ConsoleWrite(BusyFolderMessage);
  ConsoleWrite(busyFolder.View());
  ConsoleWriteLine(BusyFolderTail);
  return false;
}

bool CheckInputReadable(TextInput& input, std::string_view inputName) {
  if (!IsRegularFile(input)) {
    Refuse(NotRegularFileMessage, inputName);
  } else if (LooksLikeUtf16(input)) {
    ConsoleWriteLine(Utf16InputMessage);
  } else {
    return true;
  }
  CloseTextInput(input);
  return false;
}

}  // namespace kin
