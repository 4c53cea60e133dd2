#include "common/char_sets.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "common/text_utils.h"
#include "common/utf8_text.h"

namespace kin {

namespace {

struct CharSetName {
  std::string_view name;
  GedcomCharSet charSet;
};

constexpr CharSetName CharSetNames[] = {
    {"UTF-8", GedcomCharSet::Utf8},
    {"UTF8", GedcomCharSet::Utf8},
    {"ANSEL", GedcomCharSet::Ansel},
    {"ANSI", GedcomCharSet::Windows1252},
    {"WINDOWS-1252", GedcomCharSet::Windows1252},
    {"CP1252", GedcomCharSet::Windows1252},
    {"ISO-8859-1", GedcomCharSet::Windows1252},
    {"ISO8859-1", GedcomCharSet::Windows1252},
    {"LATIN1", GedcomCharSet::Windows1252},
    {"ASCII", GedcomCharSet::Ascii},
    {"IBMPC", GedcomCharSet::Cp437},
    {"IBM PC", GedcomCharSet::Cp437},
    {"CP437", GedcomCharSet::Cp437},
    {"IBM437", GedcomCharSet::Cp437},
};

// Stands for a code a character set leaves undefined; it becomes "?".
constexpr std::uint32_t NoCharacter = 0xFFFD;

// The Unicode characters of Windows-1252 codes 128 to 159; Latin-1 has the codes above.
constexpr std::uint16_t Windows1252High[] = {
    0x20AC,      NoCharacter, 0x201A, 0x0192, 0x201E, 0x2026,      0x2020, 0x2021,
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, NoCharacter, 0x017D, NoCharacter,
    NoCharacter, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022,      0x2013, 0x2014,
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, NoCharacter, 0x017E, 0x0178};
static_assert(std::size(Windows1252High) == 32);

// The Unicode characters of the ANSEL spacing codes 0xA1 to 0xCF, with GEDCOM's additions: the
// empty and black boxes at 0xBE and 0xBF, the midline e and o at 0xCD and 0xCE (read as the
// letters) and the sharp s at 0xCF as well as 0xC7.
constexpr std::uint8_t AnselFirstSpacing = 0xA1;
constexpr std::uint16_t AnselSpacing[] = {
    0x0141, 0x00D8,      0x0110,      0x00DE,      0x00C6,      0x0152, 0x02B9,      0x00B7,  // A1
    0x266D, 0x00AE,      0x00B1,      0x01A0,      0x01AF,      0x02BC, NoCharacter,          // A9
    0x02BB, 0x0142,      0x00F8,      0x0111,      0x00FE,      0x00E6, 0x0153,      0x02BA,  // B0
    0x0131, 0x00A3,      0x00F0,      NoCharacter, 0x01A1,      0x01B0, 0x25A1,      0x25A0,  // B8
    0x00B0, 0x2113,      0x2117,      0x00A9,      0x266F,      0x00BF, 0x00A1,      0x00DF,  // C0
    0x20AC, NoCharacter, NoCharacter, NoCharacter, NoCharacter,                               // C8
    0x0065, 0x006F,      0x00DF};                                                             // CD
static_assert(std::size(AnselSpacing) == 0xCF - AnselFirstSpacing + 1);

// The Unicode combining marks of the ANSEL codes 0xE0 to 0xFE, which stand before their letter.
constexpr std::uint8_t AnselFirstMark = 0xE0;
constexpr std::uint8_t AnselLastMark = 0xFE;
constexpr std::uint16_t AnselMarks[] = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303,      0x0304,      0x0306, 0x0307,  // E0
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21,      0x0315,      0x030B, 0x0310,  // E8
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325,      0x0333,      0x0332, 0x0326,  // F0
    0x031C, 0x032E, 0xFE22, 0xFE23, NoCharacter, NoCharacter, 0x0313};         // F8
static_assert(std::size(AnselMarks) == AnselLastMark - AnselFirstMark + 1);

// The letters of code page 437 that are an ASCII letter with one combining mark.
struct Composition {
  char base;
  std::uint16_t mark;
  char letter;
};
constexpr Composition Compositions[] = {
    {'C', 0x0327, '\x80'}, {'u', 0x0308, '\x81'}, {'e', 0x0301, '\x82'}, {'a', 0x0302, '\x83'},
    {'a', 0x0308, '\x84'}, {'a', 0x0300, '\x85'}, {'a', 0x030A, '\x86'}, {'c', 0x0327, '\x87'},
    {'e', 0x0302, '\x88'}, {'e', 0x0308, '\x89'}, {'e', 0x0300, '\x8A'}, {'i', 0x0308, '\x8B'},
    {'i', 0x0302, '\x8C'}, {'i', 0x0300, '\x8D'}, {'A', 0x0308, '\x8E'}, {'A', 0x030A, '\x8F'},
    {'E', 0x0301, '\x90'}, {'o', 0x0302, '\x93'}, {'o', 0x0308, '\x94'}, {'o', 0x0300, '\x95'},
    {'u', 0x0302, '\x96'}, {'u', 0x0300, '\x97'}, {'y', 0x0308, '\x98'}, {'O', 0x0308, '\x99'},
    {'U', 0x0308, '\x9A'}, {'a', 0x0301, '\xA0'}, {'i', 0x0301, '\xA1'}, {'o', 0x0301, '\xA2'},
    {'u', 0x0301, '\xA3'}, {'n', 0x0303, '\xA4'}, {'N', 0x0303, '\xA5'},
};

// True for the ASCII letters some mark composes with: a mark that follows may still change them.
constexpr std::array<bool, 128> TakesAMark = [] {
  std::array<bool, 128> takes{};
  for (const Composition& composition : Compositions) {
    takes[static_cast<unsigned char>(composition.base)] = true;
  }
  return takes;
}();

// Code page 437's codes 128 to 255 in the order of their Unicode characters, to look them up.
struct Cp437Entry {
  std::uint16_t point;
  std::uint8_t code;
};
constexpr std::array<Cp437Entry, 128> Cp437ByPoint = [] {
  std::array<Cp437Entry, 128> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = {Cp437Upper[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const Cp437Entry& a, const Cp437Entry& b) { return a.point < b.point; });
  return entries;
}();

// Characters code page 437 lacks that look like one it has, in the order of their code points.
// An ellipsis has no one-character look-alike and becomes "?", as any character not listed.
struct LookAlike {
  std::uint16_t point;
  char code;
};
constexpr LookAlike LookAlikes[] = {
    {0x00A6, '|'},    {0x00A8, '"'},    {0x00AD, '-'},    {0x00AF, '-'},    {0x00B3, '3'},
    {0x00B4, '\''},   {0x00B8, ','},    {0x00B9, '1'},    {0x01E2, '\x92'}, {0x01E3, '\x91'},
    {0x01FC, '\x92'}, {0x01FD, '\x91'}, {0x02B9, '\''},   {0x02BA, '"'},    {0x02BB, '\''},
    {0x02BC, '\''},   {0x02C6, '^'},    {0x02DC, '~'},    {0x1E9E, '\xE1'}, {0x2000, ' '},
    {0x2001, ' '},    {0x2002, ' '},    {0x2003, ' '},    {0x2004, ' '},    {0x2005, ' '},
    {0x2006, ' '},    {0x2007, ' '},    {0x2008, ' '},    {0x2009, ' '},    {0x200A, ' '},
    {0x2010, '-'},    {0x2011, '-'},    {0x2012, '-'},    {0x2013, '-'},    {0x2014, '-'},
    {0x2015, '-'},    {0x2018, '\''},   {0x2019, '\''},   {0x201A, '\''},   {0x201B, '\''},
    {0x201C, '"'},    {0x201D, '"'},    {0x201E, '"'},    {0x201F, '"'},    {0x2020, '+'},
    {0x2021, '+'},    {0x2022, '\xF9'}, {0x202F, '\xFF'}, {0x2030, '%'},    {0x2032, '\''},
    {0x2033, '"'},    {0x2039, '<'},    {0x203A, '>'},    {0x2044, '/'},    {0x2113, 'l'},
    {0x2212, '-'},    {0x266D, 'b'},    {0x266F, '#'},
};
static_assert(std::is_sorted(std::begin(LookAlikes), std::end(LookAlikes),
                             [](const LookAlike& a, const LookAlike& b) {
                               return a.point < b.point;
                             }));

// The letter without its accents of U+00C0 to U+024F, 16 a row, or "?" where there is none;
// a ligature or digraph gives its first letter. Letters code page 437 has are looked up first.
constexpr std::uint32_t LatinBasesFrom = 0x00C0;
constexpr std::string_view LatinBases =
    "AAAAAAACEEEEIIII"   // U+00C0
    "DNOOOOOxOUUUUY?s"   // U+00D0
    "aaaaaaaceeeeiiii"   // U+00E0
    "dnooooo?ouuuuy?y"   // U+00F0
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "IiIiJjKkkLlLlLlL"   // U+0130
    "lLlNnNnNnnNnOoOo"   // U+0140
    "OoOoRrRrRrSsSsSs"   // U+0150
    "SsTtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYyYZzZzZzs"   // U+0170
    "bBBb??OCcDDDd?EE"   // U+0180
    "EFfG?hIIKkl??NnO"   // U+0190
    "OoOoPp?????tTtTU"   // U+01A0
    "u?VYyZz?????????"   // U+01B0
    "????DDdLLlNNnAaI"   // U+01C0
    "iOoUuUuUuUuUueAa"   // U+01D0
    "AaAaGgGgKkOoOo??"   // U+01E0
    "jDDdGg??NnAaAaOo"   // U+01F0
    "AaAaEeEeIiIiOoOo"   // U+0200
    "RrRrUuUuSsTt??Hh"   // U+0210
    "NdOoZzAaEeOoOoOo"   // U+0220
    "OoYylntjdqACcLTs"   // U+0230
    "z??BU?EeJjQqRrYy";  // U+0240

// The same for Latin Extended Additional, U+1E00 to U+1EFF.
constexpr std::uint32_t LatinAdditionalFrom = 0x1E00;
constexpr std::string_view LatinAdditionalBases =
    "AaBbBbBbCcDdDdDd"   // U+1E00
    "DdDdEeEeEeEeEeFf"   // U+1E10
    "GgHhHhHhHhHhIiIi"   // U+1E20
    "KkKkKkLlLlLlLlMm"   // U+1E30
    "MmMmNnNnNnNnOoOo"   // U+1E40
    "OoOoPpPpRrRrRrRr"   // U+1E50
    "SsSsSsSsSsTtTtTt"   // U+1E60
    "TtUuUuUuUuUuVvVv"   // U+1E70
    "WwWwWwWwWwXxXxYy"   // U+1E80
    "ZzZzZzhtwyasssS?"   // U+1E90
    "AaAaAaAaAaAaAaAa"   // U+1EA0
    "AaAaAaAaEeEeEeEe"   // U+1EB0
    "EeEeEeEeIiIiOoOo"   // U+1EC0
    "OoOoOoOoOoOoOoOo"   // U+1ED0
    "OoOoUuUuUuUuUuUu"   // U+1EE0
    "UuYyYyYyYyLlVvYy";  // U+1EF0

static_assert(LatinBases.size() == 0x0250 - LatinBasesFrom);
static_assert(LatinAdditionalBases.size() == 0x100);

constexpr std::uint32_t ByteOrderMark = 0xFEFF;

struct Cp437Char {
  char code;
  bool exact;  // false: a letter without accent, a look-alike or "?"
};

Cp437Char Cp437OfPoint(std::uint32_t point) {
  if (point < 0x80) {
    return {static_cast<char>(point), true};
  }
  // Control codes 128 to 159 in UTF-8 come from Windows-1252 text once read as Latin-1.
  if (point < 0xA0) {
    point = Windows1252High[point - 0x80];
  }
  const auto entry =
      std::lower_bound(Cp437ByPoint.begin(), Cp437ByPoint.end(), point,
                       [](const Cp437Entry& e, std::uint32_t value) { return e.point < value; });
  if (entry != Cp437ByPoint.end() && entry->point == point) {
    return {static_cast<char>(entry->code), true};
  }
  const auto lookAlike =
      std::lower_bound(std::begin(LookAlikes), std::end(LookAlikes), point,
                       [](const LookAlike& e, std::uint32_t value) { return e.point < value; });
  if (lookAlike != std::end(LookAlikes) && lookAlike->point == point) {
    return {lookAlike->code, false};
  }
  if (point >= LatinBasesFrom && point - LatinBasesFrom < LatinBases.size()) {
    return {LatinBases[point - LatinBasesFrom], false};
  }
  if (point >= LatinAdditionalFrom && point - LatinAdditionalFrom < LatinAdditionalBases.size()) {
    return {LatinAdditionalBases[point - LatinAdditionalFrom], false};
  }
  return {'?', false};
}

std::uint32_t Windows1252Point(unsigned char code) {
  if (code >= 0x80 && code < 0xA0) {
    return Windows1252High[code - 0x80];
  }
  return code;
}

// The Unicode combining marks: those after U+036F compose with nothing here and are dropped.
bool IsCombiningMark(std::uint32_t point) {
  return (point >= 0x0300 && point <= 0x036F) || (point >= 0x1AB0 && point <= 0x1AFF) ||
         (point >= 0x1DC0 && point <= 0x1DFF) || (point >= 0x20D0 && point <= 0x20FF) ||
         (point >= 0xFE20 && point <= 0xFE2F);
}

// The code page 437 letter of an ASCII letter with the mark, or 0 when it has none.
char Composed(char base, std::uint32_t mark) {
  for (const Composition& composition : Compositions) {
    if (composition.base == base && composition.mark == mark) {
      return composition.letter;
    }
  }
  return 0;
}

// The bytes the last piece left pending followed by the new piece, read as one text.
struct Joined {
  char head[8];
  std::size_t headCount = 0;
  std::string_view rest;

  std::size_t Size() const { return headCount + rest.size(); }
  unsigned char At(std::size_t at) const {
    return static_cast<unsigned char>(at < headCount ? head[at] : rest[at - headCount]);
  }
};

Joined Join(const char* pending, std::size_t pendingCount, std::string_view bytes) {
  Joined text;
  std::memcpy(text.head, pending, pendingCount);
  text.headCount = pendingCount;
  text.rest = bytes;
  return text;
}

struct Output {
  char* chars;
  std::size_t count;
  std::uint32_t& replaced;
};

void Put(Output& output, Cp437Char c) {
  output.chars[output.count++] = c.code;
  if (!c.exact) {
    ++output.replaced;
  }
}

// Copies the run of ASCII bytes that starts at `at` and gives the position after it.
std::size_t CopyAscii(const Joined& text, std::size_t at, Output& output) {
  while (at < text.headCount && text.At(at) < 0x80) {
    output.chars[output.count++] = text.head[at++];
  }
  if (at < text.headCount) {
    return at;
  }
  const std::size_t from = at - text.headCount;
  std::size_t end = from;
  while (end < text.rest.size() && static_cast<unsigned char>(text.rest[end]) < 0x80) {
    ++end;
  }
  if (end > from) {
    std::memcpy(output.chars + output.count, text.rest.data() + from, end - from);
    output.count += end - from;
  }
  return text.headCount + end;
}

std::size_t CopyAll(const Joined& text, char* out) {
  std::memcpy(out, text.head, text.headCount);
  if (!text.rest.empty()) {
    std::memcpy(out + text.headCount, text.rest.data(), text.rest.size());
  }
  return text.Size();
}

enum class SequenceRead : std::uint8_t { Whole, Cut, Invalid };

struct Sequence {
  SequenceRead read;
  std::uint8_t length;
  std::uint32_t point;
};

// The UTF-8 sequence whose lead byte (128 or above) is at `at`. Cut: the text ends inside a
// sequence that is valid so far. Overlong forms, surrogates and codes beyond U+10FFFF already
// show in the second byte.
Sequence ReadSequence(const Joined& text, std::size_t at) {
  const Utf8Lead lead = Utf8LeadOf(text.At(at));
  if (lead.length == 0) {
    return {SequenceRead::Invalid, 1, 0};
  }
  std::uint32_t point = lead.bits;
  unsigned char low = lead.low;
  unsigned char high = lead.high;
  for (std::uint8_t i = 1; i < lead.length; ++i) {
    if (at + i >= text.Size()) {
      return {SequenceRead::Cut, i, 0};
    }
    const unsigned char next = text.At(at + i);
    if (next < low || next > high) {
      return {SequenceRead::Invalid, 1, 0};
    }
    low = 0x80;
    high = 0xBF;
    point = point << 6 | (next & 0x3F);
  }
  return {SequenceRead::Whole, lead.length, point};
}

std::size_t DecodeUtf8(Cp437Decoder& decoder, const Joined& text, char* out, bool more) {
  Output output{out, 0, decoder.replaced};
  // The last character written is an ASCII letter a following combining mark may still change.
  bool letterOpen = false;
  std::size_t cutAt = text.Size();
  std::size_t at = 0;
  while (at < text.Size()) {
    if (text.At(at) < 0x80) {
      at = CopyAscii(text, at, output);
      letterOpen = TakesAMark[static_cast<unsigned char>(out[output.count - 1])];
      continue;
    }
    const Sequence sequence = ReadSequence(text, at);
    if (sequence.read == SequenceRead::Cut && more) {
      cutAt = at;
      break;
    }
    if (sequence.read != SequenceRead::Whole) {
      // Not UTF-8 after all: most such bytes come from a Windows program.
      Put(output, Cp437OfPoint(Windows1252Point(text.At(at))));
      letterOpen = false;
      ++at;
      continue;
    }
    at += sequence.length;
    if (sequence.point == ByteOrderMark) {
      continue;
    }
    if (IsCombiningMark(sequence.point)) {
      const char letter = letterOpen ? Composed(out[output.count - 1], sequence.point) : char{0};
      if (letter != 0) {
        out[output.count - 1] = letter;
        letterOpen = false;
      } else {
        ++decoder.replaced;
      }
      continue;
    }
    Put(output, Cp437OfPoint(sequence.point));
    letterOpen = false;
  }
  std::uint8_t pendingCount = 0;
  if (more) {
    if (letterOpen) {
      decoder.pending[pendingCount++] = out[--output.count];
    }
    for (std::size_t i = cutAt; i < text.Size(); ++i) {
      decoder.pending[pendingCount++] = static_cast<char>(text.At(i));
    }
  }
  decoder.pendingCount = pendingCount;
  return output.count;
}

Cp437Char AnselChar(unsigned char code) {
  if (code < 0x80) {
    return {static_cast<char>(code), true};
  }
  const bool defined = code >= AnselFirstSpacing &&
                       code - AnselFirstSpacing < static_cast<int>(std::size(AnselSpacing));
  return Cp437OfPoint(defined ? AnselSpacing[code - AnselFirstSpacing] : NoCharacter);
}

// Writes the character at `code` with the marks that stood before it: the accented letter when
// code page 437 has the letter with one of them, else the character alone. It counts once when
// anything is lost.
void PutMarkedCharacter(Output& output, unsigned char code, const unsigned char* marks,
                        std::size_t markCount) {
  if (code < 0x80) {
    for (std::size_t i = 0; i < markCount; ++i) {
      const char letter = Composed(static_cast<char>(code), AnselMarks[marks[i] - AnselFirstMark]);
      if (letter != 0) {
        Put(output, {letter, markCount == 1});
        return;
      }
    }
  }
  Put(output, {AnselChar(code).code, false});
}

// A letter keeps at most this many marks; earlier ones are dropped and counted.
constexpr std::size_t MarksPerLetter = sizeof(Cp437Decoder::pending);

std::size_t DecodeAnsel(Cp437Decoder& decoder, const Joined& text, char* out, bool more) {
  Output output{out, 0, decoder.replaced};
  unsigned char marks[MarksPerLetter];
  std::size_t markCount = 0;
  std::size_t at = 0;
  while (at < text.Size()) {
    const unsigned char code = text.At(at);
    if (code < 0x80 && markCount == 0) {
      at = CopyAscii(text, at, output);
      continue;
    }
    ++at;
    if (code >= AnselFirstMark && code <= AnselLastMark) {
      if (markCount == MarksPerLetter) {
        ++decoder.replaced;
        std::memmove(marks, marks + 1, --markCount);
      }
      marks[markCount++] = code;
    } else if (markCount == 0) {
      Put(output, AnselChar(code));
    } else if (IsBlank(static_cast<char>(code))) {
      decoder.replaced += static_cast<std::uint32_t>(markCount);
      markCount = 0;
      output.chars[output.count++] = static_cast<char>(code);
    } else {
      PutMarkedCharacter(output, code, marks, markCount);
      markCount = 0;
    }
  }
  if (more) {
    std::memcpy(decoder.pending, marks, markCount);
    decoder.pendingCount = static_cast<std::uint8_t>(markCount);
  } else {
    decoder.replaced += static_cast<std::uint32_t>(markCount);
    decoder.pendingCount = 0;
  }
  return output.count;
}

std::size_t DecodeWindows1252(Cp437Decoder& decoder, const Joined& text, char* out) {
  Output output{out, 0, decoder.replaced};
  std::size_t at = 0;
  while (at < text.Size()) {
    const unsigned char code = text.At(at);
    if (code < 0x80) {
      at = CopyAscii(text, at, output);
      continue;
    }
    Put(output, Cp437OfPoint(Windows1252Point(code)));
    ++at;
  }
  return output.count;
}

std::size_t PutUtf8(std::uint32_t point, char* out) {
  if (point < 0x80) {
    out[0] = static_cast<char>(point);
    return 1;
  }
  if (point < 0x800) {
    out[0] = static_cast<char>(0xC0 | point >> 6);
    out[1] = static_cast<char>(0x80 | (point & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | point >> 12);
  out[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (point & 0x3F));
  return 3;
}

std::uint32_t AnselPoint(unsigned char code) {
  if (code < 0x80) {
    return code;
  }
  const bool defined = code >= AnselFirstSpacing &&
                       code - AnselFirstSpacing < static_cast<int>(std::size(AnselSpacing));
  return defined ? AnselSpacing[code - AnselFirstSpacing] : NoCharacter;
}

std::size_t AnselToUtf8(std::string_view bytes, char* out) {
  std::size_t count = 0;
  std::size_t marksFrom = 0;  // the marks waiting for their letter start here in `bytes`
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto code = static_cast<unsigned char>(bytes[at]);
    if (code >= AnselFirstMark && code <= AnselLastMark) {
      continue;
    }
    count += PutUtf8(AnselPoint(code), out + count);
    for (std::size_t mark = marksFrom; mark < at; ++mark) {
      count += PutUtf8(AnselMarks[static_cast<unsigned char>(bytes[mark]) - AnselFirstMark],
                       out + count);
    }
    marksFrom = at + 1;
  }
  return count;
}

}  // namespace

std::size_t DecodeToUtf8(GedcomCharSet charSet, std::string_view bytes, char* out) {
  if (charSet == GedcomCharSet::Ansel) {
    return AnselToUtf8(bytes, out);
  }
  std::size_t count = 0;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    std::uint32_t point = code;
    if (code >= 0x80) {
      switch (charSet) {
        case GedcomCharSet::Windows1252:
          point = Windows1252Point(code);
          break;
        case GedcomCharSet::Cp437:
        case GedcomCharSet::Ascii:
          point = Cp437Upper[code - 0x80];
          break;
        case GedcomCharSet::Utf8:
        case GedcomCharSet::Ansel:
          out[count++] = c;
          continue;
      }
    }
    count += PutUtf8(point, out + count);
  }
  return count;
}

bool CharSetOfName(std::string_view name, GedcomCharSet& charSet) {
  const std::string_view trimmed = TrimmedView(name);
  for (const CharSetName& row : CharSetNames) {
    if (EqualIgnoringCase(trimmed, row.name)) {
      charSet = row.charSet;
      return true;
    }
  }
  return false;
}

std::size_t DecodeToCp437(Cp437Decoder& decoder, std::string_view bytes, char* out, bool more) {
  const Joined text = Join(decoder.pending, decoder.pendingCount, bytes);
  decoder.pendingCount = 0;
  switch (decoder.charSet) {
    case GedcomCharSet::Utf8:
      return DecodeUtf8(decoder, text, out, more);
    case GedcomCharSet::Ansel:
      return DecodeAnsel(decoder, text, out, more);
    case GedcomCharSet::Windows1252:
      return DecodeWindows1252(decoder, text, out);
    case GedcomCharSet::Cp437:
    case GedcomCharSet::Ascii:
      break;
  }
  return CopyAll(text, out);
}

void ScanUtf8(Utf8Scan& scan, std::string_view bytes, bool more) {
  if (!scan.valid) {
    return;
  }
  const Joined text = Join(scan.pending, scan.pendingCount, bytes);
  scan.pendingCount = 0;
  std::size_t at = 0;
  while (at < text.Size()) {
    if (text.At(at) < 0x80) {
      ++at;
      continue;
    }
    const Sequence sequence = ReadSequence(text, at);
    if (sequence.read == SequenceRead::Whole) {
      at += sequence.length;
      continue;
    }
    if (sequence.read == SequenceRead::Cut && more) {
      for (std::size_t i = at; i < text.Size(); ++i) {
        scan.pending[scan.pendingCount++] = static_cast<char>(text.At(i));
      }
      return;
    }
    scan.valid = false;
    return;
  }
}

}  // namespace kin
