// Personal names: a GEDCOM NAME value (John Henry /Smith/) split into the KIN given,
// middle and last names.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/bounded_text.h"
#include "kinformat/kin_lines.h"

namespace kin::make {

// The largest combined length of two words joined into one name part without a warning.
inline constexpr std::size_t NameWordLimit = 24;

struct NameParts {
  BoundedText<NamePartCapacity> first;
  BoundedText<NamePartCapacity> middle;
  BoundedText<NamePartCapacity> last;        // still with the slashes of the GEDCOM surname
  BoundedText<7> suffix;                     // a last word ending with "." (Jr.); not written
  BoundedText<AliasFromNameCapacity> whole;  // the cleaned name, when it does not split
  bool warning = false;                      // the name is suspect
};

NameParts SplitName(std::string_view name);
// A name part with its slashes left out: the surname as the LAST line gives it.
BoundedText<NamePartCapacity> WithoutSlashes(const BoundedText<NamePartCapacity>& part);
// The current NAME line as AKA, FIRS, MIDD and LAST lines, with its warnings.
void ConvertName();

}  // namespace kin::make
