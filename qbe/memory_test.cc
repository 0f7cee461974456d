// A refused allocation in a growing table of the back end or the symbol table
// ends the run with std::bad_alloc (the driver's "out of memory") instead of
// dropping the entry: a LOOP pushed nowhere would let an EXIT leave an outer
// loop, a real constant left out of the pool would read as zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "fileio/fileio.h"
#include "qbe/writer.h"
#include "symtab/symtab.h"

namespace {
bool refuse = false;  // every array allocation fails while set
}  // namespace

void* operator new[](std::size_t n) {
  void* p = refuse ? nullptr : std::malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace W = Qbe::Writer;

// Runs body with every array allocation refused.
template <typename F>
void Refused(F body) {
  refuse = true;
  try {
    body();
  } catch (...) {
    refuse = false;
    throw;
  }
  refuse = false;
}

TEST(RefusedMemory, EndsTheRunInsteadOfDroppingAnEntry) {
  FileIO::Init();
  SymTab::Init();
  W::Init();  // empty tables: the first entry of each must be allocated
  EXPECT_THROW(Refused([] { W::PushLoop("@L1"); }), std::bad_alloc);
  EXPECT_THROW(Refused([] { W::DeclConst("r", "d_1.5", SymTab::RealType()); }), std::bad_alloc);
  EXPECT_THROW(Refused([] { SymTab::PushScope(); }), std::bad_alloc);
  // With memory, the same calls go through, and the loop is there to exit.
  W::PushLoop("@L1");
  W::Operand top;
  EXPECT_TRUE(W::TopLoop(top));
}

}  // namespace
