/*
 * Cuts lines into words by scanning forward once and returning views, so the words last only as
 * long as the text behind them.
 */
#include "kinmake/words.h"

namespace kin::make {

int SplitWords(std::string_view text, const CharSet& delimiters, std::string_view* words,
               int capacity) {
  int count = 0;
  std::size_t position = 0;
  while (count < capacity) {
    while (position < text.size() && delimiters.Contains(text[position])) {
      ++position;
    }
    // Without this stop, trailing delimiters would count as one more, empty word.
    if (position == text.size()) {
      break;
    }
    const std::size_t start = position;
    while (position < text.size() && !delimiters.Contains(text[position])) {
      ++position;
    }
    words[count++] = text.substr(start, position - start);
  }
  for (int rest = count; rest < capacity; ++rest) {
    words[rest] = {};
  }
  return count;
}

std::string_view NextBlankWord(std::string_view line, std::size_t& at) {
  while (at < line.size() && IsBlank(line[at])) {
    ++at;
  }
  const std::size_t start = at;
  while (at < line.size() && !IsBlank(line[at])) {
    ++at;
  }
  // At the line's end this is an empty view; an `at` beyond the end makes substr throw.
  return line.substr(start, at - start);
}

RecordLineWords ReadRecordLineWords(std::string_view line, std::size_t at) {
  RecordLineWords words;
  words.kind = NextBlankWord(line, at);
  if (!words.kind.empty() && words.kind[0] == '@') {
    // From 1 in "0 @I1@ INDI", the first word leaves `at` at 6, so the next is INDI.
    words.identifier = words.kind;
    words.kind = NextBlankWord(line, at);
  }
  return words;
}

}  // namespace kin::make
