#include "kinexpt/skipped.h"

#include "kinexpt/export_state.h"
#include "platform/console.h"

namespace kin {

void ReportSkipped(std::string_view message) {
  ReportSkipped(message, {});
}

void ReportSkipped(std::string_view message, std::string_view detail) {
  ConsoleWrite("Line: ");
  ConsoleWriteNumber(Export.linesRead, 5);
  ConsoleWrite(" skipped, ");
  ConsoleWrite(message);
  ConsoleWrite(detail);
  ConsoleNewLine();
  ConsoleWrite(Export.level);
  ConsoleWrite(' ');
  ConsoleWrite(Export.rest);
  ConsoleNewLine();
  ConsoleNewLine();
}

}  // namespace kin
