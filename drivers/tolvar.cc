// tolvar: checks one module and compiles its scalar part into QBE IL.
#include "drivers/run.h"
#include "qbe/qbe_actions.h"
#include "qbe/qbegen.h"

int main(int argc, char** argv) {
  const Driver::Program tolvar{true, QbeGen::Init, TolvarP::Parse};
  return Driver::Main(tolvar, argc, argv);
}
