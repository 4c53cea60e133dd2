// Personal names: a GEDCOM NAME value (John Henry /Smith/) split into the KIN given,
// middle and last names, and with /G a suffix after the surname (John /Smith/ Jr.) into
// the title.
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

// /G: a NAME value as today's programs write it. The surname is the text between the first
// two slashes, the given names stand before it and a suffix (Jr., III) after it; blanks
// around the slashes are optional, and the words of each piece are joined by single blanks.
struct LineageLinkedName {
  BoundedText<NamePartCapacity> first;
  BoundedText<NamePartCapacity> middle;
  BoundedText<NamePartCapacity> last;  // without its slashes
  Text suffix;                         // the words after the surname: the title line
  // A name whose given names or surname do not fit their lines whole, or that has a second
  // surname, has none of the above: only the cleaned name here and "*UNKNOWN" as the last.
  BoundedText<AliasFromNameCapacity> whole;
  // The name is blank, its surname has no closing slash, or a second surname follows.
  bool warning = false;
};

LineageLinkedName SplitLineageLinkedName(std::string_view name);

// A name part with its slashes left out: the surname as the LAST line gives it.
BoundedText<NamePartCapacity> WithoutSlashes(const BoundedText<NamePartCapacity>& part);
// The current NAME line as AKA, FIRS, MIDD and LAST lines, with /G a TITL line for its
// suffix, and with its warnings.
void ConvertName();

}  // namespace kin::make
