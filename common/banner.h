// The ten-line banner that both converters show at start.
#pragma once

#include <string_view>

namespace kin {

inline constexpr std::string_view MakerLine = " HOLLOWAY BROOK SOFTWARE SYSTEMS ";
inline constexpr std::string_view MakerNotice = "  Free software under MIT terms  ";
inline constexpr std::string_view VersionLine = "           Ver: 2.1a             ";
inline constexpr std::string_view StandardLine = "  Supports the 2.0a KIN Standard ";
inline constexpr std::string_view GedToKinTitle = "    GED to KIN File Converter    ";
inline constexpr std::string_view KinToGedTitle = "    KIN to GED File Converter    ";

// Writes the banner with the program's title in its fifth line.
void WriteBanner(std::string_view title);

}  // namespace kin
