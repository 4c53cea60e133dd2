/*
 * Prints the current input line, taken from the shared Import state, with the caller's message and
 * pauses the run.
 */
#include "kinmake/line_errors.h"

#include "kinmake/import_state.h"
#include "platform/console.h"

namespace kin::make {

void ShowLineError(std::string_view message) {
  ConsoleWriteLine(Import.lineText.View());
  ConsoleWrite("Error at line: ");
  ConsoleWriteNumber(Import.lineNumber);
  ConsoleWrite(' ');
  ConsoleWriteLine(message);
  ConsoleWrite("Press enter to continue ");
  // Anything typed before Enter is ignored.
  KeyboardReadLine();
  ConsoleNewLine();
}

}  // namespace kin::make
