#include "common/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kin {

namespace {

// The length of the valid sequence that starts at `at`, or 0 when none starts there.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return 1;
  }
  const Utf8Lead sequence = Utf8LeadOf(lead);
  if (sequence.length == 0 || at + sequence.length > text.size()) {
    return 0;
  }
  unsigned char low = sequence.low;
  unsigned char high = sequence.high;
  for (std::size_t i = 1; i < sequence.length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if (next < low || next > high) {
      return 0;
    }
    low = 0x80;
    high = 0xBF;
  }
  return sequence.length;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  constexpr std::uint64_t HighBits = 0x8080808080808080u;
  std::size_t at = 0;
  while (at < text.size()) {
    // Most lines are ASCII: eight bytes below 128 are eight sequences, and so are the last
    // few of a line when they are.
    std::uint64_t word = 0;
    const std::size_t count = std::min(sizeof word, text.size() - at);
    std::memcpy(&word, text.data() + at, count);
    if ((word & HighBits) == 0) {
      at += count;
      continue;
    }
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

bool IsValidUtf8BySequence(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

std::size_t Cp437ToUtf8(std::string_view text, char* out) {
  std::size_t written = 0;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) {
      out[written++] = c;
      continue;
    }
    const std::uint16_t point = Cp437Upper[code - 0x80];
    if (point < 0x800) {
      out[written++] = static_cast<char>(0xC0 | point >> 6);
    } else {
      out[written++] = static_cast<char>(0xE0 | point >> 12);
      out[written++] = static_cast<char>(0x80 | (point >> 6 & 0x3F));
    }
    out[written++] = static_cast<char>(0x80 | (point & 0x3F));
  }
  return written;
}

std::size_t Utf8CutPoint(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text.size();
  }
  std::size_t cut = limit;
  // Continuation bytes belong to the character before them.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return cut;
}

}  // namespace kin
