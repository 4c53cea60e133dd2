/*
 * Joins the program arguments into one line, splits it in a single pass into words and one-letter
 * switches, and answers for them by an index from 1. SplitCommandLine has to run before those
 * answers are asked for, since they read the split that Arguments points at and its counters start
 * at 1, not 0. The rest expands names to full DOS paths and copies or writes files, leaving the
 * outcome in the shared CopyStatus, which each copy or write resets first.
 */
#include "common/program_env.h"

#include "common/text_utils.h"
#include "platform/clock.h"
#include "platform/drive_table.h"
#include "platform/files.h"

namespace kin {

namespace {

constexpr int SlotCount = 10;
constexpr int JoinedCapacity = 80;

// The command line as split at start-up; read-only afterwards.
struct CommandLine {
  // Also the key by which a kept split is found again.
  BoundedText<JoinedCapacity> joined;
  bool tooLong = false;
  Text words[SlotCount + 1];     // 1 to 10
  char switches[SlotCount + 1];  // 1 to 10, NUL until set
  // The number of the word being built, hence 1 at first; SplitCommandLine takes one off at the
  // end to make it a count.
  std::uint16_t wordCounter = 1;
  std::uint16_t switchCounter = 1;
  bool inQuote = false;
  bool inSwitch = false;
};

// The line split last and the one before it: a harness that runs the program again and
// again switches between a few command lines, and a split depends on the joined line alone.
CommandLine Lines[2];
CommandLine* Arguments = &Lines[0];

constexpr char EndMark = '\0';

// Stores a character, or with EndMark finishes the word or switch being built. An
// eleventh word or switch is counted but not stored.
void Store(char c, bool endMark) {
  if (Arguments->inSwitch) {
    if (endMark) {
      ++Arguments->switchCounter;
    } else if (Arguments->switchCounter <= SlotCount) {
      // Overwrites the slot instead of adding to it, so the last letter stands: /NB gives B.
      Arguments->switches[Arguments->switchCounter] = c;
    }
    return;
  }
  if (endMark) {
    ++Arguments->wordCounter;
  } else if (Arguments->wordCounter <= SlotCount) {
    Arguments->words[Arguments->wordCounter].Append(c);
  }
}

}  // namespace

std::uint16_t CopyStatus = 0;

void SplitCommandLine(std::span<const std::string_view> arguments) {
  BoundedText<JoinedCapacity> joined;
  std::size_t joinedLength = 0;
  for (std::string_view argument : arguments) {
    joined.Append(' ');
    joined.Append(argument);
    // Counted apart because joined holds no more than 80 characters and cannot tell by itself that
    // it was cut.
    joinedLength += 1 + argument.size();
  }
  const bool tooLong = joinedLength > JoinedCapacity;
  CommandLine* other = Arguments == &Lines[0] ? &Lines[1] : &Lines[0];
  // tooLong is compared too, since a line of exactly 80 characters and a longer one can be kept as
  // the same text. An empty line is always split anew: an unused slot looks just like it, but with
  // counters still at 1.
  if (other->joined.View() == joined.View() && other->tooLong == tooLong &&
      !other->joined.Empty()) {
    Arguments = other;
    return;
  }
  Arguments = other;
  *Arguments = CommandLine{};
  for (char& letter : Arguments->switches) {
    letter = '\0';
  }
  Arguments->joined = joined;
  Arguments->tooLong = tooLong;
  const std::string_view line = Arguments->joined.View();
  if (!line.empty()) {
    // Skips the blank put before the first argument, which would otherwise count an empty word.
    for (std::size_t i = 1; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '\'' || c == '"') {
        Arguments->inQuote = !Arguments->inQuote;
      } else if (c == '/' || c == '-') {
        if (Arguments->inQuote) {
          Store(c, false);
        } else if (Arguments->inSwitch) {
          // Stays in switch mode, so /N/B gives N and B, and //N a NUL and then N.
          Store(EndMark, true);
        } else {
          // The word under way is not ended, and the next blank ends the switch alone: A-B.GED
          // OUT.KIN gives switch D and the one word AOUT.KIN.
          Arguments->inSwitch = true;
        }
      } else if (c == ' ') {
        if (Arguments->inQuote) {
          Store(' ', false);
        } else {
          Store(EndMark, true);
          Arguments->inSwitch = false;
        }
      } else {
        Store(c, false);
      }
    }
    // No blank closes the line, so its last word or switch is finished here.
    Store(EndMark, true);
  }
  --Arguments->wordCounter;
  --Arguments->switchCounter;
}

bool CommandLineTooLong() {
  return Arguments->tooLong;
}

std::uint8_t ParamWordCount() {
  return static_cast<std::uint8_t>(Arguments->wordCounter);
}

CommandWord ParamWord(std::uint8_t k) {
  if (k == 0 || k > Arguments->wordCounter || k > SlotCount) {
    return {};
  }
  return CommandWord(Arguments->words[k].View());
}

std::uint8_t SwitchCount() {
  return static_cast<std::uint8_t>(Arguments->switchCounter);
}

char SwitchLetter(std::uint8_t k) {
  if (k == 0 || k > Arguments->switchCounter || k > SlotCount) {
    return '\0';
  }
  return Arguments->switches[k];
}

bool FileExists(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  return QueryEntry(name) == EntryKind::File;
}

Text ExpandPath(std::string_view name) {
  return ExpandDosName(name);
}

Text FullPath(std::string_view name) {
  Text path = ExpandDosName(TrimmedView(name));
  // Three characters are a root such as C:\, which must keep its backslash.
  while (path.Size() > 3 && path.Back() == '\\') {
    path.Truncate(path.Size() - 1);
  }
  return path;
}

Text FolderOf(std::string_view fullName) {
  std::size_t length = fullName.size();
  // C:\GEN\IN.GED is cut to C:\GEN\, and FullPath then drops the backslash.
  while (length > 3 && fullName[length - 1] != '\\') {
    --length;
  }
  return FullPath(fullName.substr(0, length));
}

bool CopyFile(std::string_view source, std::string_view destination) {
  CopyStatus = CopyOk;
  ByteFile from;
  // Opened before the destination is created, so a missing source leaves no new file behind.
  if (OpenByteInput(from, source) != 0) {
    CopyStatus = CopyOpenFailed;
    return false;
  }
  ByteFile to;
  if (CreateByteOutput(to, destination) != 0) {
    CopyStatus = CopyOpenFailed;
  } else {
    char block[2048];
    for (;;) {
      const std::size_t count = ReadBytes(from, block, sizeof block);
      if (count == 0) {
        break;
      }
      // A short write ends the loop, but both files are still closed below, and a close that fails
      // replaces this status.
      if (WriteBytes(to, block, count) < count) {
        CopyStatus = CopyWrittenShort;
        break;
      }
    }
    if (CloseByteFile(to) != 0) {
      CopyStatus = CopyCloseFailed;
    }
  }
  if (CloseByteFile(from) != 0) {
    CopyStatus = CopyCloseFailed;
  }
  return CopyStatus == CopyOk;
}

bool WriteWholeFile(std::string_view destination, std::string_view bytes) {
  CopyStatus = CopyOk;
  ByteFile to;
  if (CreateByteOutput(to, destination) != 0) {
    CopyStatus = CopyOpenFailed;
    return false;
  }
  if (WriteBytes(to, bytes.data(), bytes.size()) < bytes.size()) {
    CopyStatus = CopyWrittenShort;
  }
  if (CloseByteFile(to) != 0) {
    CopyStatus = CopyCloseFailed;
  }
  return CopyStatus == CopyOk;
}

BoundedText<10> TodayText() {
  const CalendarDate today = SystemDate();
  BoundedText<10> text;
  text.Append(PadLeftWith(DecimalText(today.month).View(), '0', 2).View());
  text.Append('-');
  text.Append(PadLeftWith(DecimalText(today.day).View(), '0', 2).View());
  text.Append('-');
  text.Append(DecimalText(today.year).View());
  return text;
}

}  // namespace kin
