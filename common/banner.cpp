#include "common/banner.h"

#include "platform/console.h"

namespace kin {

void WriteBanner(std::string_view title) {
  ConsoleNewLine();
  ConsoleWriteLine(MakerLine);
  ConsoleWrite(' ');
  for (int i = 0; i < 31; ++i) {
    ConsoleWrite(BoxHorizontal);
  }
  ConsoleWrite(' ');
  ConsoleNewLine();
  ConsoleWriteLine(std::string_view("                                 "));
  ConsoleWriteLine(title);
  ConsoleWriteLine(VersionLine);
  ConsoleWriteLine(MakerNotice);
  ConsoleNewLine();
  ConsoleWriteLine(StandardLine);
  ConsoleNewLine();
}

}  // namespace kin
