// The KIN numbers of a file's individuals and families under /G. Identifiers are names, not
// numbers: a look through the input notes the identifier of each record in file order, the
// records are numbered once, and every link is resolved through the identifier it names,
// whatever its form (@I0000@, @KWCJ-QN7@, @I282853372@, records in any order).
//
// The numbering keeps what a file already implies: a record whose identifier is letters and
// a number n (@I12@, @F0012@) keeps n - 1, or n where identifiers of its kind count from 0
// (one of them has the number 0, as in @I0000@), when no earlier record of its kind took
// that number and it lies below twice the count of records of its kind (at most 65535). So
// a KIN file sent through kinexpt /G and back keeps its numbers and text file names, while a
// few records with large numbers fill no KIN file with placeholders. Every other record takes
// the lowest number still free, in file order. Numbers below the highest that no record took
// are the gaps that placeholders fill.
#pragma once

#include <cstdint>
#include <string_view>

#include "kinmake/import_state.h"

namespace kin::make {

// Forgets the records of an earlier run.
void ResetRecordIdentifiers();

// The next record of a kind in file order, with its identifier as it stands (@I12@, with its
// at signs; empty for a record without one). Records beyond RecordLimit are only counted.
void NoteRecordIdentifier(RecordKind kind, std::string_view identifier);

// Numbers the records noted; called once, after the last of them.
void NumberRecords();

// Records of the kind noted, beyond RecordLimit too.
std::uint32_t RecordsNoted(RecordKind kind);

// The number of the record that stands `order`-th of its kind in the file (from 0).
std::uint16_t NumberInFileOrder(RecordKind kind, std::uint32_t order);

// True when the record that stands `order`-th has the identifier of an earlier record of its
// kind: links name the earlier one, and this one has a number of its own.
bool RepeatsIdentifier(RecordKind kind, std::uint32_t order);

// The number of the first record of the kind with the identifier (with its at signs); false
// when no record of the kind has it (a pointer to @VOID@, or to a record the file lacks).
bool FindRecordNumber(RecordKind kind, std::string_view identifier, std::uint16_t& number);

// One more than the highest number a record of the kind took; 0 when there is none.
std::uint32_t NumbersSpanned(RecordKind kind);

// True when a record of the kind took the number; the others below NumbersSpanned are gaps.
bool NumberTaken(RecordKind kind, std::uint32_t number);

}  // namespace kin::make
