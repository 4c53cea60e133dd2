#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kin {
namespace {

TEST(IsValidUtf8, AcceptsWellFormedSequencesOnly) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"Thomas /Ashdown/", true},
      {"M\xC3\xBCller", true},      // U+00FC
      {"\xE2\x94\x80", true},       // U+2500
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"M\xFCller", false},         // code page 437 or 1252 byte alone
      {"\x81", false},              // continuation byte without a lead
      {"\xC3", false},              // sequence cut at the end
      {"\xC3(", false},             // lead followed by no continuation
      {"\xC0\xAF", false},          // overlong slash
      {"\xE0\x80\xAF", false},      // overlong in three bytes
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},  // no such lead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  }
}

TEST(IsValidUtf8, AgreesWithTheCheckBySequenceOnGeneratedTexts) {
  // Pieces that put every kind of byte at every place of an eight-byte word.
  const std::string_view pieces[] = {
      "a",    " ",    "Ashdown",      "\xC3\xBC", "\xE2\x94\x80",    "\x7F", "\xF0\x9F\x98\x80",
      "\x81", "\xC3", "\xED\xA0\x80", "\xFC",     "\xF4\x90\x80\x80"};
  std::uint32_t seed = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t count = (seed >> 16) % 12;
    for (std::uint32_t i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Mostly valid pieces, so that long valid texts come up too.
      const std::uint32_t pick = (seed >> 16) % 40;
      text += pieces[pick < 7 ? pick : (pick < 35 ? pick % 3 : pick % 12)];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_EQ(IsValidUtf8(text), IsValidUtf8BySequence(text));
  }
}

TEST(Cp437ToUtf8, MapsEveryUpperCodeToValidUtf8AndKeepsAscii) {
  struct Case {
    std::string_view cp437, utf8;
  };
  const Case cases[] = {
      {"abc", "abc"},           {"M\x81ller", "M\xC3\xBCller"},  // 129: u with diaeresis
      {"\x80", "\xC3\x87"},                                      // 128: C with cedilla
      {"\x9E", "\xE2\x82\xA7"},                                  // 158: peseta sign
      {"\xC4", "\xE2\x94\x80"},  // 196: the banner's box-drawing line
      {"\xE1", "\xC3\x9F"},      // 225: sharp s
      {"\xFF", "\xC2\xA0"},      // 255: no-break space
  };
  for (const Case& c : cases) {
    char out[64];
    const std::size_t size = Cp437ToUtf8(c.cp437, out);
    EXPECT_EQ(std::string_view(out, size), c.utf8);
  }
  for (int code = 128; code < 256; ++code) {
    const char byte = static_cast<char>(code);
    char out[4];
    const std::size_t size = Cp437ToUtf8(std::string_view(&byte, 1), out);
    SCOPED_TRACE(code);
    EXPECT_TRUE(size == 2 || size == 3);
    EXPECT_TRUE(IsValidUtf8(std::string_view(out, size)));
  }
}

TEST(Utf8CutPoint, NeverCutsInsideACharacter) {
  const std::string_view text =
      "ab\xE2\x94\x80"
      "c";  // a, b, a three-byte character, c
  EXPECT_EQ(Utf8CutPoint(text, 10), text.size());
  EXPECT_EQ(Utf8CutPoint(text, 5), 5u);
  EXPECT_EQ(Utf8CutPoint(text, 4), 2u);
  EXPECT_EQ(Utf8CutPoint(text, 3), 2u);
  EXPECT_EQ(Utf8CutPoint(text, 2), 2u);
}

}  // namespace
}  // namespace kin
