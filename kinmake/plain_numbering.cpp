#include "kinmake/plain_numbering.h"

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "common/messages.h"
#include "common/text_utils.h"
#include "kinmake/import_state.h"
#include "kinmake/record_lines.h"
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

// The two kinds numbered, as a look through the record lines carries them.
struct Numbering {
  KindNumbering individuals{
      "individual", TooManyIndividualsMessage, "more than 65536 individuals", 0, {}};
  KindNumbering families{"family", TooManyFamiliesMessage, "more than 65536 families", 0, {}};
};

bool CheckRecordLineOf(void* context, std::string_view line, std::uint64_t /*offset*/) {
  auto& numbering = *static_cast<Numbering*>(context);
  return CheckRecordLine(line, numbering.individuals, numbering.families);
}

}  // namespace

bool CheckPlainNumbering() {
  Numbering numbering;
  const bool accepted = VisitRecordLines(Files.input, {&numbering, CheckRecordLineOf, nullptr});
  CheckIo(RewindTextInput(Files.input));
  return accepted;
}

}  // namespace kin::make
