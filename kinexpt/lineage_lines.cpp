#include "kinexpt/lineage_lines.h"

#include "common/text_utils.h"
#include "common/utf8_text.h"

namespace kin::expt {

namespace {

// The longest line read from a KIN file, each byte up to three in UTF-8.
constexpr std::size_t ConvertedCapacity = 255 * Utf8PerCp437Char + 16;

bool IsSpace(char c) {
  return c == ' ';
}

struct LinePrefix {
  std::string_view levelText;  // the level's digits
  std::string_view tag;
  std::size_t valueStart = 0;  // where the value begins, after the blank behind the tag
};

LinePrefix ReadPrefix(std::string_view line) {
  LinePrefix prefix;
  std::size_t at = 0;
  while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
    ++at;
  }
  prefix.levelText = line.substr(0, at);
  if (at < line.size() && line[at] == ' ') {
    ++at;
  }
  if (at < line.size() && line[at] == '@') {
    const std::size_t end = line.find(' ', at);
    at = end == std::string_view::npos ? line.size() : end + 1;
  }
  const std::size_t tagEnd = std::min(line.find(' ', at), line.size());
  prefix.tag = line.substr(at, tagEnd - at);
  prefix.valueStart = std::min(tagEnd + 1, line.size());
  return prefix;
}

// Where a long value is split: between two characters, neither of them a blank, since a
// reader may drop a blank at either end of a CONC value. Falls back to the character limit.
std::size_t SplitPoint(std::string_view line, std::size_t start, std::size_t limit) {
  const std::size_t cut = Utf8CutPoint(line, limit);
  std::size_t at = cut;
  while (at > start + 1 && (IsSpace(line[at - 1]) || IsSpace(line[at]) ||
                            (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)) {
    --at;
  }
  return at > start + 1 ? at : cut;
}

}  // namespace

void SplitLineageLine(std::string_view line, LineSink sink, void* context) {
  char converted[ConvertedCapacity];
  if (!IsValidUtf8(line)) {
    line = std::string_view(converted, Cp437ToUtf8(line.substr(0, 255), converted));
  }
  if (line.size() <= LineageLineLimit) {
    sink(line, context);
    return;
  }
  const LinePrefix prefix = ReadPrefix(line);
  const bool continued = prefix.tag == "NOTE" || prefix.tag == "CONT" || prefix.tag == "CONC";
  if (!continued || prefix.valueStart >= line.size()) {
    sink(line.substr(0, Utf8CutPoint(line, LineageLineLimit)), context);
    return;
  }
  std::int32_t level = 0;
  ReadDecimalNumber(prefix.levelText, level);
  // The continuation of a NOTE stands below it; that of a CONT or CONC beside it.
  const BoundedText<11> concLevel =
      DecimalText(static_cast<std::uint32_t>(prefix.tag == "NOTE" ? level + 1 : level));
  char piece[LineageLineLimit + 1];
  std::size_t split = SplitPoint(line, prefix.valueStart, LineageLineLimit);
  sink(line.substr(0, split), context);
  std::string_view rest = line.substr(split);
  const std::size_t head = concLevel.Size() + 6;  // level, " CONC "
  while (!rest.empty()) {
    std::size_t take = rest.size();
    if (head + rest.size() > LineageLineLimit) {
      const std::size_t room = LineageLineLimit - head;
      take = SplitPoint(rest, 0, room);
    }
    std::size_t size = 0;
    for (char c : concLevel.View()) {
      piece[size++] = c;
    }
    for (char c : std::string_view(" CONC ")) {
      piece[size++] = c;
    }
    for (char c : rest.substr(0, take)) {
      piece[size++] = c;
    }
    sink(std::string_view(piece, size), context);
    rest.remove_prefix(take);
  }
}

}  // namespace kin::expt
