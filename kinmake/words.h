// Splitting a text into its words in one scan, as views into the text.
#pragma once

#include <string_view>

#include "common/bounded_text.h"
#include "common/text_utils.h"

namespace kin::make {

// EqualIgnoringCase with the cheap test first: the word lists are tried for every word.
inline bool SameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         UpperChar(a.empty() ? ' ' : a[0]) == UpperChar(b.empty() ? ' ' : b[0]) &&
         EqualIgnoringCase(a, b);
}

// Fills words[0..capacity) with the first words of the text (runs of characters outside
// the delimiters), the rest with empty views; returns how many words were found, at most
// `capacity`.
int SplitWords(std::string_view text, const CharSet& delimiters, std::string_view* words,
               int capacity);

// The word of a line that starts at `at` or after the blanks there (codes 0 to 32); `at` moves
// past it.
std::string_view NextBlankWord(std::string_view line, std::size_t& at);

// The identifier (with its at signs; empty when there is none) and the kind of a level-0 line
// ("0 @I1@ INDI", "0 INDI"), read from `at`, past the level.
struct RecordLineWords {
  std::string_view identifier;
  std::string_view kind;
};
RecordLineWords ReadRecordLineWords(std::string_view line, std::size_t at);

}  // namespace kin::make
