// The console diagnostic for a KIN line that is left out of the output.
#pragma once

#include <string_view>

namespace kin::expt {

// Messages of lines that are not converted.
inline constexpr std::string_view InvalidLevelMessage = "Invalid level";
inline constexpr std::string_view InvalidIdMessage = "Invalid id: ";
inline constexpr std::string_view CannotConvertMessage = "cannot convert";
inline constexpr std::string_view InvalidEventMessage = "Invalid";
inline constexpr std::string_view InvalidAddressMessage = "Invalid address";
inline constexpr std::string_view InInvalidRecordMessage = "part of an invalid record";
inline constexpr std::string_view BelowSkippedLineMessage = "below a skipped line";

// Three console lines: "Line: ", the line number in five columns, " skipped, " and the
// message; the level, a blank and the line without its first two characters; an empty line.
void ReportSkipped(std::string_view message);
// The same with a detail after the message, as "Invalid id: " and the tag.
void ReportSkipped(std::string_view message, std::string_view detail);

}  // namespace kin::expt
