#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "platform/test_drive.h"

namespace kin {
namespace {

// Fails with EXPECT, not ASSERT: a fatal assertion of GoogleTest returns without a value, which a
// function that returns lines can't do. The one Text is reused for each read, so its characters
// are copied into a string before the next.
std::vector<std::string> ReadAllLines(const std::string& dosName) {
  TextInput file;
  EXPECT_EQ(OpenTextInput(file, dosName), 0);
  std::vector<std::string> lines;
  Text line;
  while (ReadTextLine(file, line)) {
    lines.emplace_back(line.View());
  }
  EXPECT_EQ(CloseTextInput(file), 0);
  return lines;
}

// Each case pairs the bytes of a file with the lines they must give. An empty file gives no line,
// a last line without an end still counts, and an end at the very end of the file starts no
// further empty line.
TEST(ReadTextLine, EndsLinesAtCrCrLfOrLfAndTheFileAtCtrlZ) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Some literals are split because a hex escape takes in as many hex digits as follow: \x1a and b
  // written together would be one escape, and so would \xBF and 0. In "a\r\rb" each CR ends a
  // line, so an empty one stands between a and b; in "a\n\r\nb" the LF ends the first line and CR
  // LF the empty second.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"a\x1a"
       "b",
       {"a"}},
      {"\xEF\xBB\xBF"
       "0 HEAD\r\n",
       {"0 HEAD"}},
      {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},  // only at the very start
      {std::string(300, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
  };
  TestDrive drive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Written in lower case and opened in capitals, so the lookup of the host name has to
    // disregard case.
    drive.Write("in.txt", c.bytes);
    EXPECT_EQ(ReadAllLines("IN.TXT"), c.lines);
  }
}

TEST(ReadTextLine, KeepsLineEndsThatStraddleBufferBlocks) {
  TestDrive drive;
  // The CR lands at offset 65535, the last byte of the first full buffer, and its LF at 65536. A
  // reader that forgot the CR when it filled the buffer again would take the LF for an end of its
  // own and give three lines, not two.
  std::string bytes(FileBufferSize - 1, 'a');
  bytes += "\r\nz";
  drive.Write("big.txt", bytes);
  const std::vector<std::string> lines = ReadAllLines("BIG.TXT");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "z");
}

// Lines as the rules split them, for comparison: CR, CR LF or LF end a line, code 26 ends
// the file, 255 characters of a line are kept (all of them when `whole`).
std::vector<std::string> ReferenceLines(const std::string& bytes, bool whole = false) {
  // With npos as the length, substr(0, keep) returns the whole line, which is what joined pieces
  // are compared with.
  const std::size_t keep = whole ? std::string::npos : 255;
  std::vector<std::string> lines;
  std::string line;
  // Tells a last line without an end from nothing at all after the last end: "a\r\nb" gives two
  // lines, "a\r\n" only one.
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // Only the loop stops here. Characters gathered before the mark still become a line below, so
    // a, code 26, b gives "a".
    if (c == '\x1a') {
      break;
    }
    if (c == '\r' || c == '\n') {
      lines.push_back(line.substr(0, keep));
      line.clear();
      open = false;
      // Only CR followed by LF is taken as a pair. LF followed by CR stays two ends, with an empty
      // line between them.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++i;
      }
      continue;
    }
    line += c;
    open = true;
  }
  if (open) {
    lines.push_back(line.substr(0, keep));
  }
  return lines;
}

// The rules are tried with the second line's end placed on both sides of the buffer size, for a
// short line and for one that is cut at 255 characters with its rest skipped across that edge.
TEST(ReadTextLineView, SplitsLikeTheRulesAroundTheEndOfEveryBufferBlock) {
  TestDrive drive;
  for (std::size_t shift = 0; shift < 6; ++shift) {
    for (const std::string end : {"\r\n", "\n", "\r", "\x1a"}) {
      for (std::size_t length : {std::size_t{3}, std::size_t{300}}) {
        // The second line starts 2 bytes after this run of a's, so its end stands at offset
        // FileBufferSize + 2 - shift. Shift 2 puts it at the first byte past the buffer size, and
        // shift 3 at the last byte before it, where CR LF is split in two.
        std::string bytes(FileBufferSize - length - shift, 'a');
        // The tab in the third line is a low code that ends no line. When the end under test is
        // code 26, the file stops after the b's and nothing from c on may appear.
        bytes += "\r\n" + std::string(length, 'b') + end + "c\td" + end + "e";
        SCOPED_TRACE(testing::Message() << "shift " << shift << " length " << length);
        drive.Write("edge.txt", bytes);
        TextInput file;
        ASSERT_EQ(OpenTextInput(file, "EDGE.TXT"), 0);
        std::vector<std::string> lines;
        std::string_view line;
        while (ReadTextLineView(file, line)) {
          lines.emplace_back(line);
        }
        CloseTextInput(file);
        EXPECT_EQ(lines, ReferenceLines(bytes));
      }
    }
  }
}

// Lines of every length up to beyond the reach of the short-line way, with every line end,
// a line end on either side of a sixteen-byte block, control codes that end no line (codes
// below 26 and above it), and code 26 within the bytes the short way looks at.
TEST(ReadTextLineView, ReadsLinesOfEveryLengthInTheBufferAsTheRulesSplitThem) {
  TestDrive drive;
  for (const std::string end : {"\r\n", "\n", "\r", "\n\r"}) {
    std::string bytes;
    // Lengths 0 to 513 add up to 131841 characters before the line ends are counted, more than two
    // full buffers, so lines of many lengths are read and the buffer has to be filled again in
    // between.
    for (std::size_t length = 0; length <= 2 * ShortLineReach + 1; ++length) {
      std::string line(length, 'a');
      // Shorter lines stay plain so that the special codes don't fall on one another: at length 3
      // the tab at length / 2 would share index 1 with the zero byte.
      if (length > 3) {
        line[length / 2] = '\t';
        line[1] = '\0';
      }
      // From length 6 on, length / 3 is at least 2 and below length / 2, so this code overwrites
      // neither the zero byte nor the tab. Code 25 is found by the search for codes up to 26 and
      // must be passed over; 27 must not be found at all.
      if (length > 5) {
        line[length / 3] = static_cast<char>(length % 2 == 0 ? 25 : 27);
      }
      bytes += line + end;
    }
    // The z's after code 26 form a well-ended line, so a reader that ran past the mark would
    // return one line too many.
    bytes += "short\r\n\x1a" + std::string(100, 'z') + "\r\n";
    SCOPED_TRACE(testing::Message() << "end " << testing::PrintToString(end));
    drive.Write("every.txt", bytes);
    TextInput file;
    ASSERT_EQ(OpenTextInput(file, "EVERY.TXT"), 0);
    std::vector<std::string> lines;
    std::string_view line;
    while (ReadTextLineView(file, line)) {
      lines.emplace_back(line);
      // Pieces were not asked for, so even a line of 513 characters is cut and never announced as
      // going on.
      EXPECT_FALSE(file.lineGoesOn);
    }
    CloseTextInput(file);
    EXPECT_EQ(lines, ReferenceLines(bytes));
  }
}

TEST(ReadTextLineView, HandsOnLongLinesInPiecesThatJoinToTheWholeLine) {
  TestDrive drive;
  for (std::size_t shift = 0; shift < 4; ++shift) {
    for (const std::string end : {"\r\n", "\n", "\r"}) {
      for (std::size_t length : {std::size_t{255}, std::size_t{256}, std::size_t{700}}) {
        // With 300 + shift bytes left up to the buffer size, the lines of 255 and 256 b's end
        // before it and the line of 700 runs over it. 255 is the longest that fits in one piece,
        // 256 needs a second, and 700 at least three.
        std::string bytes(FileBufferSize - 300 - shift, 'a');
        bytes += end + std::string(length, 'b') + end + "c" + end + std::string(length, 'd');
        SCOPED_TRACE(testing::Message() << "shift " << shift << " length " << length);
        drive.Write("long.txt", bytes);
        TextInput file;
        ASSERT_EQ(OpenTextInput(file, "LONG.TXT"), 0);
        // Must be set before the first read, since the opening line of a's is itself far longer
        // than 255 characters.
        file.longLinesInPieces = true;
        std::vector<std::string> lines;
        std::string joined;
        std::string_view piece;
        while (ReadTextLineView(file, piece)) {
          EXPECT_LE(piece.size(), 255u);
          joined += piece;
          // A line is complete only when the flag is down after a read. Pushing each piece instead
          // would turn one line of 700 characters into several.
          if (!file.lineGoesOn) {
            lines.push_back(joined);
            joined.clear();
          }
        }
        CloseTextInput(file);
        EXPECT_EQ(lines, ReferenceLines(bytes, true));
      }
    }
  }
}

TEST(ShareTextInput, ReadsAtOffsetsWhileTheInputReadsOn) {
  TestDrive drive;
  // The mark at the start makes the first offset a special case: a reader sent there must still
  // give "zero" without the three bytes of the mark.
  std::string bytes = "\xEF\xBB\xBFzero\r\n";
  std::vector<std::string> lines = {"zero"};
  // These lines take up more than three buffers, so most offsets lie outside whatever a reader
  // holds at the moment and seeking can't be served from one buffer.
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("line " + std::to_string(i));
    bytes += lines.back() + "\r\n";
  }
  drive.Write("shared.txt", bytes);
  TextInput input;
  ASSERT_EQ(OpenTextInput(input, "SHARED.TXT"), 0);
  std::vector<std::uint64_t> offsets;
  Text line;
  while (true) {
    // Taken before each read, the failing last one included, so offsets[i] is where lines[i]
    // starts and there is one offset more than there are lines.
    offsets.push_back(TextOffset(input));
    if (!ReadTextLine(input, line)) {
      break;
    }
  }
  ASSERT_EQ(offsets.size(), lines.size() + 1);
  TextInput reader;
  ShareTextInput(reader, input);
  for (std::size_t index : {std::size_t{19000}, std::size_t{3}, std::size_t{4}, std::size_t{0},
                            std::size_t{12345}, std::size_t{20000}}) {
    SeekTextInput(reader, offsets[index]);
    ASSERT_TRUE(ReadTextLine(reader, line));
    EXPECT_EQ(line.View(), lines[index]);
  }
  // The reader only borrows the handle. Were it closed here, the rewind of the input that follows
  // would fail.
  EXPECT_EQ(CloseTextInput(reader), 0);
  ASSERT_EQ(RewindTextInput(input), 0);
  ASSERT_TRUE(ReadTextLine(input, line));
  EXPECT_EQ(line.View(), "zero");
  CloseTextInput(input);
}

TEST(TextInput, TellsAtEnd) {
  TestDrive drive;
  drive.Write("one.txt", "a\r\n");
  TextInput file;
  ASSERT_EQ(OpenTextInput(file, "ONE.TXT"), 0);
  // Asking for the end may fill the buffer but takes no line: "a" is still there for the next
  // read.
  EXPECT_FALSE(AtEndOfText(file));
  Text line;
  EXPECT_TRUE(ReadTextLine(file, line));
  EXPECT_TRUE(AtEndOfText(file));
  // The end has been reached by now, so rewinding has to clear that state as well as the position.
  ASSERT_EQ(RewindTextInput(file), 0);
  EXPECT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line.View(), "a");
  CloseTextInput(file);
}

// A small file is read whole when it is opened: a rewind gives its lines again from the
// buffer, past the byte-order mark, with and without a last line end and a code 26.
TEST(TextInput, RewindsASmallFileToItsFirstLine) {
  TestDrive drive;
  for (const char* bytes : {"\xEF\xBB\xBF"
                            "1 NOTE a\r\n1 NOTE b",
                            "1 NOTE a\n1 NOTE b\x1A"
                            "c"}) {
    SCOPED_TRACE(bytes);
    drive.Write("small.txt", bytes);
    TextInput file;
    ASSERT_EQ(OpenTextInput(file, "SMALL.TXT"), 0);
    EXPECT_TRUE(IsRegularFile(file));
    for (int round = 0; round < 2; ++round) {
      Text line;
      ASSERT_TRUE(ReadTextLine(file, line));
      EXPECT_EQ(line.View(), "1 NOTE a");
      ASSERT_TRUE(ReadTextLine(file, line));
      EXPECT_EQ(line.View(), "1 NOTE b");
      EXPECT_FALSE(ReadTextLine(file, line));
      ASSERT_EQ(RewindTextInput(file), 0);
    }
    CloseTextInput(file);
  }
}

TEST(LooksLikeUtf16, SeesTheMarkOrZeroBytesOnOneSideOfTheFirstLine) {
  struct Case {
    // A view with an explicit length, because the bytes contain zeros: made from a plain literal
    // it would stop at the first one. The sv suffix keeps them.
    std::string_view bytes;
    bool utf16;
  };
  using namespace std::string_view_literals;
  // Without a mark, the zeros stand after each character in little-endian text and before it in
  // big-endian text. A literal is split after \0 where the digit 0 follows, as the two would
  // otherwise be read as one octal escape.
  const Case cases[] = {
      {"\xFF\xFE"
       "0\0"sv,
       true},
      {"\xFE\xFF\0"
       "0"sv,
       true},
      {"0\0 \0H\0E\0A\0D\0\r\0\n\0"sv, true},  // little-endian, no mark
      {"\0"
       "0\0 \0H\0E\0A\0D\0\r\0\n"sv,
       true},  // big-endian, no mark
      {"0 HEAD\r\n1 SOUR X\r\n"sv, false},
      {"0\0"sv, false},                   // one character is too little to tell
      {"0\0 \0H\0E\0A\0D\r\n"sv, false},  // the zeros stop inside the first line
      {""sv, false},
  };
  TestDrive drive;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    drive.Write("in.txt", std::string(c.bytes));
    TextInput file;
    ASSERT_EQ(OpenTextInput(file, "IN.TXT"), 0);
    EXPECT_EQ(LooksLikeUtf16(file), c.utf16);
    CloseTextInput(file);
  }
}

TEST(IsRegularFile, TellsAFifoOrADeviceFromAFile) {
  TestDrive drive;
  drive.Write("file.ged", "0 HEAD\r\n");
  ASSERT_EQ(::mkfifo(drive.Path("FIFO.GED").c_str(), 0600), 0);
  // The link leads to a device, so the answer must come from what the name denotes in the end. No
  // line is asked of it: /dev/zero has no end.
  std::filesystem::create_symlink("/dev/zero", drive.Path("ZERO.GED"));
  TextInput file;
  ASSERT_EQ(OpenTextInput(file, "FILE.GED"), 0);
  EXPECT_TRUE(IsRegularFile(file));
  CloseTextInput(file);
  for (const char* name : {"FIFO.GED", "ZERO.GED"}) {
    ASSERT_EQ(OpenTextInput(file, name), 0);  // a FIFO opens without waiting for a writer
    EXPECT_FALSE(IsRegularFile(file));
    CloseTextInput(file);
  }
}

// A file read back by name is the file the run wrote, or nothing: whatever took its name
// since (a link, even to the file itself, a hard link to another file, another file, a FIFO
// or a device) is refused as access denied without a read and without waiting.
TEST(OpenOwnTextInput, ReadsOnlyTheFileTheOutputWrote) {
  TestDrive drive;
  drive.Write("SECRET.TXT", "1 AKA  SECRET\r\n");
  TextOutput output;
  ASSERT_EQ(CreateTextOutput(output, "NOTES.TMP"), 0);
  WriteTextLine(output, "1 NOTE ours");
  const FileIdentity written = IdentityOf(output);
  ASSERT_EQ(CloseTextOutput(output), 0);
  std::filesystem::rename(drive.Path("NOTES.TMP"), drive.Path("KEPT.TMP"));

  const auto put = [&](const std::string& what) {
    std::filesystem::remove(drive.Path("NOTES.TMP"));
    if (what == "own file") {
      std::filesystem::create_hard_link(drive.Path("KEPT.TMP"), drive.Path("NOTES.TMP"));
    } else if (what == "link to the own file") {
      std::filesystem::create_symlink("KEPT.TMP", drive.Path("NOTES.TMP"));
    } else if (what == "link outside") {
      std::filesystem::create_symlink(drive.Path("SECRET.TXT"), drive.Path("NOTES.TMP"));
    } else if (what == "hard link outside") {
      std::filesystem::create_hard_link(drive.Path("SECRET.TXT"), drive.Path("NOTES.TMP"));
    } else if (what == "copy") {
      drive.Write("NOTES.TMP", "1 NOTE ours\r\n");
    } else if (what == "FIFO") {
      ASSERT_EQ(::mkfifo(drive.Path("NOTES.TMP").c_str(), 0600), 0);
    } else if (what == "link to /dev/zero") {
      std::filesystem::create_symlink("/dev/zero", drive.Path("NOTES.TMP"));
    }
  };
  struct Case {
    std::string what;
    int number;
  };
  const Case cases[] = {
      {"own file", 0},
      {"link to the own file", AccessDenied},
      {"link outside", AccessDenied},
      {"hard link outside", AccessDenied},
      {"copy", AccessDenied},
      {"FIFO", AccessDenied},
      {"link to /dev/zero", AccessDenied},
      {"nothing", FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.what);
    TextInput input;
    ASSERT_EQ(OpenOwnTextInput(input, "NOTES.TMP", written), c.number);
    if (c.number == 0) {
      Text line;
      ASSERT_TRUE(ReadTextLine(input, line));
      EXPECT_EQ(line.View(), "1 NOTE ours");
    }
    EXPECT_EQ(input.handle < 0, c.number != 0);
    CloseTextInput(input);
  }
}

TEST(TextOutput, WritesCrLfLineEnds) {
  TestDrive drive;
  TextOutput file;
  ASSERT_EQ(CreateTextOutput(file, "OUT.KIN"), 0);
  WriteTextLine(file, "0 HEAD ");
  WriteTextLine(file, "");
  WriteTextBytes(file, "raw");
  ASSERT_EQ(CloseTextOutput(file), 0);
  EXPECT_EQ(drive.Read("OUT.KIN"), "0 HEAD \r\n\r\nraw");
}

// Pieces of every length up to past the longest copied as words, each of its own bytes,
// written as pieces and as a line built in place; enough lines that the buffer is written
// out between them.
TEST(TextOutput, WritesEveryPieceWholeAndCutsPiecesAtTheLongestLine) {
  TestDrive drive;
  static TextOutput file;
  ASSERT_EQ(CreateTextOutput(file, "OUT.GED"), 0);
  std::string expected;
  // The rounds come to about 1.28 million bytes, more than nineteen buffers, so writing out falls
  // before lines of many different lengths.
  for (int round = 0; round < 120; ++round) {
    for (std::size_t length = 0; length <= 70; ++length) {
      std::string piece;
      for (std::size_t k = 0; k < length; ++k) {
        // Neighbouring letters differ and the sequence moves on by one each round, so a byte
        // copied to the wrong place, or left from an earlier line, shows up in the comparison.
        piece += static_cast<char>('A' + (k + round) % 26);
      }
      WriteTextLine(file, {"1 ", piece, "|", piece});
      // The room must be right beforehand, as PutLinePiece checks nothing: "2 " and "|" are 3
      // characters and the piece comes twice, so a piece of 70 needs 143. Room for CR LF is added
      // by StartTextLine.
      char* end = StartTextLine(file, 3 + 2 * length);
      end = PutLinePiece(end, "2 ");
      end = PutLinePiece(end, piece);
      end = PutLinePiece(end, "|");
      end = PutLinePiece(end, piece);
      // Until this call the line isn't counted in the buffer, so no other write to the file may
      // come between the start and the end of a line.
      EndTextLine(file, end);
      expected += "1 " + piece + "|" + piece + "\r\n" + "2 " + piece + "|" + piece + "\r\n";
    }
  }
  const std::string longPiece(300, 'x');
  // "1 NOTE " takes 7 of the 255 characters, so 248 x's fit and the y is dropped.
  WriteTextLine(file, {"1 NOTE ", longPiece, "y"});
  // The form that takes a single line doesn't cut: all 300 characters are expected back.
  WriteTextLine(file, longPiece);
  ASSERT_EQ(CloseTextOutput(file), 0);
  expected += "1 NOTE " + longPiece.substr(0, LongestLine - 7) + "\r\n" + longPiece + "\r\n";
  EXPECT_EQ(drive.Read("OUT.GED"), expected);
}

TEST(FileErrors, GiveTheDosNumbers) {
  TestDrive drive;
  std::filesystem::create_directories(drive.Path("DIR"));
  TextInput input;
  TextOutput output;
  // A missing last name and a missing folder on the way have different numbers, and a folder
  // opened as a file is refused as access denied. Creating a file follows the last two.
  EXPECT_EQ(OpenTextInput(input, "MISSING.GED"), FileNotFound);
  EXPECT_EQ(OpenTextInput(input, "NODIR\\A.GED"), PathNotFound);
  EXPECT_EQ(OpenTextInput(input, "DIR"), AccessDenied);
  EXPECT_EQ(CreateTextOutput(output, "NODIR\\A.KIN"), PathNotFound);
  EXPECT_EQ(CreateTextOutput(output, "DIR"), AccessDenied);
  EXPECT_EQ(DeleteFile("MISSING.TXT"), FileNotFound);
  EXPECT_EQ(QueryEntry("DIR"), EntryKind::Directory);
  EXPECT_EQ(QueryEntry("MISSING.TXT"), EntryKind::Missing);
}

TEST(SameFile, SeesOneFileThroughAnotherNameOrALink) {
  TestDrive drive;
  drive.Write("GEN/Family.ged", "0 HEAD\r\n");
  std::filesystem::create_symlink(drive.Path("GEN/Family.ged"), drive.Path("LINK.GED"));
  // The first name is relative and the second starts at the root of the drive, so both must be
  // completed to full names before they are compared.
  EXPECT_TRUE(SameFile("GEN\\FAMILY.GED", "c:\\gen\\family.ged"));
  EXPECT_TRUE(SameFile("GEN\\FAMILY.GED", "LINK.GED"));
  // Neither file exists, so there is no host file to compare and the names alone decide, whatever
  // their case.
  EXPECT_TRUE(SameFile("NEW.KIN", "new.kin"));
  EXPECT_FALSE(SameFile("GEN\\FAMILY.GED", "GEN\\FAMILY.KIN"));
}

TEST(FileErrors, AFullDiskEndsTheRunWithDiskWriteError) {
  TestDrive drive;
  // The size limit and the exit stay within the child process. The line is only 9 bytes and waits
  // in the buffer, so the host refuses it when the file is closed, not when the line is written.
  EXPECT_EXIT(
      {
        const FileSizeLimit full(0);
        static TextOutput file;
        CheckIo(CreateTextOutput(file, "FULL.KIN"));
        WriteTextLine(file, "0 HEAD ");
        CheckIo(CloseTextOutput(file));
      },
      testing::ExitedWithCode(101), "");
  // Here 2 bytes are allowed. A byte file reports a full disk through its count, 2 of 3, and the
  // program goes on, so the caller has to compare the count with what it asked for.
  const FileSizeLimit full(2);
  ByteFile bytes;
  ASSERT_EQ(CreateByteOutput(bytes, "FULL.TXT"), 0);
  EXPECT_EQ(WriteBytes(bytes, "abc", 3), 2u);
  CloseByteFile(bytes);
}

TEST(CreateTextOutput, ReplacesALinkAsANameAndNeverWritesAProtectedFile) {
  TestDrive drive;
  drive.Write("VICTIM.TXT", "theirs");
  drive.Write("INPUT.GED", "0 HEAD\r\n");
  std::filesystem::create_symlink("VICTIM.TXT", drive.Path("per00001.txt"));
  // A hard link is the input itself under a second name, while the symbolic link on the next line
  // is an entry of its own that merely points there. That is why the first is refused and the
  // second replaced.
  std::filesystem::create_hard_link(drive.Path("INPUT.GED"), drive.Path("MAR00000.TXT"));
  std::filesystem::create_symlink("INPUT.GED", drive.Path("MAR00001.TXT"));
  ProtectFromWriting("INPUT.GED");
  TextOutput file;
  ASSERT_EQ(CreateTextOutput(file, "PER00001.TXT"), 0);
  WriteTextLine(file, "ours");
  ASSERT_EQ(CloseTextOutput(file), 0);
  EXPECT_EQ(drive.Read("VICTIM.TXT"), "theirs");
  EXPECT_FALSE(std::filesystem::is_symlink(drive.Path("per00001.txt")));
  EXPECT_EQ(drive.Read("per00001.txt"), "ours\r\n");
  // Another name of the input is refused; a link to it is only a name, and goes.
  EXPECT_EQ(CreateTextOutput(file, "MAR00000.TXT"), AccessDenied);
  // Closed with no line written, which would leave the input empty if the create had gone through
  // the link.
  ASSERT_EQ(CreateTextOutput(file, "MAR00001.TXT"), 0);
  ASSERT_EQ(CloseTextOutput(file), 0);
  EXPECT_EQ(drive.Read("INPUT.GED"), "0 HEAD\r\n");
  // Protection outlasts the files and this test, so it is lifted here to keep it from reaching
  // into later ones.
  ClearProtectedFiles();
  // A FIFO (or a device) at the name is never removed or replaced.
  ASSERT_EQ(::mkfifo(drive.Path("FIFO.TXT").c_str(), 0600), 0);
  EXPECT_EQ(CreateTextOutput(file, "FIFO.TXT"), AccessDenied);
  EXPECT_EQ(CreateReplacingOutput(file, "FIFO.TXT"), AccessDenied);
  EXPECT_TRUE(std::filesystem::is_fifo(drive.Path("FIFO.TXT")));
}

// An earlier file with no other name is written over where it stands and cut to its new
// length; a file with a second name is left to that name and a new file made.
TEST(CreateTextOutput, WritesOverAnEarlierFileAndNeverThroughASecondName) {
  TestDrive drive;
  // These 28 bytes are longer than the 5 of "new\r\n", so a missing cut would leave the tail of
  // the earlier note behind.
  drive.Write("PER00000.TXT", "a much longer earlier note\r\n");
  drive.Write("OTHER.TXT", "theirs");
  std::filesystem::create_hard_link(drive.Path("OTHER.TXT"), drive.Path("PER00001.TXT"));
  struct stat before {};
  ASSERT_EQ(::stat(drive.Path("PER00000.TXT").c_str(), &before), 0);
  TextOutput file;
  for (const char* name : {"PER00000.TXT", "PER00001.TXT"}) {
    ASSERT_EQ(CreateTextOutput(file, name), 0);
    WriteTextLine(file, "new");
    ASSERT_EQ(CloseTextOutput(file), 0);
    EXPECT_EQ(drive.Read(name), "new\r\n");
  }
  struct stat after {};
  ASSERT_EQ(::stat(drive.Path("PER00000.TXT").c_str(), &after), 0);
  // The same inode shows that the earlier file was written over in place and not removed and made
  // anew.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(drive.Read("OTHER.TXT"), "theirs");
  ByteFile bytes;
  // A byte output follows the same rule: the 5 bytes now in the file must shrink to 2.
  ASSERT_EQ(CreateByteOutput(bytes, "PER00000.TXT"), 0);
  EXPECT_EQ(WriteBytes(bytes, "ab", 2), 2u);
  ASSERT_EQ(CloseByteFile(bytes), 0);
  EXPECT_EQ(drive.Read("PER00000.TXT"), "ab");
}

TEST(ReplacingOutput, TakesItsPlaceOnlyWhenCommittedAndKeepsABackup) {
  TestDrive drive;
  drive.Write("FAMILY.KIN", "earlier");
  drive.Write("FAMILY.KIN~", "older");
  TextOutput file;
  ASSERT_EQ(CreateReplacingOutput(file, "FAMILY.KIN"), 0);
  WriteTextLine(file, "new");
  EXPECT_EQ(drive.Read("FAMILY.KIN"), "earlier");
  ASSERT_EQ(CommitTextOutput(file), 0);
  EXPECT_EQ(drive.Read("FAMILY.KIN"), "new\r\n");
  EXPECT_EQ(drive.Read("FAMILY.KIN~"), "older");
  EXPECT_EQ(drive.Read("FAMILY.KIN.~1~"), "earlier");

  // Closed without a commit (a run that did not end in order): nothing of it stays.
  ASSERT_EQ(CreateReplacingOutput(file, "FAMILY.KIN"), 0);
  WriteTextLine(file, "cut");
  CloseTextOutput(file);
  EXPECT_EQ(drive.Read("FAMILY.KIN"), "new\r\n");
  EXPECT_EQ(drive.Read("FAMILY.KIN.~1~"), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root()), {}), 3);

  ASSERT_EQ(CreateReplacingOutput(file, "NEW.GED"), 0);
  ASSERT_EQ(CommitTextOutput(file), 0);
  EXPECT_FALSE(std::filesystem::exists(drive.Path("NEW.GED~")));
  std::filesystem::create_directories(drive.Path("DIR"));
  EXPECT_EQ(CreateReplacingOutput(file, "DIR"), AccessDenied);
  EXPECT_EQ(CreateReplacingOutput(file, "NODIR\\A.KIN"), PathNotFound);
}

// An open input is unchanged while its bytes, its size and the file at its name stay; reading
// it changes nothing.
TEST(InputUnchanged, TellsEveryChangeOfTheFileOrItsName) {
  struct Case {
    std::string change;
    void (*make)(const TestDrive& drive);
  };
  const Case cases[] = {
      {"cut", [](const TestDrive& drive) { std::filesystem::resize_file(drive.Path("A.GED"), 2); }},
      {"appended to",
       [](const TestDrive& drive) {
         std::ofstream(drive.Path("A.GED"), std::ios::app | std::ios::binary) << "0 TRLR\n";
       }},
      {"written over, same size",
       [](const TestDrive& drive) {
         std::ofstream(drive.Path("A.GED"), std::ios::in | std::ios::out | std::ios::binary) << "1";
       }},
      {"replaced",
       [](const TestDrive& drive) {
         drive.Write("B.GED", "0 HEAD\n");
         std::filesystem::rename(drive.Path("B.GED"), drive.Path("A.GED"));
       }},
      {"removed", [](const TestDrive& drive) { std::filesystem::remove(drive.Path("A.GED")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    TestDrive drive;
    drive.Write("A.GED", "0 HEAD\n");
    TextInput file;
    ASSERT_EQ(OpenTextInput(file, "A.GED"), 0);
    const InputStamp stamp = StampOf(file);
    Text line;
    while (ReadTextLine(file, line)) {
    }
    EXPECT_TRUE(InputUnchanged(file, stamp));
    // A file system's clock may not have moved on since the file was written.
    timespec soon{0, 20'000'000};
    nanosleep(&soon, nullptr);
    c.make(drive);
    EXPECT_FALSE(InputUnchanged(file, stamp));
    CloseTextInput(file);
  }
}

// A backup never replaces what stands at its name: the first is NAME~, and once that name is
// taken the next is NAME.~N~, one above the highest number beside it.
TEST(CommitTextOutput, KeepsTheReplacedFileUnderABackupNameThatIsFree) {
  struct Case {
    std::vector<std::string> standing;  // besides FAMILY.KIN; "/" at the end makes a folder
    std::string backup;
  };
  const Case cases[] = {
      {{}, "FAMILY.KIN~"},
      {{"FAMILY.KIN.~2~"}, "FAMILY.KIN~"},
      {{"FAMILY.KIN~"}, "FAMILY.KIN.~1~"},
      {{"FAMILY.KIN~/"}, "FAMILY.KIN.~1~"},
      {{"FAMILY.KIN~", "FAMILY.KIN.~1~", "FAMILY.KIN.~7~"}, "FAMILY.KIN.~8~"},
      {{"FAMILY.KIN~", "FAMILY.KIN.~12~/"}, "FAMILY.KIN.~13~"},
      // Names that are no numbered backups of FAMILY.KIN.
      {{"FAMILY.KIN~", "FAMILY.KIN.~x~", "FAMILY.KIN.~~", "FAMILY.KIN.~3~.BAK", "OTHER.KIN.~9~",
        "FAMILY.KI.~5~", "FAMILY.KIN~.~4~"},
       "FAMILY.KIN.~1~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.backup);
    TestDrive drive;
    drive.Write("FAMILY.KIN", "earlier");
    for (const std::string& name : c.standing) {
      if (name.ends_with('/')) {
        std::filesystem::create_directory(drive.Path(name));
      } else {
        drive.Write(name, "standing " + name);
      }
    }
    TextOutput file;
    ASSERT_EQ(CreateReplacingOutput(file, "FAMILY.KIN"), 0);
    WriteTextLine(file, "new");
    ASSERT_EQ(CommitTextOutput(file), 0);
    EXPECT_EQ(drive.Read("FAMILY.KIN"), "new\r\n");
    EXPECT_EQ(drive.Read(c.backup), "earlier");
    for (const std::string& name : c.standing) {
      if (!name.ends_with('/')) {
        EXPECT_EQ(drive.Read(name), "standing " + name);
      }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root()), {}),
              static_cast<long>(c.standing.size()) + 2);
  }
}

// A run killed by SIGKILL leaves its temporary output: the next output of that name removes
// the ones whose process no longer exists, as regular files, and nothing else. The folder is
// listed once: another name's stale output goes when that name is written.
TEST(ReplacingOutput, RemovesTheTemporaryOutputsOfItsNameWhoseProcessEnded) {
  TestDrive drive;
  const std::string ended = "999999999";  // above any number the kernel gives a process
  const std::string alive = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool goes;
  };
  const Case cases[] = {
      {".FAMILY.KIN." + ended + "-0.tmp", true},
      {".FAMILY.KIN." + ended + "-12.tmp", true},
      {".FAMILY.KIN." + own + "-0.tmp", true},  // an earlier process had this one's number
      {".FAMILY.KIN." + alive + "-0.tmp", false},
      {".OTHER.KIN." + ended + "-0.tmp", false},
      {".FAMILY.KIN." + ended + "-0.tmp.keep", false},
      {"FAMILY.KIN." + ended + "-0.tmp", false},
      {".FAMILY.KIN.-0.tmp", false},
      {".FAMILY.KIN.0-0.tmp", false},
      {".FAMILY.KIN." + ended + ".tmp", false},
      {".FAMILY.KIN.1x3-0.tmp", false},
      {".FAMILY.KIN.1234567890-0.tmp", false},
  };
  for (const Case& c : cases) {
    drive.Write(c.name, "left");
  }
  const std::string folder = ".FAMILY.KIN." + ended + "-1.tmp";
  const std::string link = ".FAMILY.KIN." + ended + "-2.tmp";
  std::filesystem::create_directory(drive.Path(folder));
  std::filesystem::create_symlink("FAMILY.KIN", drive.Path(link));

  TextOutput file;
  ASSERT_EQ(CreateReplacingOutput(file, "FAMILY.KIN"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The run's own temporary output may now stand at a name that went.
    EXPECT_EQ(drive.Read(c.name) == "left", !c.goes);
  }
  EXPECT_TRUE(std::filesystem::is_directory(drive.Path(folder)));
  EXPECT_TRUE(std::filesystem::is_symlink(drive.Path(link)));
  CloseTextOutput(file);

  ASSERT_EQ(CreateReplacingOutput(file, "OTHER.KIN"), 0);
  EXPECT_EQ(drive.Read(".OTHER.KIN." + ended + "-0.tmp"), "");
  CloseTextOutput(file);
}

// A fatal error keeps what a record text file holds so far, and removes an output being
// written under a temporary name, so the file it would replace stays whole.
TEST(RuntimeError, KeepsWhatPlainOutputsHoldAndRemovesReplacingOutputs) {
  TestDrive drive;
  drive.Write("FAMILY.KIN", "earlier");
  // The child works in the same host folder, so what it leaves there can be examined after it has
  // ended. Both outputs are open, with their lines unwritten, when the error strikes.
  EXPECT_EXIT(
      {
        static TextOutput textFile;
        static TextOutput output;
        CheckIo(CreateTextOutput(textFile, "PER00000.TXT"));
        CheckIo(CreateReplacingOutput(output, "FAMILY.KIN"));
        WriteTextLine(textFile, "kept");
        WriteTextLine(output, "cut");
        RuntimeError(DiskWriteError);
      },
      testing::ExitedWithCode(101), "");
  EXPECT_EQ(drive.Read("PER00000.TXT"), "kept\r\n");
  EXPECT_EQ(drive.Read("FAMILY.KIN"), "earlier");
  // One text file and the untouched target: the temporary file must not be left as a third entry.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root()), {}), 2);
}

// Opened at its host name, a file reads as opened by its DOS name, though a small one is read
// whole at once: the same lines, the end told after each, and the same refusals.
TEST(OpenTextInputAt, ReadsAsTheFileOpenedByName) {
  TestDrive drive;
  // One byte short of the buffer, so the endings added below give files of 65535, 65536 and 65537
  // bytes: just under, exactly at and just over what one read can hold.
  const std::string big(FileBufferSize - 1, 'x');
  const std::string contents[] = {"",
                                  "a",
                                  "a\r\n",
                                  "a\rb\nc\r\n",
                                  "\xEF\xBB\xBF"
                                  "1 NOTE x\r\n",
                                  "a\x1A"
                                  "b\r\n",
                                  "\r",
                                  "a\r\n\r\n\r\n",
                                  big,
                                  big + "\r",
                                  big + "\r\n",
                                  big + "ab",
                                  std::string(300, 'y') + "\r\nz"};
  for (const std::string& bytes : contents) {
    SCOPED_TRACE(bytes.substr(0, 20));
    drive.Write("READ.TXT", bytes);
    HostName host;
    ASSERT_TRUE(ResolveHostName("C:\\READ.TXT", host));
    TextInput byName;
    TextInput atHost;
    ASSERT_EQ(OpenTextInput(byName, "C:\\READ.TXT"), 0);
    ASSERT_EQ(OpenTextInputAt(atHost, "C:\\READ.TXT", host), 0);
    for (;;) {
      // Asked before each read, the first and the failing one included, because a file read whole
      // at once learns of its end in a different way from one read block by block.
      EXPECT_EQ(AtEndOfText(atHost), AtEndOfText(byName));
      Text expected;
      Text line;
      const bool more = ReadTextLine(byName, expected);
      ASSERT_EQ(ReadTextLine(atHost, line), more);
      if (!more) {
        break;
      }
      EXPECT_EQ(line.View(), expected.View());
    }
    EXPECT_EQ(CloseTextInput(byName), 0);
    EXPECT_EQ(CloseTextInput(atHost), 0);
  }
  std::filesystem::create_directory(drive.Path("FOLDER.TXT"));
  for (std::string_view name : {"C:\\FOLDER.TXT", "C:\\MISSING.TXT", "C:\\NO\\MISSING.TXT"}) {
    SCOPED_TRACE(name);
    HostName host;
    ASSERT_TRUE(ResolveHostName(name, host));
    TextInput byName;
    TextInput atHost;
    const int expected = OpenTextInput(byName, name);
    // Makes sure the open by name does fail. Otherwise two successful opens would agree and the
    // comparison below would prove nothing.
    EXPECT_NE(expected, 0);
    EXPECT_EQ(OpenTextInputAt(atHost, name, host), expected);
    // A refused open leaves no handle behind, so there is nothing to close.
    EXPECT_EQ(atHost.handle, -1);
  }
}

// Created at its host name, a file keeps every rule of a create by name: a link is replaced
// as a name, another name of a protected file is refused, a folder is never replaced; what is
// written is the same.
TEST(CreateTextOutputAt, KeepsTheRulesOfACreateByName) {
  TestDrive drive;
  drive.Write("VICTIM.TXT", "theirs");
  drive.Write("INPUT.GED", "0 HEAD\r\n");
  std::filesystem::create_symlink("VICTIM.TXT", drive.Path("per00001.txt"));
  std::filesystem::create_hard_link(drive.Path("INPUT.GED"), drive.Path("MAR00000.TXT"));
  std::filesystem::create_directory(drive.Path("MAR00002.TXT"));
  ProtectFromWriting("INPUT.GED");
  struct Case {
    std::string_view name;
    int expected;
    std::string_view hostName;  // where the lines land
  };
  // The existing link is found by its lower-case host name, and the new file takes that name over.
  // PER00003.TXT has no entry yet and is made as spelled. The last two are refused, so no place
  // for their lines is given.
  const Case cases[] = {
      {"C:\\PER00001.TXT", 0, "per00001.txt"},
      {"C:\\PER00003.TXT", 0, "PER00003.TXT"},
      {"C:\\MAR00000.TXT", AccessDenied, ""},
      {"C:\\MAR00002.TXT", AccessDenied, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostName host;
    ASSERT_TRUE(ResolveHostName(c.name, host));
    TextOutput file;
    ASSERT_EQ(CreateTextOutputAt(file, c.name, host), c.expected);
    // A refused create leaves no open file, so there is nothing to write, close or delete.
    if (c.expected != 0) {
      continue;
    }
    WriteTextLine(file, "ours");
    ASSERT_EQ(CloseTextOutput(file), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(drive.Path(std::string(c.hostName))));
    EXPECT_EQ(drive.Read(std::string(c.hostName)), "ours\r\n");
    EXPECT_EQ(QueryEntryAt(host), EntryKind::File);
    EXPECT_EQ(DeleteFileAt(c.name, host), 0);
    EXPECT_EQ(QueryEntryAt(host), EntryKind::Missing);
    // The file is already gone, so both calls meet a missing name and must return the same error
    // number, whichever of them runs first.
    EXPECT_EQ(DeleteFileAt(c.name, host), DeleteFile(c.name));
  }
  ClearProtectedFiles();
  EXPECT_EQ(drive.Read("VICTIM.TXT"), "theirs");
  EXPECT_EQ(drive.Read("INPUT.GED"), "0 HEAD\r\n");
  HostName folder;
  ASSERT_TRUE(ResolveHostName("C:\\MAR00002.TXT", folder));
  // The folder is still there after the create at its name was refused.
  EXPECT_EQ(QueryEntryAt(folder), EntryKind::Directory);
}

// A file that keeps an earlier one: a free name is written where it stands; where a file or a
// link stands, the new file goes aside with the earlier file's permissions until it takes the
// earlier file's place, and the earlier file (or what a link names) stays as it was until
// then. What may not be replaced is refused and nothing is written aside.
TEST(CreateTextOutputKeepingAt, WritesAsideWhereAnEarlierEntryStands) {
  TestDrive drive;
  drive.Write("VICTIM.TXT", "theirs");
  drive.Write("INPUT.GED", "0 HEAD\r\n");
  drive.Write("per00001.txt", "earlier");
  std::filesystem::permissions(drive.Path("per00001.txt"), std::filesystem::perms(0640));
  std::filesystem::create_symlink("VICTIM.TXT", drive.Path("PER00002.TXT"));
  std::filesystem::create_hard_link(drive.Path("INPUT.GED"), drive.Path("MAR00000.TXT"));
  std::filesystem::create_directory(drive.Path("MAR00001.TXT"));
  ASSERT_EQ(::mkfifo(drive.Path("MAR00002.TXT").c_str(), 0600), 0);
  drive.Write("PER00003.TXT", "earlier");
  drive.Write(".PER00003.TXT." + std::to_string(::getpid()) + "-0.tmp", "stale");
  ProtectFromWriting("INPUT.GED");
  struct Case {
    std::string_view name;
    int expected;
    bool aside;
    std::string_view hostName;  // where the lines stand in the end
  };
  const Case cases[] = {
      {"C:\\PER00000.TXT", 0, false, "PER00000.TXT"}, {"C:\\PER00001.TXT", 0, true, "per00001.txt"},
      {"C:\\PER00002.TXT", 0, true, "PER00002.TXT"},  {"C:\\PER00003.TXT", 0, true, "PER00003.TXT"},
      {"C:\\MAR00000.TXT", AccessDenied, false, ""},  {"C:\\MAR00001.TXT", AccessDenied, false, ""},
      {"C:\\MAR00002.TXT", AccessDenied, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostName host;
    HostName asideName;
    ASSERT_TRUE(ResolveHostName(c.name, host));
    ASSERT_TRUE(AsideNameOf(host, c.name, asideName));
    const auto entries = std::distance(std::filesystem::directory_iterator(drive.Root()), {});
    TextOutput file;
    bool aside = !c.aside;
    ASSERT_EQ(CreateTextOutputKeepingAt(file, c.name, host, aside), c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.Root()), {}), entries);
      continue;
    }
    EXPECT_EQ(aside, c.aside);
    WriteTextLine(file, "ours");
    bool kept = true;
    ASSERT_EQ(CloseKeepingOutput(file, kept, nullptr), 0);
    EXPECT_FALSE(kept);
    if (!aside) {
      EXPECT_EQ(drive.Read(std::string(c.hostName)), "ours\r\n");
      continue;
    }
    const std::string asidePath(asideName.View());
    EXPECT_EQ(drive.Read(asidePath.substr(drive.Root().size() + 1)), "ours\r\n");
    EXPECT_NE(drive.Read(std::string(c.hostName)), "ours\r\n");
    ASSERT_EQ(RenameAsideAt(c.name, asideName, host), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(drive.Path(std::string(c.hostName))));
    EXPECT_EQ(drive.Read(std::string(c.hostName)), "ours\r\n");
    EXPECT_FALSE(std::filesystem::exists(asidePath));
  }
  ClearProtectedFiles();
  EXPECT_EQ(std::filesystem::status(drive.Path("per00001.txt")).permissions(),
            std::filesystem::perms(0640));
  EXPECT_EQ(drive.Read("VICTIM.TXT"), "theirs");
  EXPECT_EQ(drive.Read("INPUT.GED"), "0 HEAD\r\n");
  EXPECT_TRUE(std::filesystem::is_fifo(drive.Path("MAR00002.TXT")));
}

// An earlier file of its own that holds the very bytes of the new one is kept, the same file,
// and nothing is written aside; any other difference, a text that outgrows the buffer or a
// second name of the earlier file has the new one written aside whole.
TEST(CloseKeepingOutput, KeepsAnEarlierFileOfTheVerySameBytes) {
  TestDrive drive;
  drive.Write("OTHER.TXT", "1 NOTE same\r\n");
  std::string longText;
  while (longText.size() <= FileBufferSize) {
    longText += "1 NOTE a line of a long text\r\n";
  }
  struct Case {
    std::string_view label;
    std::string earlier;  // written at PER00000.TXT
    std::string text;     // written by the run
    bool secondName;      // PER00000.TXT a second name of OTHER.TXT
    bool kept;
  };
  const Case cases[] = {
      {"the same bytes", "1 NOTE same\r\n", "1 NOTE same\r\n", false, true},
      {"other bytes of the same length", "1 NOTE sane\r\n", "1 NOTE same\r\n", false, false},
      {"more bytes", "1 NOTE same\r\n1 NOTE more\r\n", "1 NOTE same\r\n", false, false},
      {"fewer bytes", "1 NOTE same\r\n", "1 NOTE same\r\n1 NOTE more\r\n", false, false},
      {"a text that outgrows the buffer", longText, longText, false, false},
      {"a second name of a file", "", "1 NOTE same\r\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(drive.Path("PER00000.TXT"));
    if (c.secondName) {
      std::filesystem::create_hard_link(drive.Path("OTHER.TXT"), drive.Path("PER00000.TXT"));
    } else {
      drive.Write("PER00000.TXT", c.earlier);
    }
    struct stat before {};
    ASSERT_EQ(::stat(drive.Path("PER00000.TXT").c_str(), &before), 0);
    HostName host;
    HostName asideName;
    ASSERT_TRUE(ResolveHostName("C:\\PER00000.TXT", host));
    ASSERT_TRUE(AsideNameOf(host, "C:\\PER00000.TXT", asideName));
    TextOutput file;
    bool aside = false;
    ASSERT_EQ(CreateTextOutputKeepingAt(file, "C:\\PER00000.TXT", host, aside), 0);
    ASSERT_TRUE(aside);
    WriteTextBytes(file, c.text);
    bool kept = !c.kept;
    FileIdentity identity;
    ASSERT_EQ(CloseKeepingOutput(file, kept, &identity), 0);
    EXPECT_EQ(kept, c.kept);
    const std::string asidePath(asideName.View());
    EXPECT_EQ(std::filesystem::exists(asidePath), !c.kept);
    EXPECT_EQ(identity.inode == before.st_ino, c.kept);
    if (!c.kept) {
      EXPECT_EQ(drive.Read(asidePath.substr(drive.Root().size() + 1)), c.text);
      std::filesystem::remove(asidePath);
    }
    EXPECT_EQ(drive.Read("PER00000.TXT"), c.secondName ? "1 NOTE same\r\n" : c.earlier);
  }
}

}  // namespace
}  // namespace kin
