/*
 * Checks the text forms that pass between KIN record text files and GEDCOM: file names,
 * carried-field markers, kept lines and their fingerprints, and also the set of record marks. The
 * carried-field tests build a line the way a writer does and then try the prefixes in table order,
 * so a changed marker, prefix or table order shows up as a value that no longer reads back. The
 * quick and the full line tests are then held against that plain comparison, which serves as the
 * reference. Each test builds its own data, and they can run in any order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/text_utils.h"
#include "kinformat/carried_fields.h"
#include "kinformat/kept_lines.h"
#include "kinformat/record_marks.h"
#include "kinformat/record_text_file.h"

namespace kin {
namespace {

TEST(RecordTextFileNames, IndividualsInTheTextDirectoryFamiliesInTheCurrentOne) {
  // Numbers are padded to five digits. A directory that already ends in a backslash, as the root
  // does, gets no second one.
  EXPECT_EQ(IndividualTextFileName("C:\\GEN", 7).View(), "C:\\GEN\\PER00007.TXT");
  EXPECT_EQ(IndividualTextFileName("C:\\", 0).View(), "C:\\PER00000.TXT");
  EXPECT_EQ(FamilyTextFileName(7).View(), "MAR00007.TXT");
}

TEST(CarriedNoteText, PutsTheMarkerInFrontOnlyWhenMarkersAreOn) {
  EXPECT_EQ(CarriedNoteText(AliasMarker, "Bob", true).View(), "AKA  - Bob");
  // The marker is used as given: "CHR" without padding yields the one-blank form, which has its
  // own entry in the prefix table.
  EXPECT_EQ(CarriedNoteText("CHR", "at home", true).View(), "CHR - at home");
  EXPECT_EQ(CarriedNoteText(NoteMarker, "text", false).View(), "text");
  // An empty marker must also suppress the separator, or the value would begin with " - ".
  EXPECT_EQ(CarriedNoteText("", "plain", true).View(), "plain");
  // "NOTE - " takes 7 of the 255 characters, so 248 of the 300 x's remain.
  EXPECT_EQ(CarriedNoteText(NoteMarker, std::string(300, 'x'), true).Size(), 255u);
  EXPECT_EQ(FileFormValue("C:\\GEN\\PER00004.TXT").View(), "$$C:\\GEN\\PER00004.TXT");
}

TEST(CarriedPrefixes, EveryLineKinexptWritesIsRecognised) {
  struct Case {
    std::string_view marker;
    CarriedField field;
  };
  // "AKA " and "DIV " carry their own padding blank, so the separator gives them the two blanks
  // their prefixes ask for.
  const Case cases[] = {
      {AliasMarker, CarriedField::Aka},     {NoteMarker, CarriedField::Note},
      {FootnoteMarker, CarriedField::Foot}, {"BIRT", CarriedField::Birt},
      {"DEAT", CarriedField::Deat},         {"BURI", CarriedField::Buri},
      {"CHR", CarriedField::Chr},           {"MARR", CarriedField::Marr},
      {"DIV ", CarriedField::Div},          {FileMarker, CarriedField::File},
      {PathMarker, CarriedField::File},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    Text line(GedcomNoteLine);
    line.Append(CarriedNoteText(c.marker, "value", true).View());
    bool taken = false;
    // The first matching prefix decides, so the field and the rest are checked on that one and the
    // search stops.
    for (const CarriedPrefix& prefix : CarriedPrefixes) {
      std::string_view rest;
      if (MatchCarriedPrefix(line.View(), prefix.prefix, rest)) {
        EXPECT_EQ(prefix.field, c.field);
        EXPECT_EQ(rest, "value");
        taken = true;
        break;
      }
    }
    // Without this check, a line that no prefix takes would pass unnoticed, since the expectations
    // in the loop would never run.
    EXPECT_TRUE(taken);
  }
  std::string_view rest;
  EXPECT_TRUE(MatchCarriedPrefix("1 note aka  - Bob", "1 NOTE AKA  - ", rest));
  EXPECT_EQ(rest, "Bob");
  // The line has 13 characters and the prefix 14: a marker that has lost its last blank is no
  // match, even with no value to follow.
  EXPECT_FALSE(MatchCarriedPrefix("1 NOTE AKA  -", "1 NOTE AKA  - ", rest));
}

// What kinmake writes in front of a carried value is read back as that field, before any
// other prefix can take it.
TEST(CarriedMarkerOf, GivesTheMarkerThatReadsBackAsItsField) {
  EXPECT_EQ(CarriedMarkerOf(CarriedField::Aka), "AKA  - ");
  // Two prefixes lead to the christening field; the marker comes from the earlier one, with two
  // blanks.
  EXPECT_EQ(CarriedMarkerOf(CarriedField::Chr), "CHR  - ");
  EXPECT_EQ(CarriedMarkerOf(CarriedField::Div), "DIV  - ");
  EXPECT_EQ(CarriedMarkerOf(CarriedField::Foot), "FOOT - ");
  // Casting the index to a field relies on the enumerators running from 0 without gaps, up to
  // CarriedFieldCount.
  for (int index = 0; index < CarriedFieldCount; ++index) {
    const auto field = static_cast<CarriedField>(index);
    SCOPED_TRACE(index);
    Text line(GedcomNoteLine);
    line.Append(CarriedMarkerOf(field));
    line.Append("value");
    EXPECT_TRUE(MayCarryField(line.View()));
    const CarriedPrefix* taker = nullptr;
    std::string_view rest;
    for (const CarriedPrefix& prefix : CarriedPrefixes) {
      if (MatchCarriedPrefix(line.View(), prefix.prefix, rest)) {
        taker = &prefix;
        break;
      }
    }
    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(taker, nullptr);
    EXPECT_EQ(taker->field, field);
    EXPECT_EQ(rest, "value");
  }
}

// The quick test never turns away a line that a prefix would take.
TEST(MayCarryField, PassesEveryPrefixAndOverOrdinaryNotes) {
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    SCOPED_TRACE(prefix.prefix);
    std::string line(prefix.prefix);
    EXPECT_TRUE(MayCarryField(line + "x"));
    for (char& c : line) {
      // The unsigned char step is needed because tolower is undefined for negative values other
      // than EOF.
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(MayCarryField(line + "x"));
  }
  // Each line fails for a different reason: a first letter that begins no marker, another tag,
  // nothing after the note line, a line too short to index, an empty line, and the wrong level.
  for (std::string_view line : {"1 NOTE went to sea in 1850", "1 OCCU FOOT - sailor", "1 NOTE ",
                                "1 NOTE", "", "2 NOTE AKA  - Bob"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(MayCarryField(line));
  }
}

// A file is read back for its carried fields only when a line of it carries one: the full
// test takes every prefix in either case, an empty value too, and nothing the quick test
// lets through that no prefix takes.
TEST(CarriesField, TakesEveryPrefixAndNoOtherNote) {
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    SCOPED_TRACE(prefix.prefix);
    std::string line(prefix.prefix);
    // The bare prefix is a full match: a carried field may have an empty value.
    EXPECT_TRUE(CarriesField(line));
    for (char& c : line) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(CarriesField(line + "x"));
  }
  // Several of these pass the quick test and fail later. "Annie" shares only its A with AKA,
  // "Birth" has an h where the blank after BIRT belongs, and "$" is one character short of "$$".
  // AKA and DIV have no one-blank form as CHR has.
  for (std::string_view line :
       {"1 NOTE Annie came from Cork", "1 NOTE AKA - one blank", "1 NOTE NOTE-", "1 NOTE $",
        "1 NOTE DIV - one blank", "1 NOTE Birth at sea", "1 NOTE ", "2 NOTE AKA  - Bob"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(CarriesField(line));
  }
}

namespace kin {
namespace {

// NextMarked walks the marks in order across word boundaries and to the last number.
TEST(RecordMarks, FindsEveryMarkInOrderAndNothingElse) {
  // The numbers in each case must be ascending and distinct, since they are compared in order with
  // what the walk finds and their count with the number of marks. The pairs 63, 64 and 127, 128
  // lie on either side of a 64-bit boundary.
  const std::vector<std::vector<std::size_t>> cases = {
      {}, {0}, {65535}, {0, 1, 63, 64, 127, 128, 4095, 65534, 65535}, {5, 70, 30000},
  };
  for (const std::vector<std::size_t>& marked : cases) {
    RecordMarks marks;
    for (std::size_t number : marked) {
      marks.set(number);
    }
    std::vector<std::size_t> found;
    // The walk restarts one past the last find. After a mark at 65535 it asks from 65536, and the
    // answer must still end the loop.
    for (std::size_t at = marks.NextMarked(0); at < RecordMarks::Numbers;
         at = marks.NextMarked(at + 1)) {
      found.push_back(at);
    }
    EXPECT_EQ(found, marked);
    EXPECT_EQ(marks.count(), marked.size());
    if (!marked.empty()) {
      marks.reset(marked.back());
      EXPECT_FALSE(marks.test(marked.back()));
      EXPECT_EQ(marks.count(), marked.size() - 1);
    }
    // Clearing everything must leave the walk with its end value at once, the same answer an empty
    // set gives.
    marks.reset();
    EXPECT_EQ(marks.NextMarked(0), RecordMarks::Numbers);
  }
}

// The tests that pass over most note lines quickly agree with the prefixes compared one by
// one, as kinexpt compares them: over lines cut short, in mixed case, and with codes that
// differ from a prefix's by the case bit only.
TEST(CarriesField, AgreesWithEveryPrefixComparedInTurn) {
  // One literal is split after \x01 because the A that follows is a hexadecimal digit and would
  // otherwise become part of the escape.
  std::vector<std::string> lines = {"",
                                    "1",
                                    "1 NOTE",
                                    "1 NOTE ",
                                    "1 NOTE x",
                                    "1 nOtE aka  - Bob",
                                    "1 NOTE AKA  -",
                                    "1 NOTE chr - one blank",
                                    "1 NOTE CHR  -x",
                                    "1 NOTE $",
                                    "1 NOTE $$C:\\X.TXT",
                                    "1 NOTE \x01KA  - Bob",
                                    "1 NOTE AK\x01  - Bob",
                                    "1 NOTE aKA \x01 - Bob",
                                    "1 N\x0ETE AKA  - Bob",
                                    "1 NOTE\x01"
                                    "AKA  - Bob",
                                    "1 NOTE \xC1KA  - Bob",
                                    "! NOTE AKA  - Bob",
                                    "1\x01NOTE AKA  - Bob",
                                    "1 NOTE footnote",
                                    "1 NOTE FOOT - ",
                                    "1 NOTE PATH - C:\\",
                                    "1 NOTE MARRIED in 1850",
                                    "1 NOTE Prefix"};
  for (const CarriedPrefix& prefix : CarriedPrefixes) {
    std::string line(prefix.prefix);
    lines.push_back(line);
    // Without its last character a prefix must no longer match itself.
    lines.push_back(line.substr(0, line.size() - 1));
    for (std::size_t i = 0; i < line.size(); ++i) {
      std::string flipped = line;
      // Flipping bit 32 changes only the case of a letter, so those lines still match. Elsewhere
      // it makes another character, such as a blank turned into code 0 or "-" into code 13, and
      // the line must be refused.
      flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
      lines.push_back(flipped + "x");
    }
  }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    bool matched = false;
    std::string_view rest;
    for (const CarriedPrefix& prefix : CarriedPrefixes) {
      matched = matched || MatchCarriedPrefix(line, prefix.prefix, rest);
    }
    EXPECT_EQ(CarriesField(line), matched);
    // This holds one way only: "1 NOTE footnote" passes the quick test and yet carries no field.
    if (matched) {
      EXPECT_TRUE(MayCarryField(line));
    }
    // The letters are repeated here because the list in carried_fields.cpp is local to it; a
    // prefix with a new first letter needs both changed. The size comparison comes first so that
    // line[7] exists.
    const bool noteLine =
        line.size() > GedcomNoteLine.size() && StartsWithIgnoringCase(line, GedcomNoteLine) &&
        std::string_view("ANFBDCMP$").find(UpperChar(line[7])) != std::string_view::npos;
    EXPECT_EQ(MayCarryField(line), noteLine);
  }
}

}  // namespace
}  // namespace kin

TEST(KeptTextLines, ReadsEveryMarkAndRefusesOtherNotes) {
  struct Case {
    std::string_view line;
    bool kept;
    KeptMark mark;
    std::uint32_t fingerprint;
    std::string_view text;
  };
  // The refused originals show that the fingerprint must be eight upper-case digits with a blank
  // after them: in "9C2D 2 DATE X" the ninth character is an A. "GED of my cousin" lacks the
  // second blank after GED.
  const Case cases[] = {
      {"1 NOTE GED  - 2 SOUR @S1@", true, KeptMark::Kept, 0, "2 SOUR @S1@"},
      {"1 NOTE GED  + and more", true, KeptMark::GoesOn, 0, "and more"},
      {"1 NOTE GED  = 1 BIRT", true, KeptMark::Anchor, 0, "1 BIRT"},
      {"1 NOTE GED  * 9C2D41F0 2 DATE BET 1900 AND 1910", true, KeptMark::Original, 0x9C2D41F0,
       "2 DATE BET 1900 AND 1910"},
      {"1 NOTE GED  * 9c2d41f0 2 DATE X", false, KeptMark::Kept, 0, {}},
      {"1 NOTE GED  * 9C2D 2 DATE X", false, KeptMark::Kept, 0, {}},
      {"1 NOTE GED  ? 1 RESI", false, KeptMark::Kept, 0, {}},
      {"1 NOTE GED of my cousin", false, KeptMark::Kept, 0, {}},
      {"1 NOTE AKA  - Bob", false, KeptMark::Kept, 0, {}},
  };
  for (const Case& each : cases) {
    KeptTextLine kept;
    EXPECT_EQ(ReadKeptTextLine(each.line, kept), each.kept) << each.line;
    // The parts are compared for accepted lines only, as a refused line may leave some of them
    // filled.
    if (each.kept) {
      EXPECT_EQ(kept.mark, each.mark) << each.line;
      EXPECT_EQ(kept.fingerprint, each.fingerprint) << each.line;
      EXPECT_EQ(kept.text, each.text) << each.line;
    }
  }
}

TEST(KeptFingerprint, IsFnv1aOfTheTrimmedValuesEachEndedByALineFeed) {
  EXPECT_EQ(AddToFingerprint(KeptFingerprintStart, "a"),
            AddToFingerprint(KeptFingerprintStart, " a  "));
  // The line feed after each value keeps the boundaries apart, so "ab" differs from "a" followed
  // by "b".
  EXPECT_NE(AddToFingerprint(KeptFingerprintStart, "ab"),
            AddToFingerprint(AddToFingerprint(KeptFingerprintStart, "a"), "b"));
  std::uint32_t expected = KeptFingerprintStart;
  // The hash is worked out here independently over the joined text, with the outer blanks gone but
  // the inner ones kept.
  for (const char c : std::string_view("Bet   -  -1900\nKent\n")) {
    expected = (expected ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  EXPECT_EQ(AddToFingerprint(AddToFingerprint(KeptFingerprintStart, "  Bet   -  -1900 "), "Kent"),
            expected);
  char digits[FingerprintDigits];
  PutFingerprint(digits, 0x9C2D41F0u);
  // The digits have no terminating zero, so the view needs its length given.
  EXPECT_EQ(std::string_view(digits, FingerprintDigits), "9C2D41F0");
}

}  // namespace
}  // namespace kin
