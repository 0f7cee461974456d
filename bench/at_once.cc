// Runs one command in many folders at the same moment, as `make -j` starts
// compiles, and times the round.
//
//   at_once PARENT COUNT PROGRAM [ARG]...
//
// Starts COUNT processes, one in each of PARENT/0 .. PARENT/COUNT-1 with its
// standard output on /dev/null, holds each before its exec until all are
// started, then lets them go at once. The cost of starting them is not timed;
// their exec is. Prints one line, in milliseconds:
//
//   ROUND MEAN CPU
//
// ROUND from the release to the last exit, MEAN the mean time from the
// release to a process's exit, CPU the mean user + system time of a process.
// Exit status 0 when every process ended with status 0, else 1.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr int MaxCount = 1024;

double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Ms(const timeval& t) {
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
}

// The child's side: into its folder, then wait for the release and exec.
[[noreturn]] void Child(const std::string& folder, int gate, char** argv) {
  int out = open("/dev/null", O_WRONLY);
  if (chdir(folder.c_str()) != 0 || out < 0 || dup2(out, 1) < 0) {
    std::fprintf(stderr, "at_once: %s: %s\n", folder.c_str(), std::strerror(errno));
    _exit(127);
  }
  close(out);
  char c;
  while (read(gate, &c, 1) < 0 && errno == EINTR) {
  }
  close(gate);
  execvp(argv[0], argv);
  std::fprintf(stderr, "at_once: %s: %s\n", argv[0], std::strerror(errno));
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  int count = argc >= 4 ? std::atoi(argv[2]) : 0;
  if (count < 1 || count > MaxCount) {
    std::fprintf(stderr, "usage: at_once PARENT COUNT PROGRAM [ARG]...   (COUNT 1 to %d)\n", MaxCount);
    return 2;
  }
  // The gate: each child blocks reading it until the parent closes the
  // writing end, which releases all of them together.
  int gate[2];
  if (pipe(gate) != 0) {
    std::perror("at_once: pipe");
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    pid_t p = fork();
    if (p < 0) {
      std::perror("at_once: fork");
      return 1;
    }
    if (p == 0) {
      close(gate[1]);
      Child(std::string(argv[1]) + "/" + std::to_string(i), gate[0], argv + 3);
    }
  }
  close(gate[0]);
  double start = Now();
  close(gate[1]);
  double sumWall = 0, sumCpu = 0, last = start;
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    int status;
    rusage use;
    pid_t p = wait4(-1, &status, 0, &use);
    if (p < 0) {
      std::perror("at_once: wait");
      return 1;
    }
    last = Now();
    sumWall += last - start;
    sumCpu += Ms(use.ru_utime) + Ms(use.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  std::printf("%.3f %.3f %.3f\n", last - start, sumWall / count, sumCpu / count);
  if (failed) std::fprintf(stderr, "at_once: a run of %s failed\n", argv[3]);
  return failed ? 1 : 0;
}
