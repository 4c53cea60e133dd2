// Records and tags: the level-0 lines that open records, the level-1 tags and their KIN
// lines, the level-2 lines, the numbering of individuals and families with placeholders
// for the numbers the source skips, and the KIN header block.
#pragma once

#include <string_view>

#include "kinformat/carried_fields.h"

namespace kin::make {

void ImportLevel0();
void ImportLevel1();
void ImportLevel2();

void StartIndividual();
void StartFamily();
void WriteHeaderBlock();
// The event line with the KIN tag, then the event's carried note when there is one.
void WriteEventLine(std::string_view kinTag, CarriedField note);

}  // namespace kin::make
