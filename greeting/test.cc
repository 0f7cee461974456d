// The greeting program: writes the seven characters "Bonjour", no line end.
// Exits with status 1 and one line on standard error when that write fails.
#include <cerrno>
#include <cstdio>
#include <cstring>

int main() {
  bool ok = std::fputs("Bonjour", stdout) != EOF;
  ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
  if (ok) return 0;
  int e = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "standard output: %s\n", std::strerror(e));
  return 1;
}
