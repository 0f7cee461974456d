// brenic: checks one module and writes it back in the normalised layout.
#include "drivers/run.h"
#include "modgen/modgen.h"

int main(int argc, char** argv) {
  const Driver::Program brenic{false, Modgen::Init, Modgen::Parse};
  return Driver::Main(brenic, argc, argv);
}
