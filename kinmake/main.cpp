// kinmake: converts a GEDCOM file into a KIN file and its record text files.
#include "common/program_start.h"
#include "kinmake/driver.h"

int main(int argc, char** argv) {
  return kin::StartProgram(argc, argv, {"kinmake", kin::make::KinmakeUsage, kin::make::RunKinmake});
}
