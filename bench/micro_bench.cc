// Micro-benchmarks of the two inner loops of a compilation: the scanner over
// a generated module (bytes per second) and the symbol table's search in a
// table of 200 names (newest first, as the grammar looks names up).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fileio/fileio.h"
#include "frontend/scanner.h"
#include "frontend/tokens.h"
#include "symtab/symtab.h"

namespace {

// A module of about 510 KiB written by gen_module; BENCH_MODULE names it.
const char* ModulePath() {
  const char* p = std::getenv("BENCH_MODULE");
  return p != nullptr ? p : "Bench.mod";
}

void BM_Scanner(benchmark::State& state) {
  FileIO::Init();
  Scanner::Init();
  FileIO::Open(Scanner::src, ModulePath(), false);
  if (!FileIO::Okay || !Scanner::Load()) {
    state.SkipWithError("no module: run gen_module, or set BENCH_MODULE");
    return;
  }
  long tokens = 0;
  for (auto _ : state) {
    Scanner::Reset();
    while (Scanner::Get() != Tok::eof) ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Scanner::InputLen());
  FileIO::Close(Scanner::src);
}
BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
  SymTab::Init();
  std::string names[200];
  for (int i = 0; i < 200; ++i) {
    names[i] = "name" + std::to_string(i * 7919 % 1000);
    if (!SymTab::Enter(names[i], SymTab::VarSym)) state.SkipWithError("table refused a name");
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SymTab::SymType(names[i]));
    i = (i + 37) % 200;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Lookup);

void BM_LookupMissing(benchmark::State& state) {
  SymTab::Init();
  for (int i = 0; i < 200; ++i)
    if (!SymTab::Enter("name" + std::to_string(i), SymTab::VarSym)) state.SkipWithError("table refused a name");
  for (auto _ : state) benchmark::DoNotOptimize(SymTab::Lookup("undeclared"));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LookupMissing);

}  // namespace

BENCHMARK_MAIN();
