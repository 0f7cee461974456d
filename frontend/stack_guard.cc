#include "frontend/stack_guard.h"

#include <string>

#include "frontend/scanner.h"

namespace StackGuard {

int depth = 0;

void Fail() {
  // The Level that failed is not constructed, so its destructor will not run.
  --depth;
  throw Exhausted(("nesting too deep: more than " + std::to_string(MaxDepth) + " levels").c_str(),
                  Scanner::ahead.line);
}

}  // namespace StackGuard
