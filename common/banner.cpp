/*
 * Builds the rule line at compile time, then writes the banner line by line to the console, where
 * only the title varies.
 */
#include "common/banner.h"

#include <array>
#include <cstddef>

#include "platform/console.h"

namespace kin {

namespace {

// 31 rule characters and two blanks make 33, the length of the texts in banner.h.
constexpr std::size_t BoxWidth = 31;

// The banner's second line: the box rule between two blanks, in one piece.
constexpr std::array<char, BoxWidth * BoxHorizontal.size() + 2> RuleLine = [] {
  std::array<char, BoxWidth * BoxHorizontal.size() + 2> line{};
  std::size_t at = 0;
  line[at++] = ' ';
  for (std::size_t i = 0; i < BoxWidth; ++i) {
    for (char c : BoxHorizontal) {
      line[at++] = c;
    }
  }
  line[at] = ' ';
  return line;
}();

}  // namespace

void WriteBanner(std::string_view title) {
  ConsoleNewLine();
  ConsoleWriteLine(MakerLine);
  // RuleLine has no closing null, so its length goes with it.
  ConsoleWrite(std::string_view(RuleLine.data(), RuleLine.size()));
  ConsoleNewLine();
  ConsoleWriteLine(std::string_view("                                 "));
  // Nothing pads the title here; it must come already filled to 33 characters.
  ConsoleWriteLine(title);
  ConsoleWriteLine(VersionLine);
  ConsoleWriteLine(MakerNotice);
  ConsoleNewLine();
  ConsoleWriteLine(StandardLine);
  ConsoleNewLine();
}

}  // namespace kin
