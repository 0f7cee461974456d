// Fuzz target: one whole compilation per input, by tolvar or, built with
// FUZZ_BRENIC, by brenic, or built with FUZZ_WHOLE, by tolvar-cc's
// translation of the whole language and the messages it makes of the errors.
#include "fuzz/harness.h"
#ifdef FUZZ_BRENIC
#include "modgen/modgen.h"
#else
#include "cc/cc.h"
#include "frontend/actions.h"
#include "qbe/qbe.h"
#endif

namespace {

#ifdef FUZZ_BRENIC
const Driver::Program compiler{false, Modgen::Init, Modgen::Parse};
#elif defined(FUZZ_WHOLE)
void ParseWhole() {
  Parser::SourceText noText;
  Qbe::ParseWhole("fuzz.mod", noText);
  (void)Cc::Diagnose();
}
const Driver::Program compiler{true, Qbe::Init, ParseWhole};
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
