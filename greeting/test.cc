// The greeting program: writes the seven characters "Bonjour", no line end.
// Exits with status 1 and one line on standard error when that write fails:
// a write past a limit on the file size fails instead of raising SIGXFSZ,
// and a write to a pipe whose reader is gone fails with EPIPE instead of
// raising SIGPIPE.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

int main() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  bool ok = std::fputs("Bonjour", stdout) != EOF;
  ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
  if (ok) return 0;
  int e = errno != 0 ? errno : EIO;
  std::fprintf(stderr, "standard output: %s\n", std::strerror(e));
  return 1;
}
