// Records that a lineage-linked output leaves out (/G): placeholder individuals (whose
// only line is the surname *****), placeholder families (no lines at all) and records
// flagged as deleted. They are found in a first reading of the KIN file, so that links
// to them, wherever they stand, are left out too.
#pragma once

#include <cstdint>

namespace kin::expt {

// Reads the open KIN file to its trailer, marks the records to leave out and goes back
// to its start.
void FindLeftOutRecords();
// True when the record of that kind letter (I or F) and identifier number is left out.
bool IsLeftOut(char letter, std::uint32_t identifierNumber);
// The identifier number a record line writes: its own, or, when a record of its kind was
// written with that number already, the lowest number no record of the file has.
std::uint32_t UniqueIdentifierNumber(char letter, std::uint32_t identifierNumber);

}  // namespace kin::expt
