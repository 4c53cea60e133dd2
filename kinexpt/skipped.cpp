#include "kinexpt/skipped.h"

#include "kinexpt/export_state.h"
#include "platform/console.h"

namespace kin::expt {

namespace {

// The console is never handed an empty view: it may not point anywhere.
void WriteIfAny(std::string_view text) {
  if (!text.empty()) {
    ConsoleWrite(text);
  }
}

}  // namespace

void ReportSkipped(std::string_view message) {
  ReportSkipped(message, {});
}

void ReportSkipped(std::string_view message, std::string_view detail) {
  if (ConsoleSilent()) {
    return;  // the report is console text alone
  }
  ConsoleWrite("Line: ");
  ConsoleWriteNumber(Export.linesRead, 5);
  ConsoleWrite(" skipped, ");
  ConsoleWrite(message);
  WriteIfAny(detail);
  ConsoleNewLine();
  ConsoleWrite(Export.level);
  ConsoleWrite(' ');
  WriteIfAny(Export.rest);
  ConsoleNewLine();
  ConsoleNewLine();
}

}  // namespace kin::expt
