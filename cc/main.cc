// tolvar-cc: the command line, the compilation into a private temporary
// folder, the tools started on its IL and the outputs copied into place.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cc/cc.h"
#include "drivers/run.h"
#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/scanner.h"
#include "frontend/stack_guard.h"
#include "qbe/qbe.h"
#include "symtab/symtab.h"

extern char** environ;

namespace Cc {

namespace {

constexpr std::string_view Me = "tolvar-cc";
// A tool that could not be started, as a shell reports a command: 127 when
// its name leads to no file, 126 when the file cannot be run; any other
// reason (no process, no memory) fails the run with status 1.
constexpr int ToolNotFound = 127, ToolNotRunnable = 126;
// The IL's paths hold PathSize characters: the folder leaves room for "/", a
// name of 63 characters and ".ssa".
constexpr std::size_t MaxFolder = Qbe::PathSize - 1 - 63 - 4 - 1;

enum class Stop { Program, Il, Syntax };

struct Options {
  Stop stop = Stop::Program;
  bool run = false, verbose = false, listing = false;
  std::int32_t maxErrors = 20;  // -fmax-errors=N; 0 for all
  std::string out;  // -o; empty for the default
  std::string source;
  std::vector<std::string> runArgs;  // after the source with --run
};

constexpr char Usage[] =
    "usage: tolvar-cc [-o OUT] [-S | -fsyntax-only] [-v] [--listing] [-fmax-errors=N] SOURCE\n"
    "       tolvar-cc --run [-v] SOURCE [ARG...]\n"
    "\n"
    "Compiles a module with tolvar's front and back end, then with QBE ($QBE,\n"
    "or qbe on PATH) and the C compiler ($CC, or cc) into a program.\n"
    "\n"
    "  -o OUT          the program (a.out without -o), or the IL with -S\n"
    "  -S              stop at the IL: OUT, or <Module>.ssa in this folder\n"
    "  -fsyntax-only   only check the module\n"
    "  --run           build in a temporary folder, run the program with the\n"
    "                  ARGs and exit with its status\n"
    "  -v              print each command before it is run\n"
    "  --listing       also write the listing SOURCE.LST, as tolvar does\n"
    "  -fmax-errors=N  print at most N errors (20 without it; 0 for all)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Errors go to standard error as FILE:LINE:COL: error: MESSAGE; status 1.\n"
    "A QBE or C compiler that is not found gives status 127, one that cannot be\n"
    "run 126.\n";

// "tolvar-cc: error: text" as one line on standard error.
void Error(const std::string& text) { FileIO::ErrorLine(Me, "error: " + text); }

// ---- signals ------------------------------------------------------------------

// The signals whose default action ends the process (the file library's
// list): each one that the run was not started to ignore is caught, so that
// the run removes what it made and ends the program it started before it
// ends by that signal.
constexpr const auto& Ending = FileIO::EndingSignals;

sigset_t startMask;       // the signal mask the run was started with
sigset_t ignoredAtStart;  // the ending signals and SIGPIPE that it ignored
sigset_t waitSet;         // the ending signals and SIGCHLD: held but while waiting
volatile sig_atomic_t caught = 0;  // the last signal caught, 0 for none
volatile sig_atomic_t times = 0;   // how many were caught

// A signal is noted, not acted on: the run ends at its next step, or hands
// it on to the program it waits for. The kernel's own SIGXFSZ, for a write
// past the limit on the file size, is passed over: that write fails (EFBIG)
// and is reported like a full disk.
extern "C" void OnSignal(int sig, siginfo_t* info, void*) {
  if (sig == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  caught = sig;
  times = times + 1;
}
// Only wakes the wait for a program.
extern "C" void OnChild(int) {}

// What the run was started with, before the file library sets its own
// dispositions; and the handlers. No SA_RESTART for the ending signals, so
// that a source that blocks (a FIFO) gives way to them.
void CatchSignals() {
  sigprocmask(SIG_SETMASK, nullptr, &startMask);
  sigemptyset(&ignoredAtStart);
  sigemptyset(&waitSet);
  sigaddset(&waitSet, SIGCHLD);
  for (int sig : Ending) {
    sigaddset(&waitSet, sig);
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) sigaddset(&ignoredAtStart, sig);
  }
  struct sigaction pipe {};
  if (sigaction(SIGPIPE, nullptr, &pipe) == 0 && pipe.sa_handler == SIG_IGN) sigaddset(&ignoredAtStart, SIGPIPE);
}
void InstallHandlers() {
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO;
  sa.sa_mask = waitSet;
  for (int sig : Ending)
    if (!sigismember(&ignoredAtStart, sig)) sigaction(sig, &sa, nullptr);
  struct sigaction child {};
  child.sa_handler = OnChild;
  child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigemptyset(&child.sa_mask);
  sigaction(SIGCHLD, &child, nullptr);
}

// ---- the private folder ------------------------------------------------------------

// The private folder, which tools get as their TMPDIR too; empty when there
// is none. The run holds a lock on it for as long as it lives, so that a
// later run can tell a folder that a killed run left from one in use.
std::string folder;
int folderLock = -1;
constexpr std::string_view Prefix = "tolvar-cc.";
constexpr int Stale = 60;  // seconds after which a folder nobody holds is removed

// Removes everything in the folder at fd, its folders too (a tool's own
// temporary folders), to a depth of 16; closes fd.
void RemoveTree(int fd, int depth = 0) {
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || unlinkat(dirfd(d), e->d_name, 0) == 0 || depth >= 16) continue;
    int sub = openat(dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) continue;
    RemoveTree(sub, depth + 1);
    unlinkat(dirfd(d), e->d_name, AT_REMOVEDIR);
  }
  closedir(d);
}

// Removes the private folder and everything in it.
void RemoveFolder() {
  if (folder.empty()) return;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveTree(fd);
  rmdir(folder.c_str());
  folder.clear();
  if (folderLock >= 0) close(folderLock);
  folderLock = -1;
}

// Removes what runs killed by SIGKILL left in base: folders of the private
// folders' pattern, the caller's own, older than a minute and held by no run.
void RemoveStale(const std::string& base) {
  int b = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (b < 0) return;
  DIR* d = fdopendir(b);
  if (d == nullptr) {
    close(b);
    return;
  }
  time_t now = time(nullptr);
  while (dirent* e = readdir(d)) {
    std::string_view n = e->d_name;
    if (n.size() != Prefix.size() + 6 || !n.starts_with(Prefix)) continue;
    int fd = openat(b, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && st.st_mtime < now - Stale &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveTree(dup(fd));
      unlinkat(b, e->d_name, AT_REMOVEDIR);
    }
    close(fd);
  }
  closedir(d);
}

// After a caught signal: the unfinished outputs and the folder removed, the
// process ends by it.
void StopOnSignal() {
  if (caught == 0) return;
  int sig = caught;
  FileIO::DiscardAll();
  RemoveFolder();
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

[[nodiscard]] bool MakeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  std::string name = base + "/" + std::string(Prefix) + "XXXXXX";
  if (name.size() > MaxFolder) base = "/tmp", name = "/tmp/" + std::string(Prefix) + "XXXXXX";
  RemoveStale(base);
  std::vector<char> t(name.begin(), name.end());
  t.push_back('\0');
  if (mkdtemp(t.data()) == nullptr) {
    Error("cannot make a temporary folder in " + base + ": " + std::strerror(errno));
    return false;
  }
  folder = t.data();
  folderLock = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderLock >= 0) (void)flock(folderLock, LOCK_EX);
  return true;
}

// ---- tools ------------------------------------------------------------------

// The words of a tool's variable ($CC may be "cc -m64"), split at blanks; the
// default when it is unset or empty.
std::vector<std::string> Command(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  std::string text = v != nullptr && *v != '\0' ? v : fallback;
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  if (words.empty()) words.push_back(fallback);
  return words;
}

// The environment of the tools: the run's own, with TMPDIR the private
// folder, so that what they leave there goes with it.
std::vector<std::string> toolEnvText;
std::vector<char*> toolEnv;

void MakeToolEnv() {
  toolEnvText.clear();
  for (char** e = environ; *e != nullptr; ++e)
    if (!std::string_view(*e).starts_with("TMPDIR=")) toolEnvText.emplace_back(*e);
  toolEnvText.push_back("TMPDIR=" + folder);
  toolEnv.clear();
  for (std::string& e : toolEnvText) toolEnv.push_back(e.data());
  toolEnv.push_back(nullptr);
}

// The source's name, which replaces names in the private folder in what the
// tools say.
std::string sourceName;

// line with every name in the private folder replaced by the source's name,
// without the line number that follows it (a line of the assembly or the IL,
// not of the source): "/tmp/tolvar-cc.Ab12Cd/M.s:12: Warning" becomes
// "m.mod: Warning".
std::string Renamed(std::string_view line) {
  std::string inside = folder + "/", out;
  std::size_t i = 0, j;
  while (!folder.empty() && (j = line.find(inside, i)) != std::string_view::npos) {
    out.append(line.substr(i, j - i)).append(sourceName);
    std::size_t k = j + inside.size();
    while (k < line.size() && line[k] != ':' && line[k] != ' ' && line[k] != '\t' && line[k] != '\'' &&
           line[k] != '"' && line[k] != ')' && line[k] != '\n')
      ++k;
    if (k + 1 < line.size() && line[k] == ':' && line[k + 1] >= '0' && line[k + 1] <= '9') {
      ++k;
      while (k < line.size() && line[k] >= '0' && line[k] <= '9') ++k;
    }
    i = k;
  }
  return out.append(line.substr(i));
}

// Ends every process left of the program just waited for: as the run's
// subreaper it inherits what that program left running (an assembler whose
// driver died by a signal), which must not outlive the run.
void EndOrphans() {
  std::string list = "/proc/self/task/" + std::to_string(getpid()) + "/children";
  for (int round = 0; round < 64; ++round) {
    int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    if (fd >= 0) {
      char chunk[512];
      ssize_t n;
      while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<std::size_t>(n));
      close(fd);
    }
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
      std::size_t j = text.find(' ', i);
      if (j == std::string::npos) j = text.size();
      pid_t child = static_cast<pid_t>(std::atol(text.substr(i, j - i).c_str()));
      if (child > 0 && kill(child, SIGKILL) == 0) any = true;
      i = j + 1;
    }
    int ws;
    if (!any) {
      while (waitpid(-1, &ws, WNOHANG) > 0) {
      }
      return;
    }
    while (waitpid(-1, &ws, 0) > 0) {
    }
  }
}

// Runs argv without a shell and waits for it; a caught signal is handed on to
// it (a second one kills it), and it is waited for before the run ends. A
// tool gets the private folder as TMPDIR, and what it writes to standard
// error is passed on line by line with names in the private folder replaced
// (Renamed). The program keeps the signals that the run was started to
// ignore ignored, and gets the others with their default action.
// status := its exit status (128 + the signal that ended it). FALSE when it
// could not be started (errno in error; status -1 when -v could not show it).
[[nodiscard]] bool Spawn(const std::vector<std::string>& args, bool verbose, bool tool, int& status, int& error) {
  if (verbose) {
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    line += '\n';
    // A command that cannot be shown is not run: -v promises to show it.
    if (std::fputs(line.c_str(), stderr) < 0 || std::fflush(stderr) != 0) {
      error = errno != 0 ? errno : EIO;
      status = -1;
      return false;
    }
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The signals are held from here: one that comes before the program
  // starts is handed on as soon as it runs.
  sigset_t before, open;
  sigprocmask(SIG_BLOCK, &waitSet, &before);
  open = before;
  for (int sig : Ending) sigdelset(&open, sig);
  sigdelset(&open, SIGCHLD);
  int pipeEnds[2] = {-1, -1};
  if (tool && pipe2(pipeEnds, O_CLOEXEC) != 0) pipeEnds[0] = pipeEnds[1] = -1;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  for (int sig : Ending)
    if (!sigismember(&ignoredAtStart, sig)) sigaddset(&def, sig);
  if (!sigismember(&ignoredAtStart, SIGPIPE)) sigaddset(&def, SIGPIPE);  // the file library ignores it
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &startMask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipeEnds[1] >= 0) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t pid = -1;
  error = caught != 0 ? EINTR
                      : posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), tool ? toolEnv.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (error != 0) {
    if (pipeEnds[0] >= 0) close(pipeEnds[0]);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    StopOnSignal();
    return false;
  }
  int ws = 0, forwarded = 0, in = pipeEnds[0];
  bool ended = false;
  std::string pending;
  std::vector<char> chunk(std::size_t{1} << 12);
  auto pass = [&](bool all) {
    std::size_t at;
    while ((at = pending.find('\n')) != std::string::npos || (all && !pending.empty())) {
      std::size_t n = at == std::string::npos ? pending.size() : at + 1;
      std::fputs(Renamed(std::string_view(pending).substr(0, n)).c_str(), stderr);
      pending.erase(0, n);
    }
  };
  for (;;) {
    if (caught != 0 && forwarded < times && !ended) {
      kill(pid, forwarded == 0 ? caught : SIGKILL);
      forwarded = times;
    }
    if (!ended) {
      pid_t r = waitpid(pid, &ws, WNOHANG);
      if (r == pid || (r < 0 && errno != EINTR)) {
        ended = true;
        if (r < 0) ws = 1 << 8;  // lost: a failure
        EndOrphans();
      }
    }
    if (ended && in < 0) break;
    pollfd p{in, POLLIN, 0};
    int ready = ppoll(in >= 0 ? &p : nullptr, in >= 0 ? 1 : 0, nullptr, &open);
    if (ready > 0 && in >= 0) {
      ssize_t n = read(in, chunk.data(), chunk.size());
      if (n > 0) {
        pending.append(chunk.data(), static_cast<std::size_t>(n));
        pass(false);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        pass(true);
        close(in);
        in = -1;
      }
    }
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? 128 + WTERMSIG(ws) : 1;
  return true;
}

// The status for a program that could not be started with error, its
// reason said on standard error. what names it, hint follows "not found".
int NotStarted(const std::string& name, std::string_view what, std::string_view hint, int error) {
  std::string it = std::string(what) + " '" + name + "'";
  switch (error) {
    case ENOENT:
      // A file that is there but names a missing interpreter or loader.
      if (name.find('/') != std::string::npos && access(name.c_str(), F_OK) == 0) {
        Error(it + " cannot be run: its interpreter or loader is missing");
        return ToolNotRunnable;
      }
      [[fallthrough]];
    case ENOTDIR: case ELOOP: case ENAMETOOLONG:
      Error(it + " not found" + std::string(hint) + ": " + std::strerror(error));
      return ToolNotFound;
    case EACCES: case EPERM: case ENOEXEC: case EISDIR: case ETXTBSY: case ELIBBAD:
      break;
    default:
      Error(it + " could not be started: " + std::strerror(error));
      return 1;
  }
  Error(it + " cannot be run: " + std::strerror(error));
  return ToolNotRunnable;
}

// Runs a tool of the build; its own messages reach standard error as it
// writes them. The status of the run when it failed, else 0.
int Tool(const std::vector<std::string>& args, std::string_view what, std::string_view var, bool verbose) {
  int status = 0, error = 0;
  if (!Spawn(args, verbose, true, status, error)) {
    if (status < 0) return 1;  // -v could not show it
    if (var == "QBE")
      return NotStarted(args[0], what, " ($QBE, or qbe on PATH; build and install QBE release 1.2 as the README's "
                        "section \"Getting QBE\" says)", error);
    return NotStarted(args[0], what, " ($" + std::string(var) + ", or cc on PATH)", error);
  }
  StopOnSignal();
  if (status != 0) {
    Error(std::string(what) + " '" + args[0] + "' failed with exit status " + std::to_string(status));
    return 1;
  }
  return 0;
}

// ---- names ------------------------------------------------------------------

// The file library holds names shorter than FileIO::NameSize; the system takes
// paths up to PATH_MAX. A longer name is reached from its folder: work is
// called with name itself where it is short, else with its file part while
// the current folder is name's folder (every other name in use is absolute
// or already opened). FALSE, the reason said, when the folder cannot be
// entered or left again.
template <class Work>
[[nodiscard]] bool InFolderOf(const std::string& name, Work work) {
  std::size_t slash = name.rfind('/');
  if (name.size() < FileIO::NameSize || slash == std::string::npos) {
    work(name);
    return true;
  }
  std::string dir = name.substr(0, slash + 1), part = name.substr(slash + 1);
  if (part.empty()) part = "./";  // a folder: refused as the short name is
  int here = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(dir.c_str()) != 0) {
    int e = errno;
    if (here >= 0) close(here);
    FileIO::ReportFailure(name, e);
    return false;
  }
  work(part);
  bool back = fchdir(here) == 0;
  int e = errno;
  close(here);
  if (!back) FileIO::ReportFailure(".", e);
  return back;
}

// Whether name leads to the loaded source.
bool IsSource(const std::string& name) {
  bool same = false;
  return InFolderOf(name, [&](const std::string& n) { same = FileIO::SameFile(Scanner::src, n); }) && same;
}

// ---- outputs ------------------------------------------------------------------

// Copies the file at from to name as a replacement (a new file renamed over
// name, never through a link, never over the source), or into the device,
// FIFO or socket that name leads to. executable: the new file gets the
// execute permissions its read permissions and the umask allow. name is
// short (see InFolderOf).
[[nodiscard]] bool CopyHere(const std::string& from, const std::string& name, bool executable) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    FileIO::ReportFailure(from, errno);
    return false;
  }
  unsigned before = FileIO::Failures();
  FileIO::File f;
  FileIO::OpenReplacement(f, name);
  if (!FileIO::Okay || f == nullptr) {
    close(in);
    int e = errno != 0 ? errno : EINVAL;
    FileIO::ReportFailure(name, e);
    return false;
  }
  // On the heap: tolvar-cc runs under a small limit on its stack.
  std::vector<char> buf(std::size_t{1} << 16);
  for (;;) {
    ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // a copy cut short is no copy
      int e = errno;
      close(in);
      FileIO::Discard(f);
      FileIO::ReportFailure(from, e);
      return false;
    }
    if (n == 0) break;
    StopOnSignal();  // the replacement dropped: the old file stays
    FileIO::WriteBlock(f, std::span<const char>(buf.data(), static_cast<std::size_t>(n)));
  }
  close(in);
  if (executable) FileIO::MakeExecutable(f);
  FileIO::Close(f);
  return FileIO::Failures() == before;
}

[[nodiscard]] bool CopyOut(const std::string& from, const std::string& name, bool executable) {
  bool copied = false;
  return InFolderOf(name, [&](const std::string& n) { copied = CopyHere(from, n, executable); }) && copied;
}

// The module's IL in the private folder: the one .ssa file there; empty when none.
std::string IlModule() {
  std::string found;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n.size() > 4 && n.front() != '.' && n.ends_with(".ssa")) found = n.substr(0, n.size() - 4);
    }
    closedir(d);
  }
  return found;
}

// ---- the command line ------------------------------------------------------------

constexpr std::int32_t MaxCount = 1000000000;

// After --help or --version: -1 when standard output took the text, else the
// reason said and 1.
int Written() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return -1;
  Error(std::string("standard output: ") + std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

// n := the decimal number text, when it is one from 0 to MaxCount.
[[nodiscard]] bool Count(std::string_view text, std::int32_t& n) {
  if (text.empty() || text.size() > 10) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > MaxCount) return false;
  n = static_cast<std::int32_t>(v);
  return true;
}

// 0 when the options are read; else the status to end with (-1: 0 after --help or --version).
int ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (!o.source.empty() && o.run) {
      o.runArgs.emplace_back(a);
    } else if (a == "--help") {
      std::fputs(Usage, stdout);
      return Written();
    } else if (a == "--version") {
      std::printf("tolvar-cc (tolvar kit) %s\n", KIT_VERSION);
      return Written();
    } else if (a == "-o") {
      if (i + 1 >= argc) {
        Error("missing file name after '-o'");
        return 1;
      }
      o.out = argv[++i];
    } else if (a.starts_with("-o") && a.size() > 2) {
      o.out = a.substr(2);
    } else if (a == "-S") {
      if (o.stop != Stop::Syntax) o.stop = Stop::Il;
    } else if (a == "-fsyntax-only") {
      o.stop = Stop::Syntax;
    } else if (a == "--run") {
      o.run = true;
    } else if (a == "-v") {
      o.verbose = true;
    } else if (a == "--listing") {
      o.listing = true;
    } else if (a.starts_with("-fmax-errors=")) {
      if (!Count(a.substr(13), o.maxErrors)) {
        Error("'" + std::string(a) + "': N must be a whole number from 0 to " + std::to_string(MaxCount));
        return 1;
      }
    } else if (a.size() > 1 && a.front() == '-') {
      Error("unknown option '" + std::string(a) + "'");
      return 1;
    } else if (o.source.empty()) {
      o.source = a;
    } else {
      Error("more than one source: '" + o.source + "' and '" + std::string(a) + "'");
      return 1;
    }
  }
  if (o.source.empty()) {
    Error("no source file");
    return 1;
  }
  if (o.run && (o.stop != Stop::Program || !o.out.empty())) {
    Error("--run builds and runs a program: it takes neither -o, -S nor -fsyntax-only");
    return 1;
  }
  return 0;
}

// ---- the compilation ---------------------------------------------------------------

void ParseWork(void* source) {
  Parser::SourceText noText;  // the program needs no text of the module
  Check(noText, *static_cast<const std::string*>(source));
}

// Loads the source and parses it with the IL written into the private folder.
// 0, or the status to end with.
int Compile(const Options& o) {
  const std::string& source = o.source;
  // The system's reason for a source that cannot be opened, as the C
  // compilers report it.
  int probe = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  StopOnSignal();  // a FIFO waits for its writer until a signal comes
  if (probe < 0) {
    Error(source + ": " + std::strerror(errno));
    return 1;
  }
  close(probe);
  int error = 0;
  Driver::Loaded loaded = Driver::Loaded::NotOpened;
  if (!InFolderOf(source, [&](const std::string& n) { loaded = Driver::LoadSource(n, error); })) return 1;
  StopOnSignal();
  switch (loaded) {
    case Driver::Loaded::Yes: break;
    case Driver::Loaded::NotOpened: Error(source + ": cannot be opened"); return 1;
    case Driver::Loaded::NotRead: Error(source + ": " + std::strerror(error)); return 1;
    case Driver::Loaded::TooLarge:
      Error(source + ": source file too large (over " + std::to_string(Scanner::MaxSource) + " bytes)");
      return 1;
  }
  Qbe::SetFolder(folder);
  try {
    Driver::OnParseStack(ParseWork, const_cast<std::string*>(&source));
  } catch (const StackGuard::Exhausted& e) {
    FileIO::DiscardAll();
    FileIO::ErrorLine(source + ":" + std::to_string(e.line), std::string("error: ") + e.what());
    return 1;
  }
  StopOnSignal();
  if (o.listing) {
    // The extension is that of the file part, which is never longer than
    // the buffer.
    std::size_t slash = source.rfind('/') + 1;
    std::string part = source.substr(slash);
    char listName[256];
    Driver::ChangeExtension(part.c_str(), static_cast<int>(part.size()), ".LST", listName);
    std::string list = source.substr(0, slash) + std::string(listName, strnlen(listName, sizeof listName));
    if (list == source || IsSource(list)) {
      FileIO::ReportFailure(list, "not written: it is the source file");
    } else {
      (void)InFolderOf(list, [&](const std::string& n) {
        FileIO::OpenReplacement(Errors::lst, n);
        if (FileIO::Okay && Errors::lst != nullptr) {
          Errors::PrintListing();
          FileIO::Close(Errors::lst);
        } else {
          FileIO::ReportFailure(list, "the listing file cannot be made");
        }
      });
    }
  }
  if (Errors::Count() > 0) {
    ReportErrors(source, o.maxErrors);
    return 1;
  }
  ReportWarnings(source);
  return FileIO::Failures() > 0 ? 1 : 0;
}

// The whole run once the private folder exists.
int Build(const Options& o) {
  if (int s = Compile(o); s != 0 || o.stop == Stop::Syntax) return s;
  std::string module = IlModule();
  if (module.empty()) {
    Error(o.source + ": no IL was written");
    return 1;
  }
  std::string il = folder + "/" + module + ".ssa";
  std::string out = !o.out.empty() ? o.out : o.stop == Stop::Il ? module + ".ssa" : "a.out";
  // An output never replaces the source: refused before any tool runs.
  if (!o.run && (out == o.source || IsSource(out))) {
    FileIO::ReportFailure(out, "not written: it is the source file");
    return 1;
  }
  if (o.stop == Stop::Il) return CopyOut(il, out, false) ? 0 : 1;
  std::string assembly = folder + "/" + module + ".s";
  std::vector<std::string> qbe = Command("QBE", "qbe");
  qbe.insert(qbe.end(), {"-o", assembly, il});
  if (int s = Tool(qbe, "QBE", "QBE", o.verbose); s != 0) return s;
  std::string program = folder + "/" + module;
  std::vector<std::string> cc = Command("CC", "cc");
  cc.insert(cc.end(), {"-o", program, assembly});
  if (int s = Tool(cc, "the C compiler", "CC", o.verbose); s != 0) return s;
  if (!o.run) return CopyOut(program, out, true) ? 0 : 1;
  std::vector<std::string> args{program};
  args.insert(args.end(), o.runArgs.begin(), o.runArgs.end());
  int status = 0, error = 0;
  if (!Spawn(args, o.verbose, false, status, error)) return status < 0 ? 1 : NotStarted(program, "the program", "", error);
  StopOnSignal();
  return status;
}

}  // namespace

int Main(int argc, char** argv) {
  int status = 1;
  try {
    Options o;
    if (int s = ReadOptions(argc, argv, o); s != 0) return s < 0 ? 0 : s;
    CatchSignals();
    // What a tool leaves running when it ends becomes tolvar-cc's own, so
    // that it can be ended (EndOrphans).
    (void)prctl(PR_SET_CHILD_SUBREAPER, 1);
    FileIO::SetArgs(argc, argv);
    const Driver::Program tolvar{true, Qbe::Init, Qbe::Parse};
    Driver::InitModules(tolvar);
    InstallHandlers();
    sourceName = o.source;
    if (!MakeFolder()) return 1;
    MakeToolEnv();
    status = Build(o);
  } catch (const std::bad_alloc&) {
    FileIO::ErrorLine(Me, "run-time error: out of memory");
    status = 1;
  } catch (const std::exception& e) {
    FileIO::ErrorLine(Me, std::string("run-time error: ") + e.what());
    status = 1;
  }
  FileIO::DiscardAll();
  RemoveFolder();
  StopOnSignal();
  std::fflush(stdout);
  return status;
}

}  // namespace Cc

int main(int argc, char** argv) { return Cc::Main(argc, argv); }
