// tolvar: checks one module and compiles its scalar part into QBE IL.
#include "drivers/run.h"
#include "qbe/qbe.h"

int main(int argc, char** argv) {
  const Driver::Program tolvar{true, Qbe::Init, Qbe::Parse};
  return Driver::Main(tolvar, argc, argv);
}
