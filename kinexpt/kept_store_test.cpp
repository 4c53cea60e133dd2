/*
 * Loads a kept store from marked text-file lines, plays a record's own lines through it and
 * compares the complete output, so both the choice and the order of lines are checked. Load fills
 * the store, then Write matches each line and lets the sink append kept lines to the same list
 * that takes the record's own. The cases cover placement, matching, joined continuations and
 * originals. The last two feed the store directly until its text or its entries run out.
 */
#include "kinexpt/kept_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kinformat/kept_lines.h"

namespace kin::expt {
namespace {

using Lines = std::vector<std::string>;

void Collect(std::string_view line, void* context) {
  static_cast<Lines*>(context)->emplace_back(line);
}

// A record written the way kinexpt writes one: its own lines in order, each matched first,
// the kept lines landing among them. A fingerprint follows a line after a '|'.
class KeptStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearKeptStore(*store); }

  // The result of adding is not checked here, so a line refused for want of room would only show
  // in the output.
  void Load(const Lines& textFileLines) {
    for (const std::string& line : textFileLines) {
      KeptTextLine kept;
      ASSERT_TRUE(ReadKeptTextLine(line, kept)) << line;
      AddKeptTextLine(*store, kept);
    }
  }

  Lines Write(const Lines& ownLines) {
    Lines out;
    for (const std::string& own : ownLines) {
      const std::size_t bar = own.find('|');
      const std::string line = own.substr(0, bar);
      std::uint32_t fingerprint = 0;
      // A line without a bar passes a null fingerprint; one with nothing after its bar passes that
      // of an empty field.
      if (bar != std::string::npos) {
        fingerprint = AddToFingerprint(KeptFingerprintStart, own.substr(bar + 1));
      }
      // Tracking comes before the line is appended, because it sends the kept lines of the
      // structures this line ends to the same list.
      const std::string_view original = TrackWrittenLine(
          *store, line, bar == std::string::npos ? nullptr : &fingerprint, Collect, &out, true);
      out.emplace_back(original.empty() ? std::string_view(line) : original);
      // The record line must already be in the list, or the kept lines that precede every anchor
      // would land above it.
      if (line.starts_with("0 ")) {
        WriteRecordStart(*store, Collect, &out);
      }
    }
    WriteRecordEnd(*store, Collect, &out);
    return out;
  }

  std::unique_ptr<KeptStore> store = std::make_unique<KeptStore>();
};

// The marks used are '-' for a kept line, '=' for an anchor, '*' for an original and '+' for a
// continuation.
std::string Mark(char mark, std::string_view text) {
  return std::string(KeptLineStart) + mark + ' ' + std::string(text);
}

std::string Original(std::string_view value, std::string_view text) {
  // The eight digits fill the array with no terminator, so the string below is built with an
  // explicit length.
  char digits[8];
  PutFingerprint(digits, AddToFingerprint(KeptFingerprintStart, value));
  return Mark('*', std::string(digits, 8) + " " + std::string(text));
}

// "2 NPFX Dr" waits until "1 BIRT" ends the name. "1 _UID 42" also belongs to the BIRT anchor, but
// follows the level-2 lines there.
TEST_F(KeptStoreTest, WritesKeptLinesWhenTheLinesBelowTheirAnchorEnd) {
  Load({Mark('-', "1 RESI"), Mark('-', "2 DATE 1880"), Mark('=', "1 NAME"), Mark('-', "2 NPFX Dr"),
        Mark('=', "1 BIRT"), Mark('-', "2 SOUR @S1@"), Mark('-', "3 PAGE 12"),
        Mark('-', "1 _UID 42"), Mark('=', "1 FAMC @F1@"), Mark('-', "2 PEDI adopted")});
  const Lines out = Write({"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 BIRT", "2 DATE 1 JAN 1900",
                           "2 PLAC York", "1 FAMC @F1@", "1 FAMS @F2@"});
  const Lines expected = {"0 @I1@ INDI",    "1 RESI",     "2 DATE 1880",       "1 NAME Ann /Lee/",
                          "2 NPFX Dr",      "1 BIRT",     "2 DATE 1 JAN 1900", "2 PLAC York",
                          "2 SOUR @S1@",    "3 PAGE 12",  "1 _UID 42",         "1 FAMC @F1@",
                          "2 PEDI adopted", "1 FAMS @F2@"};
  EXPECT_EQ(out, expected);
}

// F3 is written first yet gets its own PEDI, while "2 TYPE second" goes to the second EVEN by
// count. The first NOTE written takes the kept lines of both NOTE anchors.
TEST_F(KeptStoreTest, MatchesPointersByValueAndOtherLinesByOccurrence) {
  Load({Mark('=', "1 FAMC @F7@"), Mark('-', "2 PEDI birth"), Mark('=', "1 FAMC @F3@"),
        Mark('-', "2 PEDI adopted"), Mark('=', "1 EVEN"), Mark('=', "1 EVEN"),
        Mark('-', "2 TYPE second"), Mark('=', "1 NOTE"), Mark('-', "2 SOUR @S1@"),
        Mark('=', "1 NOTE"), Mark('-', "2 SOUR @S2@")});
  const Lines out = Write({"0 @I1@ INDI", "1 FAMC @F3@", "1 EVEN", "1 EVEN", "1 EVEN",
                           "1 FAMC @F7@", "1 NOTE one", "2 CONT more", "1 NOTE two"});
  const Lines expected = {"0 @I1@ INDI",  "1 FAMC @F3@",   "2 PEDI adopted", "1 EVEN",
                          "1 EVEN",       "2 TYPE second", "1 EVEN",         "1 FAMC @F7@",
                          "2 PEDI birth", "1 NOTE one",    "2 CONT more",    "2 SOUR @S1@",
                          "2 SOUR @S2@",  "1 NOTE two"};
  EXPECT_EQ(out, expected);
}

// "1 SEX F" ends both open lines, the deeper first: MAP and LATI go under PLAC, then the NOTE
// under BIRT.
TEST_F(KeptStoreTest, PutsLinesBelowAHeldLevelTwoLineUnderIt) {
  Load({Mark('=', "1 BIRT"), Mark('=', "2 PLAC"), Mark('-', "3 MAP"), Mark('-', "4 LATI N51.5"),
        Mark('-', "2 NOTE seen")});
  const Lines out = Write({"0 @I1@ INDI", "1 BIRT", "2 DATE 1900", "2 PLAC York", "1 SEX F"});
  const Lines expected = {"0 @I1@ INDI", "1 BIRT",       "2 DATE 1900", "2 PLAC York",
                          "3 MAP",       "4 LATI N51.5", "2 NOTE seen", "1 SEX F"};
  EXPECT_EQ(out, expected);
}

// No DEAT is written, so "2 CAUS fever" is dropped, while "1 RESI" and its PLAC come out at the
// record's end.
TEST_F(KeptStoreTest, AnAnchorThatMatchesNothingKeepsOnlyItsRecordLevelStructures) {
  Load({Mark('=', "1 NAME"), Mark('=', "1 DEAT"), Mark('-', "2 CAUS fever"), Mark('-', "1 RESI"),
        Mark('-', "2 PLAC Hull"), Mark('=', "1 SEX")});
  const Lines out = Write({"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 SEX F"});
  const Lines expected = {"0 @I1@ INDI", "1 NAME Ann /Lee/", "1 SEX F", "1 RESI", "2 PLAC Hull"};
  EXPECT_EQ(out, expected);
}

// Continuations join with nothing between: "long" and "er note" give "longer note", and a blank
// needed between words must lead the continuation.
TEST_F(KeptStoreTest, JoinsContinuationsOntoTheLineBefore) {
  Load({Mark('-', "1 RESI"), Mark('-', "2 NOTE a long"), Mark('+', "er note"),
        Mark('+', " that goes on")});
  EXPECT_EQ(Write({"0 @I1@ INDI"}),
            (Lines{"0 @I1@ INDI", "1 RESI", "2 NOTE a longer note that goes on"}));
}

// The original stands in for the line built from the KIN field only while the field's
// fingerprint is the one kinmake wrote; it is the anchor of what follows it either way.
TEST_F(KeptStoreTest, WritesTheOriginalOnlyWhileTheFieldIsUnchanged) {
  const Lines textFile = {
      Mark('=', "1 BIRT"), Original("Bet   -  -1900", "2 DATE BET 1899 AND 1900"),
      Mark('-', "3 TIME 12:00"), Original("Y", "1 DEAT Y"), Mark('-', "2 AGE 80")};
  struct Case {
    std::string dateValue, deathValue;
    Lines expected;
  };
  const Case cases[] = {
      {"Bet   -  -1900",
       "Y",
       {"0 @I1@ INDI", "1 BIRT", "2 DATE BET 1899 AND 1900", "3 TIME 12:00", "1 DEAT Y",
        "2 AGE 80"}},
      {"  1 Jan 1900 ",
       "",
       {"0 @I1@ INDI", "1 BIRT", "2 DATE 1 JAN 1900", "3 TIME 12:00", "1 DEAT", "2 AGE 80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateValue);
    // Both cases run inside one test, so the store is emptied by hand before each load.
    SetUp();
    Load(textFile);
    // The built date differs from the original in both cases, so the output shows which of the two
    // was written.
    const std::string dateLine =
        c.dateValue.starts_with("Bet") ? "2 DATE BET 1900" : "2 DATE 1 JAN 1900";
    EXPECT_EQ(
        Write({"0 @I1@ INDI", "1 BIRT", dateLine + "|" + c.dateValue, "1 DEAT|" + c.deathValue}),
        c.expected);
  }
}

TEST_F(KeptStoreTest, AnOriginalOfALineNotBuiltIsWrittenOnlyWhenItsFingerprintMatches) {
  Load({Mark('=', "1 BIRT"), Original("ABT 1900 (guess)", "2 DATE ABT 1900 (guess)"),
        Mark('-', "3 TIME noon")});
  Lines out;
  TrackWrittenLine(*store, "0 @I1@ INDI", nullptr, Collect, &out, true);
  TrackWrittenLine(*store, "1 BIRT", nullptr, Collect, &out, true);
  const std::uint32_t other = AddToFingerprint(KeptFingerprintStart, "edited");
  // A refused original leaves its anchor unmatched, so the same line can still match on the next
  // call.
  EXPECT_TRUE(TrackWrittenLine(*store, "2 DATE", &other, Collect, &out, false).empty());
  const std::uint32_t same = AddToFingerprint(KeptFingerprintStart, "ABT 1900 (guess)");
  EXPECT_EQ(TrackWrittenLine(*store, "2 DATE", &same, Collect, &out, false),
            "2 DATE ABT 1900 (guess)");
  WriteRecordEnd(*store, Collect, &out);
  // Nothing here appends the record's own lines, so the list holds only what the sink received.
  EXPECT_EQ(out, Lines{"3 TIME noon"});
}

TEST_F(KeptStoreTest, StopsAtAWholeLineWhenItsRoomEnds) {
  const std::string piece(200, 'x');
  std::uint32_t lines = 0;
  KeptTextLine kept;
  const std::string first = Mark('-', "1 NOTE " + piece);
  const std::string more = Mark('+', piece);
  ASSERT_TRUE(ReadKeptTextLine(first, kept));
  // Each entry is a first line and two continuations, 207 + 200 + 200 = 607 characters. 431
  // entries use 261617 of the 262144, and the next runs out at its second continuation.
  while (AddKeptTextLine(*store, kept)) {
    ++lines;
    const std::string& next = lines % 3 == 0 ? first : more;
    ASSERT_TRUE(ReadKeptTextLine(next, kept));
  }
  EXPECT_TRUE(store->full);
  EXPECT_LE(store->textUsed, KeptTextCapacity);
  // The room ended before the first text-file line of the entry that did not fit whole.
  const KeptEntry& last = store->entries[store->count - 1];
  EXPECT_EQ(store->roomEndedAt % 3, 0u);
  EXPECT_GT(store->roomEndedAt, last.textLine);
  EXPECT_EQ(last.start + last.length, store->textUsed);
  // Dropping the partial entry leaves space for this 200-character line, but a full store takes
  // nothing more.
  EXPECT_FALSE(AddKeptTextLine(*store, kept));
}

TEST_F(KeptStoreTest, StopsWhenEveryEntryIsTaken) {
  KeptTextLine kept;
  const std::string line = Mark('-', "1 _X y");
  ASSERT_TRUE(ReadKeptTextLine(line, kept));
  for (std::size_t k = 0; k < KeptEntryCapacity; ++k) {
    ASSERT_TRUE(AddKeptTextLine(*store, kept));
  }
  EXPECT_FALSE(AddKeptTextLine(*store, kept));
  // Text-file lines count from 0, so the first one refused after 4096 single-line entries is
  // number 4096.
  EXPECT_EQ(store->roomEndedAt, KeptEntryCapacity);
}

}  // namespace
}  // namespace kin::expt
