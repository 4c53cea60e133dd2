// The first lines of a file's records found without reading it line by line: only a record's
// first line begins with 0 once the blanks before it are passed over, so the bytes are looked
// through for that digit at the start of a line. The numbering check and the look through the
// file under /G find the records this way.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace kin::make {

// What a look through the record lines does with what it finds.
struct RecordLineVisitor {
  void* context = nullptr;
  // A line that begins with 0 (its first 255 characters), where it stands in the file; false
  // ends the look.
  bool (*recordLine)(void* context, std::string_view line, std::uint64_t offset) = nullptr;
  // Each block of the file's bytes, in order, before its record lines; may be null.
  void (*block)(void* context, std::string_view bytes) = nullptr;
};

// Looks through the input from where it stands, at the start of a line, to its end; false
// when the visitor ended the look.
bool VisitRecordLines(TextInput& input, const RecordLineVisitor& visitor);

}  // namespace kin::make
