/*
 * Reports a data error on the console and waits for Enter. For lineage-linked input the second
 * pass returns before it prints or counts; other input is reported in whatever pass meets it,
 * without a count. The level check reports through the same function.
 */
#include "kinmake/line_errors.h"

#include "kinmake/import_state.h"
#include "platform/console.h"

namespace kin::make {

namespace {

// A line with two errors (a name both doubtful and with a suffix) counts once.
void CountErrorLine() {
  if (Import.errorLines != 0 && Import.lastErrorLineNumber == Import.lineNumber &&
      Import.lastErrorLine.View() == Import.lineText.View()) {
    return;
  }
  ++Import.errorLines;
  Import.lastErrorLineNumber = Import.lineNumber;
  Import.lastErrorLine = Import.lineText;
}

}  // namespace

void ShowLineError(std::string_view message) {
  if (Import.lineageLinked) {
    if (!Import.firstPass) {
      return;
    }
    CountErrorLine();
  }
  ConsoleWriteLine(Import.lineText.View());
  ConsoleWrite("Error at line: ");
  ConsoleWriteNumber(Import.lineNumber);
  ConsoleWrite(' ');
  ConsoleWriteLine(message);
  ConsoleWrite("Press enter to continue ");
  KeyboardReadLine();
  ConsoleNewLine();
}

bool PassOverLevelJump(char level) {
  const char before = Import.levelBefore;
  // Stored for a refused line too, so the next is measured against it: after 1 and a refused 3, a
  // 4 passes.
  Import.levelBefore = level;
  if (level <= before + 1) {
    return false;
  }
  ShowLineError("Invalid level: more than one below the line before");
  return true;
}

}  // namespace kin::make
