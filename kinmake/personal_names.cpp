#include "kinmake/personal_names.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "kinformat/carried_fields.h"
#include "kinmake/import_state.h"
#include "kinmake/kept_lines.h"
#include "kinmake/kept_originals.h"
#include "kinmake/kin_writer.h"
#include "kinmake/line_errors.h"
#include "kinmake/record_text_files.h"

namespace kin::make {

namespace {

// The words kept of a name: five and the suffix after them.
constexpr int StoredWords = 6;

// The name with a blank before its first "/", single blanks, and no closing blank. Only a
// name of more than five words is written out in full, as the alias.
Text CleanedName(std::string_view name) {
  Text spaced;
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) {
    spaced.Assign(name);
  } else {
    spaced.Assign(name.substr(0, slash));
    spaced.Append(' ');
    spaced.Append(name.substr(slash));
  }
  Text cleaned;
  for (std::size_t i = 0; i < spaced.Size(); ++i) {
    if (spaced[i] == ' ' && !cleaned.Empty() && cleaned.Back() == ' ') {
      continue;
    }
    cleaned.Append(spaced[i]);
  }
  if (!cleaned.Empty() && cleaned.Back() == ' ') {
    cleaned.Truncate(cleaned.Size() - 1);
  }
  return cleaned;
}

// The words of the cleaned name, found in the name itself. They are the runs of the name
// without blanks, with the run that holds the first "/" split there, within the 255 characters
// that the cleaned name keeps of the name and its added blank. They are numbered from 1 at the
// blanks of the cleaned name: one that begins with a blank has an empty first word, and an
// empty one has one empty word.
struct NameWords {
  std::string_view words[StoredWords + 1];  // the first ones, from words[1]
  std::string_view lastWord;
  int count = 0;
};

void AddWords(std::string_view text, NameWords& found) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (true) {
    while (i < size && text[i] == ' ') {
      ++i;
    }
    if (i == size) {
      return;
    }
    const std::size_t start = i;
    while (i < size && text[i] != ' ') {
      ++i;
    }
    const std::string_view word(text.data() + start, i - start);
    if (++found.count <= StoredWords) {
      found.words[found.count] = word;
    }
    found.lastWord = word;
  }
}

// A name of up to this many characters has its words found from a mask of its blanks.
constexpr std::size_t ShortName = 64;

// The bits of the characters of a name of up to 64 characters that equal a code.
struct NameMasks {
  std::uint64_t blanks = 0;
  std::uint64_t slashes = 0;
};

NameMasks MasksOf(std::string_view name) {
  alignas(16) char chars[ShortName] = {};
  MoveBytes<ShortName>(chars, name.data(), name.size());
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i slash = _mm_set1_epi8('/');
  NameMasks masks;
  for (std::size_t block = 0; block < name.size(); block += 16) {
    const __m128i sixteen = _mm_load_si128(reinterpret_cast<const __m128i*>(chars + block));
    masks.blanks |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, blank)))}
        << block;
    masks.slashes |=
        std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, slash)))}
        << block;
  }
  return masks;
}

// FindNameWords for a name of up to ShortName characters, which the cleaned name keeps
// whole: a word begins at a character that is not a blank after a blank or at the start, and
// at the first "/"; it ends before a blank, the first "/" or the end.
void FindShortNameWords(std::string_view name, NameWords& found) {
  const std::size_t size = name.size();
  const NameMasks masks = MasksOf(name);
  const std::uint64_t beyond = size == ShortName ? 0 : ~std::uint64_t{0} << size;
  const std::uint64_t firstSlash = masks.slashes & (~masks.slashes + 1);
  const std::uint64_t ends = masks.blanks | firstSlash | beyond;
  const std::uint64_t chars = ~(masks.blanks | beyond);
  std::uint64_t starts = (chars & ~(chars << 1)) | firstSlash;
  const bool leadingBlank = firstSlash == 1 || (masks.blanks & 1) != 0;
  int count = leadingBlank ? 1 : 0;
  if (starts == 0) {
    found.count = 1;  // nothing but blanks
    return;
  }
  const auto wordAt = [&](unsigned start) {
    const std::uint64_t after = ends & ~((std::uint64_t{2} << start) - 1);
    const unsigned end = static_cast<unsigned>(std::countr_zero(after));
    return std::string_view(name.data() + start, end - start);
  };
  found.lastWord = wordAt(static_cast<unsigned>(63 - std::countl_zero(starts)));
  while (starts != 0 && count < StoredWords) {
    found.words[++count] = wordAt(static_cast<unsigned>(std::countr_zero(starts)));
    starts &= starts - 1;
  }
  // The words past the stored ones are only counted.
  found.count = count + (starts == 0 ? 0 : std::popcount(starts));
}

void FindNameWords(std::string_view name, NameWords& found) {
  if (name.size() <= ShortName) {
    FindShortNameWords(name, found);
    return;
  }
  const std::size_t slash = name.find('/');
  std::string_view before = name.substr(0, std::min<std::size_t>(name.size(), Text::Capacity));
  std::string_view after;
  // The blank goes before the "/" only when the "/" is within the first 255 characters; the
  // blank then pushes the 255th character out.
  const bool spaced = slash < Text::Capacity;
  if (spaced) {
    before = name.substr(0, slash);
    after = name.substr(slash, std::min<std::size_t>(name.size(), Text::Capacity - 1) - slash);
  }
  const bool leadingBlank = before.empty() ? spaced : before[0] == ' ';
  if (leadingBlank) {
    found.count = 1;
  }
  AddWords(before, found);
  AddWords(after, found);
  if (found.count == (leadingBlank ? 1 : 0)) {
    found.count = 1;  // nothing but blanks
  }
}

template <int N>
void Join(BoundedText<N>& part, std::string_view a, std::string_view b) {
  part.Assign(a);
  part.Append(' ');
  part.Append(b);
}

bool TooLong(std::string_view a, std::string_view b) {
  return a.size() + b.size() > NameWordLimit;
}

using NamePart = BoundedText<NamePartCapacity>;

// The part with its slashes left out, one by one.
NamePart WithoutSlashesInSteps(const NamePart& part) {
  NamePart kept;
  std::uint8_t length = 0;
  for (char c : part.View()) {
    kept.chars[length] = c;
    length = static_cast<std::uint8_t>(length + (c != '/'));
  }
  kept.length = length;
  return kept;
}

// The next word of a piece of a name from `at`, which moves past it; empty at the end.
std::string_view NextWord(std::string_view piece, std::size_t& at) {
  while (at < piece.size() && piece[at] == ' ') {
    ++at;
  }
  const std::size_t start = at;
  while (at < piece.size() && piece[at] != ' ') {
    ++at;
  }
  return piece.substr(start, at - start);
}

int CountWords(std::string_view piece) {
  int count = 0;
  std::size_t at = 0;
  while (!NextWord(piece, at).empty()) {
    ++count;
  }
  return count;
}

// Appends the words of a piece from word `from` on, up to word `to`, joined by single
// blanks; false when they do not all fit.
template <int N>
bool AppendWords(BoundedText<N>& part, std::string_view piece, int from = 0,
                 int to = std::numeric_limits<int>::max()) {
  std::size_t length = part.Size();
  std::size_t at = 0;
  for (int k = 0; k < to; ++k) {
    const std::string_view word = NextWord(piece, at);
    if (word.empty()) {
      break;
    }
    if (k < from) {
      continue;
    }
    if (length > 0) {
      part.Append(' ');
      ++length;
    }
    part.Append(word);
    length += word.size();
  }
  return length <= N;
}

// The pieces of a NAME value at its first two slashes.
struct SlashPieces {
  std::string_view given;
  std::string_view surname;
  std::string_view suffix;
  bool hasSurname = false;
  bool closed = false;  // the surname has its closing slash
};

SlashPieces PiecesAtSlashes(std::string_view name) {
  SlashPieces pieces;
  const std::size_t open = name.find('/');
  pieces.given = name.substr(0, open);
  if (open == std::string_view::npos) {
    return pieces;
  }
  pieces.hasSurname = true;
  const std::string_view rest = name.substr(open + 1);
  const std::size_t close = rest.find('/');
  pieces.surname = rest.substr(0, close);
  if (close != std::string_view::npos) {
    pieces.closed = true;
    pieces.suffix = rest.substr(close + 1);
  }
  return pieces;
}

// The name as today's programs write it: single blanks, one before the surname's opening
// slash and one after its closing slash when a suffix follows.
Text CleanedLineageLinkedName(const SlashPieces& pieces) {
  Text cleaned;
  AppendWords(cleaned, pieces.given);
  if (pieces.hasSurname) {
    if (!cleaned.Empty()) {
      cleaned.Append(' ');
    }
    cleaned.Append('/');
    Text surname;
    AppendWords(surname, pieces.surname);
    cleaned.Append(surname.View());
    if (pieces.closed) {
      cleaned.Append('/');
    }
  }
  Text suffix;
  AppendWords(suffix, pieces.suffix);
  if (!suffix.Empty()) {
    cleaned.Append(' ');
    cleaned.Append(suffix.View());
  }
  return cleaned;
}

void ConvertLineageLinkedName() {
  const LineageLinkedName parts = SplitLineageLinkedName(Import.value.View());
  if (parts.warning) {
    ShowLineError("Possible invalid name");
  }
  WriteFieldLine(AliasLine, parts.whole.View());
  WriteFieldLine(GivenNameLine, parts.first.View());
  WriteFieldLine(MiddleNameLine, parts.middle.View());
  WriteFieldLine(SurnameLine, parts.last.View());
  WriteFieldLine(TitleLine, parts.suffix.View());
  Import.titleFromName.Assign(parts.suffix.View());
  KeepNameOriginal(parts);
}

}  // namespace

NamePart WithoutSlashes(const NamePart& part) {
  // The common surnames, "/Smith/" and "Smith", are told by a mask of the slashes.
  alignas(16) char chars[32] = {};
  MoveBytes<NamePartCapacity>(chars, part.chars, part.length);
  const __m128i slash = _mm_set1_epi8('/');
  const std::uint32_t low = static_cast<std::uint16_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(chars)), slash)));
  const std::uint32_t high = static_cast<std::uint16_t>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(chars + 16)), slash)));
  const std::uint32_t slashes = low | high << 16;
  const std::size_t size = part.length;
  if (slashes == 0) {
    return part;
  }
  if (size >= 2 && slashes == (1U | 1U << (size - 1))) {
    NamePart kept;
    kept.length = static_cast<std::uint8_t>(size - 2);
    MoveBytes<NamePartCapacity>(kept.chars, part.chars + 1, size - 2);
    return kept;
  }
  return WithoutSlashesInSteps(part);
}

NameParts SplitName(std::string_view name) {
  NameParts parts;
  NameWords found;
  FindNameWords(name, found);
  const std::string_view* const words = found.words;
  int k = found.count;

  const std::string_view lastWord = found.lastWord;
  if (!lastWord.empty() && lastWord.back() == '.') {
    parts.suffix.Assign(lastWord);
    --k;
  }

  switch (k) {
    case 1:
      parts.last.Assign(words[1]);
      parts.warning = true;
      break;
    case 2:
      parts.first.Assign(words[1]);
      parts.last.Assign(words[2]);
      break;
    case 3:
      parts.first.Assign(words[1]);
      parts.middle.Assign(words[2]);
      parts.last.Assign(words[3]);
      break;
    case 4:
      parts.first.Assign(words[1]);
      Join(parts.middle, words[2], words[3]);
      parts.last.Assign(words[4]);
      parts.warning = TooLong(words[2], words[3]);
      break;
    case 5:
      Join(parts.first, words[1], words[2]);
      Join(parts.middle, words[3], words[4]);
      parts.last.Assign(words[5]);
      parts.warning = TooLong(words[1], words[2]) || TooLong(words[3], words[4]);
      break;
    default:
      parts.last.Assign(UnknownSurname);
      parts.whole.Assign(CleanedName(name).View());
      parts.warning = true;
      break;
  }
  return parts;
}

LineageLinkedName SplitLineageLinkedName(std::string_view name) {
  LineageLinkedName parts;
  const SlashPieces pieces = PiecesAtSlashes(name);
  const int givenCount = CountWords(pieces.given);
  const bool secondSurname = pieces.suffix.find('/') != std::string_view::npos;
  parts.warning = (givenCount == 0 && !pieces.hasSurname) ||
                  (pieces.hasSurname && !pieces.closed) || secondSurname;
  // One given name is the first; of four or more, the first two are.
  const int firstCount = givenCount >= 4 ? 2 : 1;
  bool fits = AppendWords(parts.first, pieces.given, 0, firstCount);
  fits = AppendWords(parts.middle, pieces.given, firstCount) && fits;
  fits = AppendWords(parts.last, pieces.surname) && fits;
  AppendWords(parts.suffix, pieces.suffix);
  if (!fits || secondSurname) {
    // KIN's form of a name its lines cannot hold: the whole name as the alias, and an
    // unknown surname in place of the lines.
    parts = LineageLinkedName{};
    parts.last.Assign(UnknownSurname);
    parts.whole.Assign(CleanedLineageLinkedName(pieces).View());
    parts.warning = secondSurname;
  }
  return parts;
}

void ConvertName() {
  if (!Import.isIndividual) {
    ShowLineError("NAME is invalid for MARR");
  }
  // A further NAME of the record is another name it is known by, as GEDCOM 5.5.1 and
  // kinexpt /G give an alias: it goes to the record text file as the carried alias.
  if (Import.lineageLinked && Import.nameSeen) {
    // The record's alias is its second name; a name after that is kept whole, as it stands.
    if (Import.aliasSeen) {
      KeepBranch(DroppedKind::NameParts);
      return;
    }
    Import.aliasSeen = true;
    WriteRecordNoteLine(CarriedMarkerOf(CarriedField::Aka), Import.value.View());
    KeepAliasOriginal();
    return;
  }
  Import.nameSeen = true;
  if (Import.lineageLinked) {
    ConvertLineageLinkedName();
    return;
  }
  const NameParts parts = SplitName(Import.value.View());
  if (parts.warning) {
    ShowLineError("Possible invalid name");
  }
  const BoundedText<NamePartCapacity> last = WithoutSlashes(parts.last);
  WriteFieldLine(AliasLine, parts.whole.View());
  if (!parts.suffix.Empty()) {
    ShowLineError("Name error");
  }
  WriteFieldLine(GivenNameLine, parts.first.View());
  WriteFieldLine(MiddleNameLine, parts.middle.View());
  WriteFieldLine(SurnameLine, last.View());
}

}  // namespace kin::make
