#include "kinmake/places.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/kin_writer.h"

namespace kin::make {

namespace {

// The comma parts looked at, and the words kept for the county and the detail.
constexpr int PlaceWordCount = 10;
// The most words a place can have: one-letter words between single delimiters.
constexpr int MostPlaceWords = PlaceCapacity / 2 + 1;
constexpr std::size_t UsaRow = RegionTable.size() - 1;

// The regions a word can name, found without comparing it with the whole table. All
// abbreviations have two letters and all names more, so a two-letter word is looked up by its
// letters, and a longer one by a hash of its length and three of its letters that gives each
// name a slot of its own: the one name there is compared with the word in one step.
constexpr std::size_t LongestRegionName = 14;
constexpr std::size_t RegionSlotCount = 128;
constexpr std::uint8_t NoRegion = 0xFF;

// The bits of a code a hash letter keeps: the same for a letter in either case.
constexpr unsigned HashBits(char c) {
  return static_cast<unsigned char>(c) & 0x1FU;
}

// The slot of a word of 3 to LongestRegionName characters.
constexpr std::size_t RegionSlot(const char* word, std::size_t size) {
  return (HashBits(word[0]) * 58U + HashBits(word[1]) * 19U + HashBits(word[size - 1]) * 61U +
          static_cast<unsigned>(size)) %
         RegionSlotCount;
}

// A name as 16 bytes to compare a word's first 16 bytes with: the name in capitals, and the
// bits of each code that count, all but the case bit for a letter (the other codes that give
// a capital letter without it are the small letters) and all for the others.
struct RegionName {
  alignas(16) char upper[16] = {};
  alignas(16) unsigned char caseMask[16] = {};
  std::uint8_t size = 0;
};

struct RegionIndex {
  // The first row with each abbreviation, by its letters.
  std::uint8_t abbreviations[26][26] = {};
  // The row of the name in each slot, or NoRegion.
  std::uint8_t slots[RegionSlotCount] = {};
  RegionName names[RegionTable.size()];
};

constexpr std::size_t LetterIndex(char c) {
  return static_cast<std::size_t>(UpperChar(c) - 'A');
}

constexpr bool IsLetter(char c) {
  return UpperChar(c) >= 'A' && UpperChar(c) <= 'Z';
}

constexpr bool RegionTableFitsTheIndex() {
  for (const Region& region : RegionTable) {
    if (region.abbreviation.size() != 2 || !IsLetter(region.abbreviation[0]) ||
        !IsLetter(region.abbreviation[1]) || region.name.size() < 3 ||
        region.name.size() > LongestRegionName || !IsLetter(region.name[0])) {
      return false;
    }
  }
  // No two names share a slot.
  bool taken[RegionSlotCount] = {};
  for (const Region& region : RegionTable) {
    const std::size_t slot = RegionSlot(region.name.data(), region.name.size());
    if (taken[slot]) {
      return false;
    }
    taken[slot] = true;
  }
  return true;
}
static_assert(RegionTableFitsTheIndex());

constexpr RegionIndex BuildRegionIndex() {
  RegionIndex index;
  for (auto& row : index.abbreviations) {
    for (std::uint8_t& entry : row) {
      entry = NoRegion;
    }
  }
  for (std::uint8_t& slot : index.slots) {
    slot = NoRegion;
  }
  for (std::size_t row = 0; row < RegionTable.size(); ++row) {
    const std::string_view abbreviation = RegionTable[row].abbreviation;
    const std::string_view name = RegionTable[row].name;
    std::uint8_t& entry =
        index.abbreviations[LetterIndex(abbreviation[0])][LetterIndex(abbreviation[1])];
    if (entry == NoRegion) {
      entry = static_cast<std::uint8_t>(row);
    }
    index.slots[RegionSlot(name.data(), name.size())] = static_cast<std::uint8_t>(row);
    RegionName& upper = index.names[row];
    upper.size = static_cast<std::uint8_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
      upper.upper[i] = UpperChar(name[i]);
      upper.caseMask[i] = IsLetter(name[i]) ? 0xDF : 0xFF;
    }
  }
  return index;
}

constexpr RegionIndex RegionLookup = BuildRegionIndex();

// The index of each code that is a letter (0 for A and a to 25 for Z and z), NotALetter for
// the others.
constexpr std::uint8_t NotALetter = 26;

constexpr std::array<std::uint8_t, 256> LetterIndices = [] {
  std::array<std::uint8_t, 256> indices{};
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    indices[code] = IsLetter(c) ? static_cast<std::uint8_t>(LetterIndex(c)) : NotALetter;
  }
  return indices;
}();

std::uint8_t LetterIndexOf(char c) {
  return LetterIndices[static_cast<unsigned char>(c)];
}

// Bit n of a letter's entry: a name or abbreviation of n characters begins with the letter;
// none for the codes that are no letter.
constexpr std::array<std::uint16_t, NotALetter + 1> RegionSizes = [] {
  static_assert(LongestRegionName < 16);
  std::array<std::uint16_t, NotALetter + 1> sizes{};
  for (const Region& region : RegionTable) {
    for (std::string_view text : {region.name, region.abbreviation}) {
      sizes[LetterIndex(text[0])] |= static_cast<std::uint16_t>(1U << text.size());
    }
  }
  return sizes;
}();

// The first row whose name or abbreviation equals the word ignoring case, or NoRegion. The
// 16 bytes from the word's start must be readable.
[[gnu::always_inline]] inline std::uint8_t RegionRow(std::string_view word) {
  const std::size_t size = word.size();
  // Most words have a length that no name or abbreviation of their first letter has.
  const std::uint8_t first = LetterIndexOf(word.data()[0]);
  if (size > LongestRegionName || ((RegionSizes[first] >> size) & 1U) == 0) {
    return NoRegion;
  }
  if (size == 2) {
    const std::uint8_t second = LetterIndexOf(word[1]);
    return second == NotALetter ? NoRegion : RegionLookup.abbreviations[first][second];
  }
  const std::uint8_t row = RegionLookup.slots[RegionSlot(word.data(), size)];
  if (row == NoRegion || RegionLookup.names[row].size != size) {
    return NoRegion;
  }
  const RegionName& name = RegionLookup.names[row];
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word.data()));
  const __m128i folded =
      _mm_and_si128(chars, _mm_load_si128(reinterpret_cast<const __m128i*>(name.caseMask)));
  const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(folded, _mm_load_si128(reinterpret_cast<const __m128i*>(name.upper)))));
  const unsigned wanted = (1U << size) - 1;
  return (equal & wanted) == wanted ? row : NoRegion;
}

// A word of a place, as a view into the place's text (left as it is until the scan sets it).
struct PlaceWord {
  const char* chars;
  std::size_t length;

  std::string_view View() const { return {chars, length}; }
  void Clear() { length = 0; }
};

// The words of a place in order; the region and the county leave empty words behind.
struct PlaceWords {
  PlaceWord words[MostPlaceWords];
  int count;
};

// What the steps find among the words of a place: the region and the county, as views into
// the place, and the words that stay for the detail (the others left empty).
struct PlaceFinding {
  std::string_view region;
  std::string_view countyName;
  std::string_view countyKeyword;  // COUNTY or CO. when a county was found
};

// The first of the first `count` words, in word order, that names a region; USA is left where
// it stands.
void FindRegion(PlaceWords& place, int count, PlaceFinding& found) {
  for (int index = 0; index < count; ++index) {
    PlaceWord& word = place.words[index];
    const std::uint8_t row = RegionRow(word.View());
    if (row == NoRegion) {
      continue;
    }
    if (row != UsaRow) {
      found.region = word.View();
      word.Clear();
    }
    return;
  }
}

// The code is the capital letter or its small letter: they differ in bit 5 only.
bool IsLetterInAnyCase(char c, char capital) {
  return (static_cast<unsigned char>(c) & 0xDFU) == static_cast<unsigned char>(capital);
}

// COUNTY or CO. in any case.
bool IsCountyWord(std::string_view word) {
  if (word.size() == 6) {
    return IsLetterInAnyCase(word[0], 'C') && IsLetterInAnyCase(word[1], 'O') &&
           IsLetterInAnyCase(word[2], 'U') && IsLetterInAnyCase(word[3], 'N') &&
           IsLetterInAnyCase(word[4], 'T') && IsLetterInAnyCase(word[5], 'Y');
  }
  return word.size() == 3 && IsLetterInAnyCase(word[0], 'C') && IsLetterInAnyCase(word[1], 'O') &&
         word[2] == '.';
}

// Among the first `count` words, a word followed by COUNTY or CO. is the county, when the
// pair is short enough.
void FindCounty(PlaceWords& place, int count, PlaceFinding& found) {
  for (int index = 1; index < count; ++index) {
    const std::string_view keyword = place.words[index].View();
    if (!IsCountyWord(keyword)) {
      continue;
    }
    PlaceWord& name = place.words[index - 1];
    if (name.length == 0 || name.length + 1 + keyword.size() > AddressWordLimit) {
      return;
    }
    found.countyName = name.View();
    found.countyKeyword = keyword;
    name.Clear();
    place.words[index].Clear();
    return;
  }
}

// The text of a place in one block of 64 bytes: the place cut at PlaceCapacity characters,
// then bytes that the scan does not read as characters; 16 more bytes after it, so that the
// region lookup reads 16 bytes from any word.
constexpr std::size_t PlaceBlock = 64;
static_assert(PlaceCapacity < PlaceBlock);

// Bit i tells about character i of the place: a comma, a comma or a blank. The bits from the
// end of the place on are set in both, so every part and word ends before bit 64.
struct PlaceMasks {
  std::uint64_t commas;
  std::uint64_t delimiters;
};

PlaceMasks MasksOf(const char* text, std::size_t size) {
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i comma = _mm_set1_epi8(',');
  std::uint64_t blanks = 0;
  std::uint64_t commas = 0;
  // The blocks past the end give no bits the end does not set.
  for (std::size_t block = 0; block < size; block += 16) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + block));
    blanks |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, blank)))}
        << block;
    commas |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, comma)))}
        << block;
  }
  commas |= ~std::uint64_t{0} << size;
  return {commas, commas | blanks};
}

// The bits from `from` (below 64) on.
std::uint64_t BitsFrom(unsigned from) {
  return ~std::uint64_t{0} << from;
}

unsigned FirstBit(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

// The first PlaceWordCount comma parts of a place (runs without commas) and their words (runs
// without commas and blanks), found from the masks of its commas and blanks.
struct PlaceScan {
  PlaceWords words;
  std::uint8_t partStart[PlaceWordCount];
  std::uint8_t partEnd[PlaceWordCount];
  std::uint8_t partFirstWord[PlaceWordCount + 1];
  int partCount;
};

void ScanPlace(const char* text, std::size_t size, PlaceScan& scan) {
  const PlaceMasks masks = MasksOf(text, size);
  int wordCount = 0;
  int part = 0;
  unsigned at = 0;
  while (part < PlaceWordCount) {
    const std::uint64_t rest = ~masks.commas & BitsFrom(at);
    if (rest == 0) {
      break;
    }
    const unsigned start = FirstBit(rest);
    const unsigned stop = FirstBit(masks.commas & BitsFrom(start));
    scan.partStart[part] = static_cast<std::uint8_t>(start);
    scan.partFirstWord[part] = static_cast<std::uint8_t>(wordCount);
    std::uint64_t wordChars = ~masks.delimiters & BitsFrom(start) & ~BitsFrom(stop);
    while (wordChars != 0) {
      const unsigned wordStart = FirstBit(wordChars);
      const unsigned wordEnd = FirstBit(masks.delimiters & BitsFrom(wordStart));
      scan.words.words[wordCount++] = {text + wordStart, wordEnd - wordStart};
      wordChars &= BitsFrom(wordEnd);
    }
    scan.partEnd[part] = static_cast<std::uint8_t>(stop);
    ++part;
    at = stop;
  }
  scan.partFirstWord[part] = static_cast<std::uint8_t>(wordCount);
  scan.partCount = part;
  scan.words.count = wordCount;
}

// The place is split at commas into at most ten parts; the first part that names a region
// (USA ends the search) is the region and leaves the place. The rest, rejoined, is split at
// commas and blanks into at most ten words; without a region so far the first word that
// names one is the region. A county pair leaves the words, and the others are the detail.
// One scan finds the parts and the words at once: the words of the rejoined parts are the
// words of the parts kept. Returns how many words are looked at.
int FindPlaceParts(const char* text, PlaceScan& scan, PlaceFinding& found) {
  PlaceWords& words = scan.words;
  // Only a whole comma part without blanks around it can name a region here: the parts after
  // ", " begin with a blank, which no name or abbreviation does.
  for (int part = 0; part < scan.partCount; ++part) {
    if (text[scan.partStart[part]] == ' ') {
      continue;
    }
    const std::string_view partText(text + scan.partStart[part],
                                    scan.partEnd[part] - scan.partStart[part]);
    const std::uint8_t row = RegionRow(partText);
    if (row == NoRegion) {
      continue;
    }
    if (row != UsaRow) {
      found.region = partText;
      // The words of the region's part leave the place.
      const int from = scan.partFirstWord[part + 1];
      int to = scan.partFirstWord[part];
      for (int index = from; index < words.count; ++index) {
        words.words[to++] = words.words[index];
      }
      words.count = to;
    }
    break;
  }

  const int count = std::min(words.count, PlaceWordCount);
  if (found.region.empty()) {
    FindRegion(words, count, found);
  }
  FindCounty(words, count, found);
  return count;
}

// The words kept, a blank between each two, at `to`; returns the end. They fit in
// PlaceCapacity: the place had a delimiter between each two.
char* PutDetail(char* to, const PlaceWords& words, int count) {
  char* const start = to;
  for (int index = 0; index < count; ++index) {
    const std::string_view word = words.words[index].View();
    if (word.empty()) {
      continue;
    }
    if (to != start) {
      *to++ = ' ';
    }
    MoveBytes<PlaceCapacity>(to, word.data(), word.size());
    to += word.size();
  }
  return to;
}

// The place's text in its block.
struct PlaceText {
  alignas(16) char chars[PlaceBlock + 16] = {};
  std::size_t size = 0;
};

void LoadPlaceText(std::string_view value, PlaceText& text) {
  text.size = std::min<std::size_t>(value.size(), PlaceCapacity);
  MoveBytes<PlaceCapacity>(text.chars, value.data(), text.size);
}

// A KIN line of a line beginning and a field that is not empty, built in the output's buffer
// as WriteFieldLine builds it; the field fits in the line.
[[gnu::always_inline]] inline void PutFieldLine(std::string_view lineStart,
                                                std::string_view field) {
  ++Import.kinLinesHanded;
  if (Import.firstPass) {
    return;
  }
  char* end = StartTextLine(Files.output, lineStart.size() + field.size());
  end = PutLinePiece(end, lineStart);
  EndTextLine(Files.output, PutLinePiece(end, field));
  ++Import.linesWritten;
}

}  // namespace

PlaceLines ConvertPlace(std::string_view value) {
  PlaceLines lines;
  PlaceText text;
  LoadPlaceText(value, text);
  PlaceScan scan;
  ScanPlace(text.chars, text.size, scan);
  PlaceFinding found;
  const int count = FindPlaceParts(text.chars, scan, found);
  lines.region.Assign(found.region);
  if (!found.countyKeyword.empty()) {
    lines.county.Assign(found.countyName);
    lines.county.Append(' ');
    lines.county.Append(found.countyKeyword);
  }
  lines.detail.length = static_cast<std::uint8_t>(PutDetail(lines.detail.chars, scan.words, count) -
                                                  lines.detail.chars);
  return lines;
}

void WritePlaceLines() {
  // The lines of ConvertPlace as WriteFieldLine writes them, built in place; a place never
  // fills the street and city.
  PlaceText text;
  LoadPlaceText(Import.value.View(), text);
  PlaceScan scan;
  ScanPlace(text.chars, text.size, scan);
  PlaceFinding found;
  const int count = FindPlaceParts(text.chars, scan, found);
  char detail[PlaceCapacity];
  const std::string_view detailText(
      detail, static_cast<std::size_t>(PutDetail(detail, scan.words, count) - detail));
  if (!detailText.empty()) {
    PutFieldLine(PlaceDetailLine, detailText);
  }
  if (!found.countyKeyword.empty()) {
    // The county pair cut at AddressCapacity, as the county line holds it.
    char county[AddressWordLimit];
    MoveBytes<AddressWordLimit>(county, found.countyName.data(), found.countyName.size());
    county[found.countyName.size()] = ' ';
    MoveBytes<AddressWordLimit>(county + found.countyName.size() + 1, found.countyKeyword.data(),
                                found.countyKeyword.size());
    const std::size_t length = std::min<std::size_t>(
        found.countyName.size() + 1 + found.countyKeyword.size(), AddressCapacity);
    PutFieldLine(Address3Line, {county, length});
  }
  if (!found.region.empty()) {
    PutFieldLine(Address4Line, found.region);
  }
}

}  // namespace kin::make
