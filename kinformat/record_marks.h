// One mark for each number from 0 to N - 1: a std::bitset<N> in all it is asked (set, test,
// reset, count, size), that also finds the marked numbers a word at a time, so going through
// the few marks of a run costs no test of every number.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kin {

template <std::size_t N>
struct NumberMarks {
  static_assert(N % 64 == 0);
  static constexpr std::size_t Numbers = N;
  std::uint64_t words[Numbers / 64] = {};

  static constexpr std::size_t size() { return Numbers; }
  void set(std::size_t number) { words[number / 64] |= std::uint64_t{1} << (number % 64); }
  bool test(std::size_t number) const { return ((words[number / 64] >> (number % 64)) & 1) != 0; }
  void reset(std::size_t number) { words[number / 64] &= ~(std::uint64_t{1} << (number % 64)); }
  void reset() { std::memset(words, 0, sizeof words); }
  std::size_t count() const {
    std::size_t marks = 0;
    for (std::uint64_t word : words) {
      marks += static_cast<std::size_t>(std::popcount(word));
    }
    return marks;
  }
  // The first marked number from `from` on; Numbers when none is.
  std::size_t NextMarked(std::size_t from) const {
    for (std::size_t at = from / 64; from < Numbers && at < Numbers / 64; ++at) {
      std::uint64_t word = words[at];
      if (at == from / 64) {
        word &= ~std::uint64_t{0} << (from % 64);
      }
      if (word != 0) {
        return at * 64 + static_cast<std::size_t>(std::countr_zero(word));
      }
    }
    return Numbers;
  }
};

// One mark for each record number a KIN file can have (0 to 65535).
using RecordMarks = NumberMarks<65536>;

}  // namespace kin
