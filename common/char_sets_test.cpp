/*
 * Pins down, byte for byte, what the character set decoders give: code page 437 text with a count
 * of inexact characters, UTF-8 text, a verdict on UTF-8 validity, and the set that a name stands
 * for. Most tests are tables of input and expected output. Those on code page 437 run through one
 * helper that feeds a single decoder piece by piece, so a whole text is just the case of one
 * piece. The later tests build on this: they cut the same text at different places and require the
 * same result, then write code page 437 as UTF-8 and read it back.
 */
#include "common/char_sets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/utf8_text.h"

namespace kin {
namespace {

// What one complete decoding gave: the joined output of all pieces, and the decoder's count after
// the last of them.
struct Decoded {
  std::string text;
  std::uint32_t replaced = 0;
};

// Decodes the pieces in turn, each but the last marked `more`, into buffers of exactly the
// size the decoder may fill, so that a sanitizer build sees any write beyond it.
Decoded DecodePieces(GedcomCharSet charSet, const std::vector<std::string_view>& pieces) {
  // One decoder serves all the pieces, because a cut character or a waiting mark has to survive
  // from one call to the next. A fresh decoder per piece would lose it.
  Cp437Decoder decoder;
  decoder.charSet = charSet;
  Decoded decoded;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Taken before the call, since the call changes pendingCount. What was held back earlier may
    // come out now, so it needs room beside the new bytes: with one byte pending and a piece of
    // two, the room is three.
    const std::size_t room = decoder.pendingCount + pieces[i].size();
    // The room can be 0, for an empty piece with nothing pending. The array then has no elements
    // but the pointer is still valid to pass on.
    const auto out = std::make_unique<char[]>(room);
    // The last piece goes in with false, which makes the decoder settle what it still holds. That
    // is why a text may end with an empty piece: after "ab\xC3" an empty last piece brings out the
    // "A".
    const std::size_t written = DecodeToCp437(decoder, pieces[i], out.get(), i + 1 < pieces.size());
    EXPECT_LE(written, room);
    decoded.text.append(out.get(), written);
  }
  // Nothing may stay behind once the text has ended, or its last characters would be missing from
  // the output without a trace.
  EXPECT_EQ(decoder.pendingCount, 0);
  // Read once at the end, as the decoder adds up its count over all the calls.
  decoded.replaced = decoder.replaced;
  return decoded;
}

Decoded DecodeWhole(GedcomCharSet charSet, std::string_view bytes) {
  return DecodePieces(charSet, {bytes});
}

// One row of a table. Literals in the rows are split after some escapes because a hex escape takes
// in every hex digit that follows: "\xE9" directly before "c" would be read as one number. A view
// made from a literal ends at its first zero byte, so byte 0 is tested only by the loops over all
// 256 codes.
struct Case {
  std::string_view bytes, cp437;
  std::uint32_t replaced;
};

// Checks the text and the count of every row. The expectations do not stop the test, so one run
// shows all the rows that fail.
void ExpectCases(GedcomCharSet charSet, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Printed as a quoted string with unprintable bytes escaped, so that a failing row can be
    // found in the table.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const Decoded decoded = DecodeWhole(charSet, c.bytes);
    EXPECT_EQ(decoded.text, c.cp437);
    EXPECT_EQ(decoded.replaced, c.replaced);
  }
}

TEST(CharSetOfName, KnowsTheNamesWithoutCaseOrOuterBlanks) {
  // For a known name, charSet is the set it must select. For an unknown one it is the value set
  // before the call, which must still be there. Blanks are ignored only at the ends, tab and
  // carriage return included: "ibm pc" is known, but "IBM  PC" with two blanks is not.
  struct NameCase {
    std::string_view name;
    bool known;
    GedcomCharSet charSet;
  };
  const NameCase cases[] = {
      {"UTF-8", true, GedcomCharSet::Utf8},
      {" utf8\r", true, GedcomCharSet::Utf8},
      {"ANSEL", true, GedcomCharSet::Ansel},
      {"Ansel ", true, GedcomCharSet::Ansel},
      {"ANSI", true, GedcomCharSet::Windows1252},
      {"windows-1252", true, GedcomCharSet::Windows1252},
      {"CP1252", true, GedcomCharSet::Windows1252},
      {"ISO-8859-1", true, GedcomCharSet::Windows1252},
      {"iso8859-1", true, GedcomCharSet::Windows1252},
      {"Latin1", true, GedcomCharSet::Windows1252},
      {"ASCII", true, GedcomCharSet::Ascii},
      {"IBMPC", true, GedcomCharSet::Cp437},
      {"ibm pc", true, GedcomCharSet::Cp437},
      {"\tCP437", true, GedcomCharSet::Cp437},
      {"IBM437", true, GedcomCharSet::Cp437},
      {"", false, GedcomCharSet::Ascii},
      {"UNICODE", false, GedcomCharSet::Ascii},
      {"UTF-16", false, GedcomCharSet::Ascii},
      {"IBM  PC", false, GedcomCharSet::Ascii},
      {"UTF-8 X", false, GedcomCharSet::Ascii},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.name)));
    GedcomCharSet charSet = GedcomCharSet::Ascii;  // an unknown name leaves the caller's choice
    EXPECT_EQ(CharSetOfName(c.name, charSet), c.known);
    // For "ASCII" this holds even if nothing was stored, since Ascii is also the starting value;
    // there the returned bool is what tells the two apart.
    EXPECT_EQ(charSet, c.charSet);
  }
}

// Text declared as ASCII keeps its bytes from 128 up as code page 437 and counts none of them as
// replaced.
TEST(DecodeToCp437, KeepsEveryByteOfCp437AndAscii) {
  std::string all;
  // An int counter, because one of 8 bits could never reach 256 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    all += static_cast<char>(code);
  }
  for (GedcomCharSet charSet : {GedcomCharSet::Cp437, GedcomCharSet::Ascii}) {
    const Decoded decoded = DecodeWhole(charSet, all);
    EXPECT_EQ(decoded.text, all);
    EXPECT_EQ(decoded.replaced, 0u);
  }
}

// The count covers each character that code page 437 lacks, whether a lookalike or "?" stands in
// for it. In "1850\x96" "60 \x97 \x85" the two dashes become "-" and the ellipsis "?", which makes
// 3, while \xE9 becomes \x82 exactly and adds nothing.
TEST(DecodeToCp437, ReadsWindows1252) {
  ExpectCases(GedcomCharSet::Windows1252,
              {
                  {"Caf\xE9", "Caf\x82", 0},
                  {"Pe\xF1"
                   "a Stra\xDF"
                   "e\xA0"
                   "1",
                   "Pe\xA4"
                   "a Stra\xE1"
                   "e\xFF"
                   "1",
                   0},
                  {"\x83", "\x9F", 0},  // florin
                  {"\xC5"
                   "ngstr\xF6m",
                   "\x8Fngstr\x94m", 0},
                  {"\x8A"
                   "koda \x9A\x8E\x9E",
                   "Skoda sZz", 4},
                  {"\xD8"
                   "rsted \xF0",
                   "Orsted d", 2},  // O with stroke, eth
                  {"\x93"
                   "Bill\x94 \x91"
                   "x\x92",
                   "\"Bill\" 'x'", 4},
                  {"1850\x96"
                   "60 \x97 \x85",
                   "1850-60 - ?", 3},
                  {"\x86 1850", "+ 1850", 1},  // dagger: died
                  {"\x80 \xA9 \xFE", "? ? ?", 3},
                  {"\x81\x8D\x8F\x90\x9D", "?????", 5},  // no character at these codes
              });
}

// Counts go by character, not by byte: the four bytes F0 9F 98 80 give one "?" and count 1. A
// byte-order mark vanishes uncounted, at the start or in the middle.
TEST(DecodeToCp437, ReadsUtf8Characters) {
  ExpectCases(GedcomCharSet::Utf8,
              {
                  {"Jos\xC3\xA9 Pe\xC3\xB1"
                   "a",
                   "Jos\x82 Pe\xA4"
                   "a",
                   0},
                  {"Stra\xC3\x9F"
                   "e\xC2\xA0"
                   "1",
                   "Stra\xE1"
                   "e\xFF"
                   "1",
                   0},
                  {"\xC3\x85\xC3\x86\xC2\xA3\xC2\xB0\xC2\xB1\xC2\xBF\xC2\xA1",
                   "\x8F\x92\x9C\xF8\xF1\xA8\xAD", 0},
                  {"\xE2\x94\x80\xE2\x82\xA7\xCE\xB1", "\xC4\x9E\xE0", 0},
                  {"\xC5\x81\xC3\xB3"
                   "d\xC5\xBA",
                   "L\xA2"
                   "dz",
                   2},
                  {"D\xC5\x99\xC3\xADn", "Dr\xA1n", 1},
                  {"Erd\xC5\x91s Ba\xC5\x9F"
                   "ak",
                   "Erdos Basak", 2},
                  {"\xC4\x81 \xE1\xBB\xB3 \xE1\xBB\x87", "a y e", 3},  // macron, grave, two marks
                  {"\xC3\x98rsted \xC3\xB0 \xC5\x92", "Orsted d O", 3},
                  {"\xC7\xA2\xE1\xBA\x9E", "\x92\xE1", 2},  // AE with macron, capital sharp s
                  {"\xE2\x80\x98x\xE2\x80\x99 \xE2\x80\x9Ay\xE2\x80\x9C", "'x' 'y\"", 4},
                  {"\xE2\x80\x9Cz\xE2\x80\x9D \xE2\x80\x9E", "\"z\" \"", 3},
                  {"1850\xE2\x80\x93"
                   "60 \xE2\x80\x94 \xE2\x80\xA6",
                   "1850-60 - ?", 3},
                  {"\xE2\x80\xA0 1850", "+ 1850", 1},
                  {"\xC3\xBE \xE4\xB8\xAD \xF0\x9F\x98\x80", "? ? ?", 3},
                  {"\xC2\x92", "'", 1},  // a Windows-1252 code read as Latin-1 once
                  {"\xEF\xBB\xBFName", "Name", 0},
                  {"A\xEF\xBB\xBF"
                   "B",
                   "AB", 0},
              });
}

// The mark comes after its letter, so the letter cannot be given out until the next character is
// known. A mark that cannot be joined is dropped and counted, and the letter stays: in
// "e\xCC\xA3\xCC\x81" the dot below adds 1, then the acute still turns e into \x82.
TEST(DecodeToCp437, ComposesUtf8CombiningMarksWithTheLetterBefore) {
  ExpectCases(GedcomCharSet::Utf8,
              {
                  {"Jose\xCC\x81", "Jos\x82", 0},
                  {"n\xCC\x83 A\xCC\x8A u\xCC\x88 C\xCC\xA7", "\xA4 \x8F \x81 \x80", 0},
                  {"c\xCC\x8C", "c", 1},             // c with caron: not in code page 437
                  {"x\xCC\x81", "x", 1},             // no letter with that accent
                  {"e\xCC\xA3\xCC\x81", "\x82", 1},  // the dot below is lost, the acute kept
                  {"e\xCC\x81\xCC\x81", "\x82", 1},  // one accent a letter
                  {"\xC3\xA9\xCC\x81", "\x82", 1},   // already accented
                  {"\xC5\x82\xCC\x81", "l", 2},      // a letter without its stroke takes no mark
                  {"\xCC\x81"
                   "a",
                   "a", 1},  // nothing before it
                  {"a \xCC\x81", "a ", 1},
                  {"1\xCC\x81", "1", 1},
                  {"e\xEF\xBB\xBF\xCC\x81", "\x82", 0},  // the byte-order mark is not there
                  {"t\xEF\xB8\xA0s", "ts", 1},           // a half mark after U+036F is dropped
              });
}

// Fallback works byte by byte, and only for the bytes that form no valid sequence; valid
// neighbours are still read as UTF-8. F4 90 80 80 becomes four characters: F4 is o with
// circumflex, \x93, and the other three give "?", so the count is 3. In "\xC3\xA9\xE9" both
// readings meet and give the same letter.
TEST(DecodeToCp437, ReadsInvalidUtf8BytesAsWindows1252) {
  ExpectCases(GedcomCharSet::Utf8, {
                                       {"M\xFCller", "M\x81ller", 0},
                                       {"\x93"
                                        "x\x94",
                                        "\"x\"", 2},
                                       {"\x81", "?", 1},       // a continuation byte without a lead
                                       {"\xC3(", "A(", 1},     // a lead without its continuation
                                       {"\xC0\xAF", "A-", 2},  // an overlong slash
                                       {"\xE0\x80\xAF", "\x85?-", 2},     // overlong in three bytes
                                       {"\xED\xA0\x80", "\xA1\xFF?", 1},  // a surrogate
                                       {"\xF4\x90\x80\x80", "\x93???", 3},  // beyond U+10FFFF
                                       {"ab\xE2\x82", "ab\x83'", 1},  // cut at the end of the text
                                       {"\xC3\xA9\xE9", "\x82\x82", 0},
                                   });
}

// These codes are characters in their own right and need no letter after them. C7 and CF both give
// the sharp s, \xE1, without being counted.
TEST(DecodeToCp437, ReadsAnselSpacingCharacters) {
  ExpectCases(GedcomCharSet::Ansel,
              {
                  {"\xA5\xB5\xB9\xC0\xAB\xA8", "\x92\x91\x9C\xF8\xF1\xFA", 0},
                  {"\xC5\xC6\xC7\xCF\xBF", "\xA8\xAD\xE1\xE1\xFE", 0},
                  {"\xA1\xB1\xA2\xB2\xA3\xB3\xBA\xB8", "LlOoDddi", 8},
                  {"\xAC\xBC\xAD\xBD\xA6\xB6", "OoUuOo", 6},
                  {"\xAE\xB0\xA7\xB7", "'''\"", 4},
                  {"\xA4\xB4\xBE\xC3\xC8", "?????", 5},
                  {"\xCD\xCE", "eo", 0},                      // midline e and o
                  {"\x80\xA0\xAF\xBB\xC9\xFF", "??????", 6},  // no character at these codes
              });
}

// Here the marks come before their letter, so they wait for it. A letter counts once however much
// it loses: "\xE2\xA2" drops both stroke and acute and still counts 1, whereas the UTF-8 test
// above counts 2 for a stroke and a separate mark.
TEST(DecodeToCp437, ComposesAnselMarksWithTheLetterAfter) {
  ExpectCases(GedcomCharSet::Ansel,
              {
                  {"Ren\xE2"
                   "e",
                   "Ren\x82", 0},
                  {"M\xE8uller \xE8"
                   "A \xEA"
                   "a",
                   "M\x81ller \x8E \x86", 0},
                  {"\xF0"
                   "c \xE4n \xE1"
                   "a \xE3o",
                   "\x87 \xA4 \x85 \x93", 0},
                  {"\xE9"
                   "c",
                   "c", 1},                  // c with caron: not in code page 437
                  {"\xE2x", "x", 1},         // no letter with that accent
                  {"\xE5\xE8u", "\x81", 1},  // u with diaeresis and macron keeps the diaeresis
                  {"\xE2\xA2", "O", 1},      // O with stroke and acute
                  {"\xE2(", "(", 1},
                  {"\xE2\xFF", "?", 1},
                  {"\xE2\xE2\xE2\xE2\xE2\xE2\xE2\xE2\xE2"
                   "e",
                   "\x82", 2},  // more marks than kept
              });
}

// A blank, a tab or the end of the text takes no mark. Each waiting mark is then counted by
// itself, so the two before the tab make 2, and the blank or tab is kept.
TEST(DecodeToCp437, DropsAnselMarksWithoutALetter) {
  ExpectCases(GedcomCharSet::Ansel, {
                                        {"\xE2 x", " x", 1},
                                        {"\xE2\xE8\tx", "\tx", 2},
                                        {"x\xE2", "x", 1},  // at the end of the text
                                    });
}

// Covers the kinds of state carried between calls: an unfinished UTF-8 sequence, a letter that may
// still get a mark, and ANSEL marks waiting for a letter. The rows with an empty last piece show
// that held bytes are settled even when no more input comes.
TEST(DecodeToCp437, JoinsACharacterCutBetweenPieces) {
  struct PieceCase {
    GedcomCharSet charSet;
    std::vector<std::string_view> pieces;
    std::string_view cp437;
    std::uint32_t replaced;
  };
  const PieceCase cases[] = {
      {GedcomCharSet::Utf8, {"Jos\xC3", "\xA9"}, "Jos\x82", 0},
      {GedcomCharSet::Utf8, {"\xE2", "\x94\x80"}, "\xC4", 0},
      {GedcomCharSet::Utf8, {"\xE2\x94", "\x80"}, "\xC4", 0},
      {GedcomCharSet::Utf8, {"\xF0", "\x9F", "\x98", "\x80"}, "?", 1},
      {GedcomCharSet::Utf8, {"Jose", "\xCC\x81"}, "Jos\x82", 0},
      {GedcomCharSet::Utf8, {"Jose\xCC", "\x81"}, "Jos\x82", 0},
      {GedcomCharSet::Utf8, {"\xC3", "("}, "A(", 1},    // not completed: Windows-1252
      {GedcomCharSet::Utf8, {"ab\xC3", ""}, "abA", 1},  // the text ends after the cut
      {GedcomCharSet::Ansel, {"Ren\xE2", "e"}, "Ren\x82", 0},
      {GedcomCharSet::Ansel, {"\xE5", "\xE8", "u"}, "\x81", 1},
      {GedcomCharSet::Ansel, {"\xE2", " x"}, " x", 1},
      {GedcomCharSet::Ansel, {"x\xE2", ""}, "x", 1},
  };
  for (const PieceCase& c : cases) {
    // Shows only the first piece, and "\xE2" starts a row in both UTF-8 and ANSEL, so the expected
    // text is needed to tell those apart. Every row needs at least one piece.
    SCOPED_TRACE(testing::PrintToString(std::string(c.pieces[0])));
    const Decoded decoded = DecodePieces(c.charSet, c.pieces);
    EXPECT_EQ(decoded.text, c.cp437);
    EXPECT_EQ(decoded.replaced, c.replaced);
  }
}

// Compares the decoder with itself, so it shows that cuts do not matter, not that the result is
// right; the tables above fix the actual values. The UTF-8 sample ends in an unfinished sequence
// and the ANSEL one in a lone mark, so the end of the text is covered too.
TEST(DecodeToCp437, GivesTheSameWhereverTheTextIsCut) {
  struct Sample {
    GedcomCharSet charSet;
    std::string_view bytes;
  };
  const Sample samples[] = {
      {GedcomCharSet::Utf8,
       "Jos\xC3\xA9 e\xCC\x81 \xE2\x80\x9CM\xC3\xBCller\xE2\x80\x9D \xC5\x81\xF0\x9F\x98\x80 "
       "\xC3( \xED\xA0\x80 \xEF\xBB\xBF n\xCC\x83\xCC\x81 \xCC\x81 \xE2\x82"},
      {GedcomCharSet::Ansel,
       "Ren\xE2"
       "e M\xE8uller \xE5\xE8u \xE2 \xA1\xB5\xE9"
       "c \xE2\xA2 \xE2"},
      {GedcomCharSet::Windows1252, "Caf\xE9 \x93x\x94 \x81"},
  };
  for (const Sample& sample : samples) {
    const Decoded whole = DecodeWhole(sample.charSet, sample.bytes);
    // Runs up to and including the size, so that the first and the last cut leave one half empty.
    // An empty piece marked `more` must change nothing.
    for (std::size_t cut = 0; cut <= sample.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      const Decoded halves =
          DecodePieces(sample.charSet, {sample.bytes.substr(0, cut), sample.bytes.substr(cut)});
      EXPECT_EQ(halves.text, whole.text);
      EXPECT_EQ(halves.replaced, whole.replaced);
    }
    // Single bytes are the hardest cut: every sequence and every run of marks is spread over as
    // many calls as it has bytes, and the state has to last through them all.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < sample.bytes.size(); ++i) {
      bytes.push_back(sample.bytes.substr(i, 1));
    }
    const Decoded byByte = DecodePieces(sample.charSet, bytes);
    EXPECT_EQ(byByte.text, whole.text);
    EXPECT_EQ(byByte.replaced, whole.replaced);
  }
}

// The converters write code page 437 text as UTF-8 and read it back: no character may change.
TEST(DecodeToCp437, ReadsBackEveryCp437CharacterWrittenAsUtf8) {
  std::string all;
  for (int code = 0; code < 256; ++code) {
    const char byte = static_cast<char>(code);
    char utf8[Utf8PerCp437Char];
    // The view is given its length, so code 0 is passed as a character and not taken for the end
    // of a string.
    const std::size_t size = Cp437ToUtf8(std::string_view(&byte, 1), utf8);
    SCOPED_TRACE(code);
    const Decoded decoded = DecodeWhole(GedcomCharSet::Utf8, std::string_view(utf8, size));
    EXPECT_EQ(decoded.text, std::string(1, byte));
    EXPECT_EQ(decoded.replaced, 0u);
    // Collected for the second half of the test, which needs the same 256 characters in order.
    all += byte;
  }
  // And all of them in one text, each after the one before it.
  std::string utf8(all.size() * Utf8PerCp437Char, '\0');
  // The buffer starts at the largest size the text can need. The conversion fills it first, and
  // only then does resize cut it to the size returned.
  utf8.resize(Cp437ToUtf8(all, utf8.data()));
  const Decoded decoded = DecodeWhole(GedcomCharSet::Utf8, utf8);
  // Characters that pass alone could still affect each other here, for example if one were taken
  // as a mark on the letter before it.
  EXPECT_EQ(decoded.text, all);
  EXPECT_EQ(decoded.replaced, 0u);
}

TEST(ScanUtf8, AcceptsASequenceCutOnlyAfterAPieceMarkedMore) {
  // `more` says whether the next piece continues this one. With false the piece ends there, as a
  // line does, and a sequence may not run across that end.
  struct Piece {
    std::string_view bytes;
    bool more;
  };
  struct ScanCase {
    std::vector<Piece> pieces;
    bool valid;
  };
  const ScanCase cases[] = {
      {{{"0 HEAD", false}, {"1 NAME Jos\xC3\xA9", false}}, true},
      {{{"Jos\xC3", true}, {"\xA9", false}}, true},
      {{{"\xF0", true}, {"\x9F\x98", true}, {"\x80", false}}, true},
      {{{"Jos\xC3", false}, {"\xA9", false}}, false},  // two lines
      {{{"Jos\xC3", true}, {"(", false}}, false},
      {{{"Jos\xC3", true}, {"", false}}, false},       // the file ends in the sequence
      {{{"\xED\xA0", true}, {"\x80", false}}, false},  // a surrogate
      {{{"M\xFCller", false}, {"ok", false}}, false},  // once invalid, always
      {{{"ok", false}, {"\xC0\xAF", false}}, false},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.pieces[0].bytes)));
    // A new scan for each row, because an invalid piece marks the scan for good: "ok" after
    // "M\xFCller" does not make it valid again.
    Utf8Scan scan;
    for (const Piece& piece : c.pieces) {
      ScanUtf8(scan, piece.bytes, piece.more);
    }
    // Checked only after the last piece, since a cut sequence is neither right nor wrong until the
    // next bytes, or the end, are seen.
    EXPECT_EQ(scan.valid, c.valid);
  }
}

// Unlike decoding to code page 437, nothing is reduced to a lookalike: the Windows-1252 code \x80,
// a "?" there, is the euro sign here. ANSEL marks are not joined with their letter but written
// after it as combining marks in their original order, so E2 E8 u becomes u, acute, diaeresis.
TEST(DecodeToUtf8, GivesWhatEachCharacterSetSaid) {
  struct Said {
    GedcomCharSet charSet;
    std::string_view bytes;
    std::string_view utf8;
  };
  // ANSEL: the acute before its letter goes after it, a spacing code is its letter.
  const Said cases[] = {
      {GedcomCharSet::Ansel,
       "Jos\xE2"
       "e \xA1\xE2"
       "od\xB8",
       "Jose\xCC\x81 \xC5\x81o\xCC\x81"
       "d\xC4\xB1"},
      {GedcomCharSet::Ansel, "\xE2\xE8u", "u\xCC\x81\xCC\x88"},
      {GedcomCharSet::Windows1252, "\x8A\xE9 \x80", "\xC5\xA0\xC3\xA9 \xE2\x82\xAC"},
      {GedcomCharSet::Cp437, "M\x81ller", "M\xC3\xBCller"},
      {GedcomCharSet::Utf8, "\xD0\x98\xD0\xB2", "\xD0\x98\xD0\xB2"},
  };
  for (const Said& each : cases) {
    // Ample for these rows: the longest result, the first, takes 15 bytes. A longer row must still
    // fit.
    char out[64];
    const std::size_t size = DecodeToUtf8(each.charSet, each.bytes, out);
    // Only the first `size` bytes are compared, as the rest of the buffer was never set.
    EXPECT_EQ(std::string_view(out, size), each.utf8) << each.bytes;
  }
}

}  // namespace
}  // namespace kin
