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
// reader may drop a blank at either end of a CONC value, nor an at sign, since a reader may
// read the "@@" that stands for one before it joins the lines. Falls back to the character
// limit.
bool NoPlaceToSplit(std::string_view text, std::size_t at) {
  return IsSpace(text[at - 1]) || IsSpace(text[at]) || text[at - 1] == '@' || text[at] == '@';
}

std::size_t SplitPoint(std::string_view line, std::size_t start, std::size_t limit) {
  const std::size_t cut = Utf8CutPoint(line, limit);
  std::size_t at = cut;
  while (at > start + 1 &&
         (NoPlaceToSplit(line, at) || (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)) {
    --at;
  }
  return at > start + 1 ? at : cut;
}

// The UTF-8 bytes of a code page 437 byte.
std::size_t Utf8Width(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 128) {
    return 1;
  }
  return Cp437Upper[code - 128] < 0x800 ? 2 : 3;
}

std::size_t Utf8SizeOf(std::string_view text, bool utf8) {
  if (utf8) {
    return text.size();
  }
  std::size_t size = 0;
  for (const char c : text) {
    size += Utf8Width(c);
  }
  return size;
}

// The longest start of the text, read as code page 437, whose UTF-8 holds at most `limit`
// bytes.
std::size_t Cp437CutPoint(std::string_view text, std::size_t limit) {
  std::size_t size = 0;
  std::size_t at = 0;
  while (at < text.size() && size + Utf8Width(text[at]) <= limit) {
    size += Utf8Width(text[at]);
    ++at;
  }
  return at;
}

// How much of the text the next line takes, as SplitPoint, for either reading of it.
std::size_t KeptSplitPoint(std::string_view text, std::size_t start, std::size_t limit, bool utf8) {
  const std::size_t cut = utf8 ? Utf8CutPoint(text, limit) : Cp437CutPoint(text, limit);
  if (cut >= text.size()) {
    return text.size();
  }
  std::size_t at = cut;
  while (at > start + 1 && (NoPlaceToSplit(text, at) ||
                            (utf8 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80))) {
    --at;
  }
  return at > start + 1 ? at : cut;
}

// Writes a head and a piece of the text as one line in UTF-8.
void PutKeptPiece(std::string_view head, std::string_view piece, bool utf8, LineSink sink,
                  void* context) {
  char line[LineageLineLimit + 1];
  std::size_t size = 0;
  for (const char c : head) {
    line[size++] = c;
  }
  if (utf8) {
    for (const char c : piece) {
      line[size++] = c;
    }
  } else {
    size += Cp437ToUtf8(piece, line + size);
  }
  sink(std::string_view(line, size), context);
}

}  // namespace

void SplitKeptLine(std::string_view line, LineSink sink, void* context) {
  const bool utf8 = IsValidUtf8(line);
  if (line.size() <= 255 && Utf8SizeOf(line, utf8) <= LineageLineLimit) {
    SplitLineageLine(line, sink, context);
    return;
  }
  const LinePrefix prefix = ReadPrefix(line);
  std::int32_t level = 0;
  ReadDecimalNumber(prefix.levelText, level);
  const bool beside = prefix.tag == "CONT" || prefix.tag == "CONC";
  Text concHead(DecimalText(static_cast<std::uint32_t>(beside ? level : level + 1)).View());
  concHead.Append(" CONC ");
  std::size_t take = KeptSplitPoint(line, prefix.valueStart, LineageLineLimit, utf8);
  PutKeptPiece({}, line.substr(0, take), utf8, sink, context);
  std::string_view rest = line.substr(take);
  while (!rest.empty()) {
    take = KeptSplitPoint(rest, 0, LineageLineLimit - concHead.Size(), utf8);
    PutKeptPiece(concHead.View(), rest.substr(0, take), utf8, sink, context);
    rest.remove_prefix(take);
  }
}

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
