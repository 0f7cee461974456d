#include "frontend/stack_guard.h"

#include <pthread.h>

#include <string>

namespace StackGuard {

std::uintptr_t low = 0;
std::size_t obtained = 0;

void SetForThisThread(std::size_t margin) {
  low = 0;
  obtained = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
  void* addr = nullptr;
  std::size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0 && size > margin) {
    low = reinterpret_cast<std::uintptr_t>(addr) + margin;
    obtained = size;
  }
  pthread_attr_destroy(&attr);
}

void Cap(std::size_t size) {
  auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::uintptr_t floor = here > size ? here - size : 0;
  if (floor > low) low = floor;
  if (obtained == 0 || obtained > size) obtained = size;
}

void Fail() {
  low = 0;  // the unwinding and the report may use the margin freely
  throw Exhausted("nesting too deep: the parse stack of " + std::to_string(obtained / 1024) + " KiB is used up");
}

}  // namespace StackGuard
