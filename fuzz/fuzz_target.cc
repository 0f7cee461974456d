// Fuzz target: one whole compilation per input, by tolvar or, built with
// FUZZ_BRENIC, by brenic.
#include "fuzz/harness.h"
#ifdef FUZZ_BRENIC
#include "modgen/modgen.h"
#else
#include "qbe/qbe.h"
#endif

namespace {

#ifdef FUZZ_BRENIC
const Driver::Program compiler{false, Modgen::Init, Modgen::Parse};
#else
const Driver::Program compiler{true, Qbe::Init, Qbe::Parse};
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  Fuzz::Setup(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fuzz::Run(compiler, data, size);
  return 0;
}
