// Reading the KIN file line by line, and splitting each line into its level, tag and value.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kin::expt {

// The first four characters of a tag of four or more as one word, the first character in
// the lowest byte, so the tag is told by comparing numbers; 0 for a shorter tag.
inline std::uint32_t TagHead(std::string_view tag) {
  std::uint32_t head = 0;
  if (tag.size() >= 4) {
    std::memcpy(&head, tag.data(), sizeof head);
  }
  return head;
}
// The same word for a text of four characters, or the first three of them with 0 above.
constexpr std::uint32_t HeadOf(std::string_view characters) {
  std::uint32_t head = 0;
  for (std::size_t k = characters.size(); k-- > 0;) {
    head = head << 8 | static_cast<unsigned char>(characters[k]);
  }
  return head;
}

// Takes the trimmed, non-empty current line: the level is its first character; the first
// two characters go; for the levels 0, 1 and 2 the rest splits at its first blank into tag
// and value (further blanks stay in the value). Other levels get no tag and no value.
void SplitKinLine(std::string_view trimmedLine);
// Takes a line as it is read: the blanks at both of its ends go, and the rest is split as
// above. False, and nothing split, for a line of blanks only.
bool SplitReadKinLine(std::string_view line);
enum class LineRead : std::uint8_t {
  End,    // the file has no more lines
  Blank,  // a line of blanks only, which holds nothing
  Split,
};
// Reads, counts and splits the next line of the KIN file and shows the line counter.
LineRead ReadKinLine();

}  // namespace kin::expt
