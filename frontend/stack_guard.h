// The parse's stack bound: every production that can recur (Fact, Stat, Type:
// each cycle of the grammar passes one of them) checks its frame against the
// lowest address the parse may use, and stops the parse by throwing
// StackGuard::Exhausted when it is passed. The driver sets the bound from the
// stack the parse thread actually got, less a margin for the deepest calls
// between two checks (back-end actions, error storing, the unwinding itself).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace StackGuard {

/// Thrown when the parse nests deeper than its stack allows.
struct Exhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

extern std::uintptr_t low;   ///< the lowest frame address allowed; 0: no bound
extern std::size_t obtained;  ///< the size of the stack the bound was set for

/// Sets the bound for the calling thread's own stack, margin bytes above its
/// low end (0 bound when the stack cannot be measured).
void SetForThisThread(std::size_t margin);
/// Allows the parse at most size bytes below the caller's frame.
void Cap(std::size_t size);
[[noreturn]] void Fail();

inline void Check() {
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < low) Fail();
}

}  // namespace StackGuard
