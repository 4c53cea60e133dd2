/*
 * Joins a prefix, the zero-padded record number and the extension, so record 7 gives MAR00007.TXT.
 */
#include "kinformat/record_text_file.h"

#include "common/text_utils.h"

namespace kin {

Text IndividualTextFileName(std::string_view textDirectory, std::uint16_t number) {
  Text name(textDirectory);
  // The empty test comes first because Back() needs a last character; an empty directory yields
  // \PER00007.TXT.
  if (name.Empty() || name.Back() != '\\') {
    name.Append('\\');
  }
  name.Append(IndividualTextPrefix);
  name.Append(FiveDigitText(number).View());
  name.Append(TextFileExtension);
  return name;
}

Text FamilyTextFileName(std::uint16_t number) {
  Text name(FamilyTextPrefix);
  name.Append(FiveDigitText(number).View());
  name.Append(TextFileExtension);
  return name;
}

}  // namespace kin
