// Fixed-capacity texts of 8-bit characters and sets of character codes.
// Every field, line buffer and file name of the converters is one of these texts:
// assigning a longer value keeps its first N characters without a message.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kin {

// Two overlapping words of `count` bytes (one to two words): the first word and the last,
// both read before either is written, so the runs may overlap.
template <typename Word>
[[gnu::always_inline]] inline void MoveAsTwoWords(char* to, const char* from, std::size_t count) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

struct SixteenBytes {
  char bytes[16];
};

// Moves `count` bytes as memmove does, the runs may overlap. Texts are short: up to 32 bytes
// are moved as words without a library call, reading and writing only the bytes of the runs.
// `Most` is the most bytes a caller moves, so no way is compiled that could write beyond.
template <std::size_t Most = std::size_t(-1)>
[[gnu::always_inline]] inline void MoveBytes(char* to, const char* from, std::size_t count) {
  if constexpr (Most > 32) {
    if (count > 32) {
      std::memmove(to, from, count);
      return;
    }
  }
  if constexpr (Most > 16) {
    if (count > 16) {
      MoveAsTwoWords<SixteenBytes>(to, from, count);
      return;
    }
  }
  if constexpr (Most >= 8) {
    if (count >= 8) {
      MoveAsTwoWords<std::uint64_t>(to, from, count);
      return;
    }
  }
  if constexpr (Most >= 4) {
    if (count >= 4) {
      MoveAsTwoWords<std::uint32_t>(to, from, count);
      return;
    }
  }
  if (count > 0) {
    // One to three bytes: the first, the middle and the last cover them.
    const char first = from[0];
    const char middle = from[count / 2];
    const char last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

template <int N>
struct BoundedText {
  static_assert(N >= 1 && N <= 255);
  static constexpr int Capacity = N;

  std::uint8_t length = 0;
  char chars[N];  // only the first `length` count

  BoundedText() = default;
  BoundedText(std::string_view value) { Assign(value); }  // cuts at N
  BoundedText(const char* value) { Assign(std::string_view(value)); }
  template <int M>
  BoundedText(const BoundedText<M>& other) {
    Assign(other.View());
  }

  void Assign(std::string_view value) {
    length = static_cast<std::uint8_t>(std::min<std::size_t>(value.size(), N));
    MoveBytes<N>(chars, value.data(), length);
  }
  // Appends as much of the value as still fits.
  void Append(std::string_view value) {
    const std::size_t room = N - length;
    const std::size_t count = std::min(room, value.size());
    MoveBytes<N>(chars + length, value.data(), count);
    length = static_cast<std::uint8_t>(length + count);
  }
  void Append(char c) {
    if (length < N) {
      chars[length++] = c;
    }
  }
  void Clear() { length = 0; }
  // Keeps the first `count` characters (no effect when the text is shorter).
  void Truncate(std::size_t count) {
    if (count < length) {
      length = static_cast<std::uint8_t>(count);
    }
  }

  bool Empty() const { return length == 0; }
  std::size_t Size() const { return length; }
  char operator[](std::size_t index) const { return chars[index]; }
  char Back() const { return chars[length - 1]; }
  std::string_view View() const { return {chars, length}; }
  operator std::string_view() const { return View(); }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.View() == b; }
};

using Text = BoundedText<255>;

// A set of 8-bit character codes, any of the 256 codes may be a member.
struct CharSet {
  std::uint64_t bits[4] = {0, 0, 0, 0};

  constexpr CharSet() = default;
  constexpr explicit CharSet(std::string_view members) {
    for (char c : members) {
      Add(c);
    }
  }
  constexpr void Add(char c) {
    const auto code = static_cast<unsigned char>(c);
    bits[code >> 6] |= std::uint64_t{1} << (code & 63);
  }
  constexpr bool Contains(char c) const {
    const auto code = static_cast<unsigned char>(c);
    return (bits[code >> 6] >> (code & 63)) & 1;
  }
};

}  // namespace kin
