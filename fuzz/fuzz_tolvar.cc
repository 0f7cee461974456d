// Fuzz target: one whole tolvar compilation per input.
#include "fuzz/harness.h"
#include "qbe/qbe_actions.h"
#include "qbe/qbegen.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Driver::Program tolvar{true, QbeGen::Init, TolvarP::Parse};
  Fuzz::Run(tolvar, data, size);
  return 0;
}
