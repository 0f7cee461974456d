// Prints the messages of a compiler, for the manual-page test:
//   message_table tolvar|brenic   every listing message as "<number> <text>"
//   message_table driver          every message of a run, one a line
#include <cstdio>
#include <cstring>

#include "drivers/run.h"
#include "frontend/errors.h"

namespace {

// Beyond the highest numbered message.
constexpr int MaxNumber = 1000;

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "driver") == 0) {
    for (std::string_view m : Driver::Messages::all) std::printf("%.*s\n", static_cast<int>(m.size()), m.data());
    return 0;
  }
  if (argc != 2 || (std::strcmp(argv[1], "tolvar") != 0 && std::strcmp(argv[1], "brenic") != 0)) {
    std::fputs("usage: message_table tolvar|brenic|driver\n", stderr);
    return 2;
  }
  bool withQbe = std::strcmp(argv[1], "tolvar") == 0;
  // Beyond 230 the errors are tolvar-cc's alone: its manual page lists them.
  int last = withQbe ? int{Err::notInScalarSubset} : MaxNumber - 1;
  for (int nr = 0; nr <= last; ++nr) {
    std::string_view m = Errors::Message(nr, withQbe);
    if (!m.empty()) std::printf("%d %.*s\n", nr, static_cast<int>(m.size()), m.data());
  }
  return 0;
}
