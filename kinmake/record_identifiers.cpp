#include "kinmake/record_identifiers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/bounded_text.h"
#include "kinformat/record_marks.h"

namespace kin::make {

namespace {

// An identifier without its at signs is held as one number. One of up to eight characters
// is packed into it, the first in the lowest byte, zeros after the last; a longer one, or one
// whose eighth character would set the top bit, is kept in the pool of long identifiers, and
// its number (the top bit set) tells where, its length in the byte above that.
constexpr std::size_t LongestPacked = 8;
constexpr std::uint64_t LongMark = std::uint64_t{1} << 63;

bool Packs(std::string_view inner) {
  if (inner.size() > LongestPacked || inner.find('\0') != std::string_view::npos) {
    return false;
  }
  return inner.size() < LongestPacked || static_cast<unsigned char>(inner.back()) < 0x80;
}

// Room for every identifier of two full kinds at 64 characters each; a file whose long
// identifiers need more has its further ones noted as no identifier, so links to them are
// links to no record.
constexpr std::size_t PoolSize = std::size_t{2} * RecordLimit * 64;
char LongIdentifiers[PoolSize];
std::size_t PoolUsed = 0;

struct KindRecords {
  std::uint32_t noted = 0;
  std::array<std::uint64_t, RecordLimit> keys;     // by file order
  std::array<std::uint16_t, RecordLimit> numbers;  // by file order
  std::array<std::uint16_t, RecordLimit> sorted;   // file orders, by identifier and then order
  bool sortedByIdentifier = false;                 // `sorted` holds them
  RecordMarks taken;                               // by number
  RecordMarks kept;     // by file order: the number its identifier implies
  RecordMarks repeats;  // by file order
  // The record that keeps the number its identifier implies, by number; only those numbers
  // are written, so a file whose identifiers imply none leaves these pages untouched.
  std::array<std::uint16_t, RecordLimit> keptOrders;
  RecordMarks keptNumbers;
  std::int32_t firstNumber = 1;  // the identifier number that stands for 0
  // When every kept identifier is written alike (the same letters and the number in at least
  // `formDigits` digits, zeros in front only to fill them: I1, I2 ... or I0000, I0001 ...), a
  // link written so names the record that kept its number, told without reading its key.
  bool alikeForm = false;
  BoundedText<8> formLetters;
  std::size_t formDigits = 0;
  std::uint32_t spanned = 0;
};

KindRecords Individuals;
KindRecords Families;

KindRecords& RecordsOf(RecordKind kind) {
  return kind == RecordKind::Family ? Families : Individuals;
}

std::string_view WithoutAtSigns(std::string_view identifier) {
  if (!identifier.empty() && identifier.front() == '@') {
    identifier.remove_prefix(1);
  }
  if (!identifier.empty() && identifier.back() == '@') {
    identifier.remove_suffix(1);
  }
  return identifier;
}

std::uint64_t PackedKey(std::string_view inner) {
  std::uint64_t key = 0;
  for (std::size_t at = 0; at < inner.size(); ++at) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(inner[at])) << (8 * at);
  }
  return key;
}

bool IsLong(std::uint64_t key) {
  return (key & LongMark) != 0;
}

std::string_view LongText(std::uint64_t key) {
  const auto offset = static_cast<std::size_t>(key & 0xFFFFFFFFu);
  const auto length = static_cast<std::size_t>((key >> 32) & 0xFFu);
  return {LongIdentifiers + offset, length};
}

// The key of a record's identifier; a long one is put into the pool. 0 is no identifier.
std::uint64_t NotedKey(std::string_view inner) {
  if (Packs(inner)) {
    return PackedKey(inner);
  }
  inner = inner.substr(0, 255);
  if (PoolUsed + inner.size() > PoolSize) {
    return 0;
  }
  std::memcpy(LongIdentifiers + PoolUsed, inner.data(), inner.size());
  const std::uint64_t key = LongMark | static_cast<std::uint64_t>(inner.size()) << 32 |
                            static_cast<std::uint64_t>(PoolUsed);
  PoolUsed += inner.size();
  return key;
}

// The order of identifiers: packed ones before long ones, packed ones by their number, long
// ones by their text; `otherText` is the text of `other` when it is long (a long identifier
// looked for need not be in the pool).
int CompareKeys(std::uint64_t key, std::uint64_t other, std::string_view otherText) {
  if (IsLong(key) && IsLong(other)) {
    return LongText(key).compare(otherText);
  }
  return key < other ? -1 : (key > other ? 1 : 0);
}

int CompareNoted(std::uint64_t key, std::uint64_t other) {
  return CompareKeys(key, other, IsLong(other) ? LongText(other) : std::string_view{});
}

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An identifier of letters and a number (I12, F0012): the letters, the digits as written and
// the number, or -1 for any other identifier and for a number beyond RecordLimit.
struct IdentifierParts {
  std::string_view letters;
  std::string_view digits;
  std::int32_t number = -1;
};

IdentifierParts SplitIdentifier(std::string_view inner) {
  std::size_t at = 0;
  while (at < inner.size() && IsAsciiLetter(inner[at])) {
    ++at;
  }
  IdentifierParts parts{inner.substr(0, at), inner.substr(at), -1};
  if (at == 0 || at == inner.size()) {
    return parts;
  }
  std::uint32_t number = 0;
  for (; at < inner.size(); ++at) {
    if (inner[at] < '0' || inner[at] > '9') {
      return parts;
    }
    number = std::min<std::uint32_t>(number * 10 + static_cast<std::uint32_t>(inner[at] - '0'),
                                     RecordLimit + 1);
  }
  parts.number = number > RecordLimit ? -1 : static_cast<std::int32_t>(number);
  return parts;
}

std::int32_t IdentifierNumber(std::string_view inner) {
  return SplitIdentifier(inner).number;
}

// The characters of a packed identifier.
BoundedText<8> PackedText(std::uint64_t key) {
  BoundedText<8> text;
  for (std::size_t at = 0; at < LongestPacked && ((key >> (8 * at)) & 0xFFu) != 0; ++at) {
    text.Append(static_cast<char>((key >> (8 * at)) & 0xFFu));
  }
  return text;
}

std::int32_t IdentifierNumberOfKey(std::uint64_t key) {
  return IsLong(key) ? -1 : IdentifierNumber(PackedText(key).View());
}

// The digits are written as the form writes the number: in at least `digits` digits, with
// zeros in front only to fill those.
bool WrittenInForm(std::string_view digits, std::size_t formDigits) {
  return digits.size() == formDigits || (digits.size() > formDigits && digits[0] != '0');
}

std::uint32_t RecordsNumbered(const KindRecords& records) {
  return std::min(records.noted, RecordLimit);
}

void SortByIdentifier(KindRecords& records, std::uint32_t count) {
  for (std::uint32_t order = 0; order < count; ++order) {
    records.sorted[order] = static_cast<std::uint16_t>(order);
  }
  std::sort(records.sorted.begin(), records.sorted.begin() + count,
            [&records](std::uint16_t a, std::uint16_t b) {
              const int order = CompareNoted(records.keys[a], records.keys[b]);
              return order < 0 || (order == 0 && a < b);
            });
  records.sortedByIdentifier = true;
}

// A record whose identifier an earlier record of its kind has is a repeat; records without
// an identifier repeat nothing.
void MarkRepeats(KindRecords& records, std::uint32_t count) {
  for (std::uint32_t at = 1; at < count; ++at) {
    const std::uint16_t order = records.sorted[at];
    const std::uint64_t key = records.keys[order];
    if (key != 0 && CompareNoted(records.keys[records.sorted[at - 1]], key) == 0) {
      records.repeats.set(order);
    }
  }
}

// Whether the kept identifiers are all written alike, and in what form.
void FindKeptForm(KindRecords& records, std::uint32_t count) {
  records.alikeForm = false;
  records.formDigits = 0;
  bool first = true;
  for (std::uint32_t order = 0; order < count; ++order) {
    if (!records.kept.test(order)) {
      continue;
    }
    const BoundedText<8> text = PackedText(records.keys[order]);
    const IdentifierParts parts = SplitIdentifier(text.View());
    if (first) {
      records.formLetters.Assign(parts.letters);
      records.formDigits = parts.digits.size();
      first = false;
    } else if (parts.letters != records.formLetters.View()) {
      return;
    }
    records.formDigits = std::min(records.formDigits, parts.digits.size());
  }
  for (std::uint32_t order = 0; order < count; ++order) {
    if (records.kept.test(order) &&
        !WrittenInForm(SplitIdentifier(PackedText(records.keys[order]).View()).digits,
                       records.formDigits)) {
      return;
    }
  }
  records.alikeForm = !first;
}

void NumberKind(KindRecords& records) {
  const std::uint32_t count = RecordsNumbered(records);
  // Identifiers count from 1 (@I1@ is 0), or from 0 in a kind that has the number 0
  // (@I0000@ is 0, as some programs count). A number implied so is kept when it does not
  // make placeholders of more than half of the numbers.
  records.firstNumber = 1;
  for (std::uint32_t order = 0; order < count; ++order) {
    if (IdentifierNumberOfKey(records.keys[order]) == 0) {
      records.firstNumber = 0;
      break;
    }
  }
  // A repeat never keeps a number: the earlier record of its identifier claimed it first.
  const std::uint32_t keptBelow = std::min(2 * count, RecordLimit);
  std::uint32_t keptCount = 0;
  for (std::uint32_t order = 0; order < count; ++order) {
    const std::int32_t implied = IdentifierNumberOfKey(records.keys[order]) - records.firstNumber;
    const auto number = static_cast<std::size_t>(implied);
    if (implied >= 0 && number < keptBelow && !records.taken.test(number)) {
      records.taken.set(number);
      records.kept.set(order);
      records.numbers[order] = static_cast<std::uint16_t>(number);
      records.keptOrders[number] = static_cast<std::uint16_t>(order);
      records.keptNumbers.set(number);
      ++keptCount;
    }
  }
  std::size_t free = 0;
  for (std::uint32_t order = 0; order < count; ++order) {
    if (records.kept.test(order)) {
      continue;
    }
    while (records.taken.test(free)) {
      ++free;
    }
    records.taken.set(free);
    records.numbers[order] = static_cast<std::uint16_t>(free);
  }
  FindKeptForm(records, count);
  // Where every record kept its number, no two share an identifier, and the records are
  // sorted by identifier only when a link is looked for the long way.
  records.sortedByIdentifier = false;
  if (keptCount != count) {
    SortByIdentifier(records, count);
    MarkRepeats(records, count);
  }
  records.spanned = 0;
  for (std::uint32_t order = 0; order < count; ++order) {
    records.spanned = std::max<std::uint32_t>(records.spanned, records.numbers[order] + 1u);
  }
}

// The marks below `end`, cleared a word at a time: a run clears only as far as the run
// before marked, so a small file costs little.
void ClearMarksBelow(RecordMarks& marks, std::uint32_t end) {
  const std::size_t words = std::min<std::size_t>((end + 63) / 64, RecordMarks::Numbers / 64);
  std::memset(marks.words, 0, words * sizeof marks.words[0]);
}

void ResetKind(KindRecords& records) {
  const std::uint32_t orders = RecordsNumbered(records);
  ClearMarksBelow(records.taken, records.spanned);
  ClearMarksBelow(records.keptNumbers, records.spanned);
  ClearMarksBelow(records.kept, orders);
  ClearMarksBelow(records.repeats, orders);
  records.noted = 0;
  records.spanned = 0;
  records.sortedByIdentifier = false;
}

}  // namespace

void ResetRecordIdentifiers() {
  ResetKind(Individuals);
  ResetKind(Families);
  PoolUsed = 0;
}

void NoteRecordIdentifier(RecordKind kind, std::string_view identifier) {
  KindRecords& records = RecordsOf(kind);
  if (records.noted < RecordLimit) {
    records.keys[records.noted] = NotedKey(WithoutAtSigns(identifier));
  }
  ++records.noted;
}

void NumberRecords() {
  NumberKind(Individuals);
  NumberKind(Families);
}

std::uint32_t RecordsNoted(RecordKind kind) {
  return RecordsOf(kind).noted;
}

std::uint16_t NumberInFileOrder(RecordKind kind, std::uint32_t order) {
  const KindRecords& records = RecordsOf(kind);
  return order < RecordsNumbered(records) ? records.numbers[order] : 0;
}

bool RepeatsIdentifier(RecordKind kind, std::uint32_t order) {
  return order < RecordLimit && RecordsOf(kind).repeats.test(order);
}

bool FindRecordNumber(RecordKind kind, std::string_view identifier, std::uint16_t& number) {
  const std::string_view inner = WithoutAtSigns(identifier).substr(0, 255);
  if (inner.empty()) {
    return false;
  }
  KindRecords& records = RecordsOf(kind);
  const std::uint64_t probe = Packs(inner) ? PackedKey(inner) : LongMark;
  if (!IsLong(probe)) {
    // Most links name a record that kept the number its identifier implies: found at once,
    // and where the kept identifiers are written alike and so is the link, without reading
    // the record's own.
    const IdentifierParts parts = SplitIdentifier(inner);
    const std::int32_t implied = parts.number - records.firstNumber;
    const auto kept = static_cast<std::size_t>(implied);
    if (implied >= 0 && kept < RecordLimit && records.keptNumbers.test(kept)) {
      const bool alike = records.alikeForm && parts.letters == records.formLetters.View() &&
                         WrittenInForm(parts.digits, records.formDigits);
      if (alike || records.keys[records.keptOrders[kept]] == probe) {
        number = static_cast<std::uint16_t>(kept);
        return true;
      }
    }
  }
  const std::string_view probeText = IsLong(probe) ? inner : std::string_view{};
  if (!records.sortedByIdentifier) {
    SortByIdentifier(records, RecordsNumbered(records));
  }
  const auto begin = records.sorted.begin();
  const auto end = begin + RecordsNumbered(records);
  const auto found = std::partition_point(begin, end, [&](std::uint16_t order) {
    return CompareKeys(records.keys[order], probe, probeText) < 0;
  });
  if (found == end || CompareKeys(records.keys[*found], probe, probeText) != 0) {
    return false;
  }
  number = records.numbers[*found];
  return true;
}

std::uint32_t NumbersSpanned(RecordKind kind) {
  return RecordsOf(kind).spanned;
}

bool NumberTaken(RecordKind kind, std::uint32_t number) {
  return number < RecordLimit && RecordsOf(kind).taken.test(number);
}

}  // namespace kin::make
