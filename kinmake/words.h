// Splitting a text into its words in one scan, as views into the text.
#pragma once

#include <string_view>

#include "common/bounded_text.h"

namespace kin {

// Fills words[0..capacity) with the first words of the text (runs of characters outside
// the delimiters), the rest with empty views; returns how many words were found, at most
// `capacity`.
int SplitWords(std::string_view text, const CharSet& delimiters, std::string_view* words,
               int capacity);

}  // namespace kin
