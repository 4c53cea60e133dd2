// kinexpt: converts a KIN file into a GEDCOM file for PAF or BROSKEEP.
#include "common/program_start.h"
#include "kinexpt/driver.h"

int main(int argc, char** argv) {
  return kin::StartProgram(argc, argv, {"kinexpt", kin::expt::KinexptUsage, kin::expt::RunKinexpt});
}
