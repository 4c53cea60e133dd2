/*
 * Checks the text operations, the number readers and the bounded texts they return, mostly by
 * tables of inputs with the expected result beside each. Two tests go further and run through
 * whole ranges: ReadFiveDigits is compared with ReadWholeNumber over all five-digit texts, and
 * assigning and appending are compared with std::string over many lengths. Inside the loops
 * SCOPED_TRACE names the text at hand where a failure would not show it.
 */
#include "common/text_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kin {
namespace {

const CharSet DateDelimiters(" ,-./");
const CharSet Comma(",");
const CharSet Dot(".");

TEST(TrimBlanks, RemovesControlCodesAndSpacesAtBothEnds) {
  struct Case {
    std::string_view input, expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\x01 ", ""},
      {"  Smith  ", "Smith"},
      {"M\xFCller\xE9", "M\xFCller\xE9"},  // codes above 127 are letters
      {"\x82x\x82", "\x82x\x82"},
      {"a b", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(TrimBlanks(c.input).View(), c.expected);
  }
  // The one-sided trims must leave the blanks at the other end, which the two-sided cases cannot
  // show.
  EXPECT_EQ(TrimLeadingBlanks("  a  ").View(), "a  ");
  EXPECT_EQ(TrimTrailingBlanks("  a  ").View(), "  a");
}

TEST(Padding, FillsToTheLengthAndNeverShortens) {
  EXPECT_EQ(PadRight("September", 8).View(), "September");
  EXPECT_EQ(PadRight("May", 8).View(), "May     ");
  EXPECT_EQ(PadLeftWith("7", '0', 2).View(), "07");
  // A text longer than the length comes back whole, with no fill and no cut.
  EXPECT_EQ(PadLeftWith("123", '0', 2).View(), "123");
  EXPECT_EQ(PadRightWith("ab", '*', 4).View(), "ab**");
  EXPECT_EQ(FiveDigitText(0).View(), "00000");
  EXPECT_EQ(FiveDigitText(65535).View(), "65535");
  EXPECT_EQ(FiveDigitText(42).View(), "00042");
  // 9999 and 10000 lie on either side of the point where the first digit, written apart from the
  // two pairs, changes from 0 to 1. 60109 is put together from "6", "01" and "09", so a pair that
  // lost its leading zero would show.
  EXPECT_EQ(FiveDigitText(9999).View(), "09999");
  EXPECT_EQ(FiveDigitText(10000).View(), "10000");
  EXPECT_EQ(FiveDigitText(60109).View(), "60109");
}

TEST(NthWord, TakesRunsBetweenDelimitersKeepingTheirCharacters) {
  struct Case {
    int n;
    std::string_view text;
    const CharSet* delimiters;
    std::string_view expected;
  };
  // Words 0 and 4 of a three-word date are both empty. With only the comma as delimiter, blanks
  // are part of a word: "  ,,abc" starts with a word of two blanks, and " Ohio" keeps its leading
  // one.
  const Case cases[] = {
      {2, "12-25-1900", &DateDelimiters, "25"}, {4, "12-25-1900", &DateDelimiters, ""},
      {0, "12-25-1900", &DateDelimiters, ""},   {1, "  ,,abc", &Comma, "  "},
      {2, "Elm Grove, Ohio", &Comma, " Ohio"},  {1, "NAME.GED", &Dot, "NAME"},
      {1, "NAMEONLY", &Dot, "NAMEONLY"},        {3, ",,a,,b,,c,,", &Comma, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NthWord(static_cast<std::uint8_t>(c.n), c.text, *c.delimiters).View(), c.expected);
  }
}

TEST(CaseOperations, ChangeOnlyAsciiLetters) {
  // The literal is split because a hexadecimal escape takes in every hexadecimal digit after it:
  // "\x821a" would be read as one code.
  EXPECT_EQ(UpperText("\x82"
                      "1a")
                .View(),
            "\x82"
            "1A");
  EXPECT_EQ(LowerText("ABC\xC9").View(), "abc\xC9");
  EXPECT_EQ(CapitalizedText("us1").View(), "Us1");
  EXPECT_EQ(CapitalizedText("ABT").View(), "Abt");
  // The first character is a blank, which has no upper case, so the text stays as it is.
  EXPECT_EQ(CapitalizedText("   ").View(), "   ");
  EXPECT_EQ(CapitalizedText("").View(), "");
  EXPECT_TRUE(EqualIgnoringCase("co.", "CO."));
  EXPECT_FALSE(EqualIgnoringCase("CO", "CO."));
  EXPECT_TRUE(EqualIgnoringCase("", ""));
  EXPECT_TRUE(StartsWithIgnoringCase("1 note aka  - Bob", "1 NOTE AKA  - "));
  EXPECT_FALSE(StartsWithIgnoringCase("1 NOTE", "1 NOTE AKA"));
}

// Every text of five digits, and texts of five codes that are nearly digits: ReadFiveDigits
// reads what ReadWholeNumber reads, and no other text.
TEST(ReadFiveDigits, ReadsWhatReadWholeNumberReads) {
  // ReadFiveDigits may turn down what ReadWholeNumber accepts, such as " 1234" or "$1234", but
  // what it does accept must have the same value. It must accept a text exactly when that has five
  // characters, all decimal digits.
  const auto expectSame = [](std::string_view text) {
    SCOPED_TRACE(text);
    std::int32_t fast = -1;
    std::int32_t whole = -1;
    const bool read = ReadFiveDigits(text, fast);
    const bool readWhole = ReadWholeNumber(text, whole);
    if (read) {
      EXPECT_TRUE(readWhole);
      EXPECT_EQ(fast, whole);
    }
    EXPECT_EQ(read, text.size() == 5 && readWhole &&
                        text.find_first_not_of("0123456789") == std::string_view::npos);
  };
  // Five digits and the closing zero that snprintf writes, which also ends the view made from the
  // array.
  char text[6] = {};
  for (int number = 0; number <= 99999; ++number) {
    std::snprintf(text, sizeof text, "%05d", number);
    expectSame(text);
  }
  // "/" and ":" are the codes just below '0' and just above '9', tried at the first and last
  // place. "\xB0" is '0' with its top bit set, a negative value where char is signed.
  for (std::string_view odd : {"", "1", "1234", "123456", " 1234", "+1234", "-1234", "$1234",
                               "1234 ", "12a45", "/0000", ":0000", "0000/", "0000:",
                               "\xB0"
                               "0000"}) {
    expectSame(odd);
  }
}

TEST(ReadWholeNumber, AcceptsSignedDecimalAndHexadecimalWithNothingAfter) {
  struct Case {
    std::string_view text;
    bool valid;
    std::int32_t value;
  };
  // Up to nine plain digits take the short way, and ten or more the general one, so 999999999 and
  // 1234567890 reach their values by different paths. 2147483647 is the largest decimal accepted.
  const Case cases[] = {
      {"12", true, 12},
      {"  05", true, 5},
      {"+7", true, 7},
      {"-3", true, -3},
      {"$1F", true, 31},
      {"$ff", true, 255},
      {"05 ", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"1x", false, 0},
      {"X", false, 0},
      {"65537", true, 65537},
      {"99999999999", false, 0},
      {" - 1", false, 0},
      // Plain digits, up to nine of them and beyond, where 32 bits end.
      {"000000012", true, 12},
      {"999999999", true, 999999999},
      {"1234567890", true, 1234567890},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"12 ", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The start value is none of the expected ones, so a failed reading that left `value` alone
    // instead of setting it to 0 would show.
    std::int32_t value = -99;
    EXPECT_EQ(ReadWholeNumber(c.text, value), c.valid);
    EXPECT_EQ(value, c.value);
  }
}

TEST(BoundedText, CutsSilentlyAtItsCapacity) {
  BoundedText<5> text("abcdefgh");
  EXPECT_EQ(text.View(), "abcde");
  text.Assign("ab");
  // Three places are left after "ab", so only "cde" of the appended text fits.
  text.Append("cdefg");
  EXPECT_EQ(text.View(), "abcde");
  Text longText(std::string(300, 'x'));
  EXPECT_EQ(longText.Size(), 255u);
  EXPECT_EQ(DecimalText(0).View(), "0");
  EXPECT_EQ(DecimalText(4294967295u).View(), "4294967295");
}

TEST(GroupedDecimalText, PutsACommaBetweenGroupsOfThree) {
  // 999 and 1000 lie on either side of the first comma; the largest 32-bit number takes three
  // commas and fills all 13 characters.
  const std::pair<std::uint32_t, std::string_view> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1769, "1,769"}, {4294967295u, "4,294,967,295"}};
  for (const auto& [number, text] : cases) {
    EXPECT_EQ(GroupedDecimalText(number).View(), text);
  }
}

// Texts are copied in words of the text's own bytes: every length up to past the longest
// copied so, onto texts of every length, and from a text onto itself.
TEST(BoundedText, KeepsEveryByteOfEveryLengthAssignedOrAppended) {
  // The characters repeat only after 90, and the pieces below end by place 80, so a copy shifted
  // by even one byte differs from the expected text.
  std::string source;
  for (int k = 0; k < 300; ++k) {
    source += static_cast<char>('!' + k % 90);
  }
  for (std::size_t start = 0; start <= 40; ++start) {
    for (std::size_t count = 0; count <= 40; ++count) {
      const std::string_view piece = std::string_view(source).substr(start, count);
      Text text(source.substr(0, start));
      text.Append(piece);
      EXPECT_EQ(text.View(), source.substr(0, start) + std::string(piece));
      BoundedText<10> small(piece);
      EXPECT_EQ(small.View(), piece.substr(0, 10));
      // What fits depends on both lengths: a piece of 7 is followed by its own first 3 characters,
      // and one of 10 or more leaves no room.
      small.Append(piece);
      EXPECT_EQ(small.View(), (std::string(piece) + std::string(piece)).substr(0, 10));
    }
  }
  for (std::size_t count = 1; count <= 40; ++count) {
    // With 2 * count characters, the run of `count` from place 1 lies inside the text, which is
    // why `count` starts at 1.
    Text text(std::string_view(source).substr(0, 2 * count));
    text.Assign(text.View().substr(1, count));  // the runs overlap
    EXPECT_EQ(text.View(), source.substr(1, count));
    // The view is taken before the text grows, so it covers the old characters only and the text
    // doubles once.
    text.Append(text.View());
    EXPECT_EQ(text.View(), source.substr(1, count) + source.substr(1, count));
  }
}

}  // namespace
}  // namespace kin
