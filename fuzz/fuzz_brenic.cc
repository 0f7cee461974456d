// Fuzz target: one whole brenic compilation per input.
#include "fuzz/harness.h"
#include "modgen/codegen.h"
#include "modgen/mod_actions.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static record outlives the call, so every input hands Fuzz::Run the same one; the reset
  // between inputs happens inside Run, through Driver::InitModules.
  static const Driver::Program brenic{false, CodeGen::Init, BrenicP::Parse};
  Fuzz::Run(brenic, data, size);
  return 0;
}
