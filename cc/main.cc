// tolvar-cc: the command line, the compilation into a private temporary
// folder, the tools started on its IL and the outputs copied into place.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Standard error is written with fputs of one string: printf on an
// unbuffered stream takes a buffer on the stack, which tolvar-cc keeps small.
void Say(const std::string& text) { std::fputs((text + "\n").c_str(), stderr); }
void Error(const std::string& text) { Say(std::string(Me) + ": error: " + text); }

// ---- the private folder and signals ----------------------------------------

std::string folder;  // the private temporary folder, empty when there is none
volatile sig_atomic_t caught = 0;
constexpr int Caught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnSignal(int sig) { caught = sig; }

// A signal is noted, not acted on: the run removes its folder at the next
// step and then ends by the same signal. No SA_RESTART, so that a wait for a
// tool returns to hand the signal on.
void CatchSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int s : Caught) sigaction(s, &sa, nullptr);
}

// Removes the private folder and everything in it (it holds no folders).
void RemoveFolder() {
  if (folder.empty()) return;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
  }
  rmdir(folder.c_str());
  folder.clear();
}

// After a caught signal: the folder removed, the process ends by it.
void StopOnSignal() {
  if (caught == 0) return;
  FileIO::DiscardAll();
  RemoveFolder();
  signal(caught, SIG_DFL);
  raise(caught);
  _exit(128 + caught);
}

[[nodiscard]] bool MakeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp == '/' ? tmp : "/tmp";
  std::string name = base + "/tolvar-cc.XXXXXX";
  if (name.size() > MaxFolder) name = "/tmp/tolvar-cc.XXXXXX";
  std::vector<char> t(name.begin(), name.end());
  t.push_back('\0');
  if (mkdtemp(t.data()) == nullptr) {
    Error("cannot make a temporary folder in " + base + ": " + std::strerror(errno));
    return false;
  }
  folder = t.data();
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

// Runs argv without a shell and waits for it; a caught signal is handed on to
// it. status := its exit status (128 + the signal that ended it). FALSE when
// it could not be started (errno in error).
[[nodiscard]] bool Spawn(const std::vector<std::string>& args, bool verbose, int& status, int& error) {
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
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def, none;
  sigemptyset(&def);
  for (int s : Caught) sigaddset(&def, s);
  sigaddset(&def, SIGXFSZ);  // the file library ignores it; a tool gets it back
  sigaddset(&def, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid;
  error = posix_spawnp(&pid, argv[0], nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return false;
  int ws = 0;
  int forwarded = 0;
  while (waitpid(pid, &ws, 0) < 0) {
    if (errno != EINTR) {
      ws = 0;
      break;
    }
    if (caught != 0 && caught != forwarded) {
      forwarded = caught;
      kill(pid, caught);
    }
  }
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
  if (!Spawn(args, verbose, status, error)) {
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
  int probe = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) {
    Error(source + ": " + std::strerror(errno));
    return 1;
  }
  close(probe);
  int error = 0;
  Driver::Loaded loaded = Driver::Loaded::NotOpened;
  if (!InFolderOf(source, [&](const std::string& n) { loaded = Driver::LoadSource(n, error); })) return 1;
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
    Say(source + ":" + std::to_string(e.line) + ": error: " + e.what());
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
  if (!Spawn(args, o.verbose, status, error)) return status < 0 ? 1 : NotStarted(program, "the program", "", error);
  StopOnSignal();
  return status;
}

}  // namespace

int Main(int argc, char** argv) {
  int status = 1;
  try {
    Options o;
    if (int s = ReadOptions(argc, argv, o); s != 0) return s < 0 ? 0 : s;
    FileIO::SetArgs(argc, argv);
    const Driver::Program tolvar{true, Qbe::Init, Qbe::Parse};
    Driver::InitModules(tolvar);
    CatchSignals();
    if (!MakeFolder()) return 1;
    status = Build(o);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("tolvar-cc: run-time error: out of memory\n", stderr);
    status = 1;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    Say(std::string(Me) + ": run-time error: " + e.what());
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
