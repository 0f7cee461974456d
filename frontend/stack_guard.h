// The parse's nesting bound. Every production that can recur (Fact, Stat,
// Type: each cycle of the grammar passes one of them) holds a Level while it
// runs; a Level beyond the MaxDepth-th stops the parse by throwing
// StackGuard::Exhausted. The bound is the same for every run and every
// limit of the process: the driver gives the parse a stack of its own, sized
// for MaxDepth levels of the deepest cycle with room to spare, with a page
// without access below it as the safety net.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace StackGuard {

/// The most nested constructs (parentheses, set literals, NOT, statements,
/// types) that a parse accepts at once.
constexpr int MaxDepth = 10000;

/// Thrown when the parse nests deeper than MaxDepth levels; line is the line
/// of the token that opened the level too many.
struct Exhausted : std::runtime_error {
  Exhausted(const char* what, std::int32_t at) : std::runtime_error(what), line(at) {}
  std::int32_t line;
};

extern int depth;  ///< the Levels held now

[[noreturn]] void Fail();

/// One level of nesting, held by a recurring production while it runs.
class Level {
 public:
  Level() {
    if (++depth > MaxDepth) Fail();
  }
  ~Level() { --depth; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
};

}  // namespace StackGuard
