// How the words typed in a Linux shell become the arguments of the DOS command line, so
// that each shell word keeps its meaning:
// - a host path (gen/family.ged, ./family.ged, /home/ann/family.ged, /tmp/out) becomes the
//   DOS name of that file through the drive map;
// - a word with a blank or a dash ("smith jones.ged", my-tree.ged) is quoted the DOS way
//   and stays one name;
// - switches (/B, -b, /N/B), DOS names (C:\GEN\FAMILY.GED, D:FAMILY), words the user quoted
//   the DOS way, and a switch glued to a name (FAMILY/N, where no folder FAMILY exists)
//   pass as they were typed.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kin {

// The DOS argument for one host argument; false when it is a host path that no mapped
// drive holds (`dosArgument` is then empty).
bool DosArgument(std::string_view hostArgument, std::string& dosArgument);

// All of them in order; false at the first host path outside every mapped drive, which
// `outsidePath` then names.
bool DosArguments(std::span<const std::string_view> hostArguments,
                  std::vector<std::string>& dosArguments, std::string& outsidePath);

}  // namespace kin
