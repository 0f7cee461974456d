// brenic: checks one module and writes it back in the normalised layout.
#include "drivers/run.h"
#include "modgen/codegen.h"
#include "modgen/mod_actions.h"

int main(int argc, char** argv) {
  const Driver::Program brenic{false, CodeGen::Init, BrenicP::Parse};
  return Driver::Main(brenic, argc, argv);
}
