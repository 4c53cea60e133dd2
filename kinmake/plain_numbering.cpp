#include "kinmake/plain_numbering.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/bounded_text.h"
#include "common/messages.h"
#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/words.h"
#include "platform/console.h"
#include "platform/diagnostics.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

namespace kin::make {

namespace {

// The records of one kind as the passes will number them: the count written so far,
// placeholders included, and the identifier of the record that set it.
struct KindNumbering {
  std::string_view kindName;  // in the message: "individual", "family"
  std::string_view tooManyMessage;
  std::string_view tooManyCause;
  std::uint32_t count = 0;
  Text highestIdentifier;
};

// The number an identifier gives a record when it is read as a cross-reference: the kind
// letter and the closing at sign go, the rest is a whole number, of which the low 16 bits
// less one count. False when no record can have it: no number, 0, or beyond 65536.
bool IdentifierNumber(std::string_view identifier, std::uint32_t& number) {
  std::string_view rest = identifier.substr(identifier.size() < 2 ? identifier.size() : 2);
  const std::size_t closing = rest.find('@');
  if (closing == std::string_view::npos) {
    return false;
  }
  Text digits(rest.substr(0, closing));
  digits.Append(rest.substr(closing + 1));
  std::int32_t whole = 0;
  if (!ReadWholeNumber(digits.View(), whole) || whole < 1 ||
      whole > static_cast<std::int32_t>(RecordLimit)) {
    return false;
  }
  number = static_cast<std::uint32_t>(whole) - 1;
  return true;
}

// The cause, as the console and standard error show it.
Text RefusalCause(std::string_view identifier, std::string_view problem,
                  const KindNumbering& kind) {
  Text cause(identifier);
  cause.Append(problem);
  cause.Append(": links to it would name another ");
  cause.Append(kind.kindName);
  cause.Append("; convert with /G");
  return cause;
}

bool Refuse(const Text& cause) {
  ConsoleNewLine();
  ConsoleWriteLine(cause.View());
  ReportFileFailure(Import.inputName.View(), cause.View());
  return false;
}

// One record line: false when the record cannot take its identifier's number.
bool TakeRecord(std::string_view identifier, KindNumbering& kind) {
  if (kind.count >= RecordLimit) {
    ConsoleNewLine();
    ConsoleWriteLine(kind.tooManyMessage);
    ReportFileFailure(Import.inputName.View(), kind.tooManyCause);
    return false;
  }
  if (identifier.empty()) {
    // No identifier, so no link names it: it takes the next number.
    ++kind.count;
    return true;
  }
  std::uint32_t number = 0;
  if (!IdentifierNumber(identifier, number)) {
    return Refuse(RefusalCause(identifier, " holds no record number from 1 to 65536", kind));
  }
  if (number < kind.count) {
    if (kind.highestIdentifier.View() == identifier) {
      return Refuse(RefusalCause(identifier, " stands twice", kind));
    }
    Text problem(" stands after ");
    problem.Append(kind.highestIdentifier.View());
    return Refuse(RefusalCause(identifier, problem.View(), kind));
  }
  kind.count = number + 1;
  kind.highestIdentifier.Assign(identifier);
  return true;
}

bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// A blank that a line loses at its start when it is read.
bool IsLeadingBlank(char c) {
  return IsBlank(c) && !IsLineEnd(c);
}

// True when only blanks stand between the start of the line and `at`; `blockStartsLine` tells
// that the block begins at a line's start, or after one and blanks.
bool StartsLine(std::string_view block, std::size_t at, bool blockStartsLine) {
  while (at > 0 && IsLeadingBlank(block[at - 1])) {
    --at;
  }
  return at == 0 ? blockStartsLine : IsLineEnd(block[at - 1]);
}

// Where the line that holds `at` ends in the block: at a line end, or the block's size.
std::size_t LineEndIn(std::string_view block, std::size_t at) {
  while (at < block.size() && !IsLineEnd(block[at])) {
    ++at;
  }
  return at;
}

bool CheckRecordLine(std::string_view line, KindNumbering& individuals, KindNumbering& families) {
  std::size_t at = 0;
  if (NextBlankWord(line, at) != "0") {
    return true;
  }
  const auto [identifier, kind] = ReadRecordLineWords(line, at);
  if (kind == "INDI") {
    return TakeRecord(identifier, individuals);
  }
  if (kind == "FAM") {
    return TakeRecord(identifier, families);
  }
  return true;
}

}  // namespace

bool CheckPlainNumbering() {
  KindNumbering individuals{
      "individual", TooManyIndividualsMessage, "more than 65536 individuals", 0, {}};
  KindNumbering families{"family", TooManyFamiliesMessage, "more than 65536 families", 0, {}};
  TextInput& input = Files.input;
  // Only a record's first line begins with 0 once its blanks are passed over, so the file is
  // looked through for that digit rather than read line by line.
  std::string_view block;
  Text runningLine;  // a line that begins with 0 and goes on in the next block
  bool lineRunsOn = false;
  bool blockStartsLine = true;
  bool accepted = true;
  while (accepted && ReadTextBlock(input, block)) {
    std::size_t from = 0;
    if (lineRunsOn) {
      from = LineEndIn(block, 0);
      runningLine.Append(block.substr(0, from));
      if (from == block.size()) {
        continue;
      }
      lineRunsOn = false;
      accepted = CheckRecordLine(runningLine.View(), individuals, families);
    }
    while (accepted && from < block.size()) {
      const void* digit = std::memchr(block.data() + from, '0', block.size() - from);
      if (digit == nullptr) {
        break;
      }
      const auto at = static_cast<std::size_t>(static_cast<const char*>(digit) - block.data());
      from = at + 1;
      if (!StartsLine(block, at, blockStartsLine)) {
        continue;
      }
      from = LineEndIn(block, at);
      if (from == block.size()) {
        runningLine.Assign(block.substr(at));
        lineRunsOn = true;
        break;
      }
      accepted = CheckRecordLine(block.substr(at, from - at), individuals, families);
    }
    blockStartsLine = !lineRunsOn && StartsLine(block, block.size(), blockStartsLine);
  }
  if (accepted && lineRunsOn) {
    accepted = CheckRecordLine(runningLine.View(), individuals, families);
  }
  CheckIo(RewindTextInput(input));
  return accepted;
}

}  // namespace kin::make
