#include "drivers/run.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "frontend/errors.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
#include "frontend/stack_guard.h"
#include "symtab/symtab.h"

namespace Driver {

namespace {

constexpr int NameSize = 256;

std::string_view View(const char* s, int cap) { return {s, strnlen(s, static_cast<std::size_t>(cap))}; }

// The grammar nests as deep as the source does: a source of MaxSource bytes of
// "{" (a set literal in a set literal) recurses through six productions per
// byte, the deepest nesting per byte there is; it takes about 0.9 KiB of stack
// per byte in an optimised build and 4.4 KiB under AddressSanitizer without
// optimisation. The parse therefore runs on a thread whose stack is sized from
// the loaded source's length with room to spare (address space only; pages are
// touched as used). A small source gets a small stack, which the sanitizer
// clears far faster on the thread's exit. (Whole-program optimisation would
// inline the back end's actions into the recursive productions and more than
// triple their frames; the build does not use it.)
//
// Under a limit on the address space that stack may not be had: the size is
// then cut by a quarter until a thread starts (down to MinStack; below that
// the parse runs on the program's own stack, at most MinStack / 2 of it). Whatever stack the parse got, the stack
// guard bounds it to that stack less Margin, so that a nesting too deep for it
// ends the run with a message instead of a signal.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ASAN 1
#endif
#endif
#ifdef KIT_ASAN
constexpr std::size_t BytesPerLevel = 8192;  // redzones around every local
constexpr std::size_t Margin = 1u << 20;
#else
constexpr std::size_t BytesPerLevel = 2048;
constexpr std::size_t Margin = 128u << 10;
#endif
constexpr std::size_t MinStack = 4 * Margin;

std::size_t ParseStack(std::int32_t sourceLen) {
  return BytesPerLevel * (static_cast<std::size_t>(sourceLen) + 1024);
}

struct ParseJob {
  void (*parse)();
  bool onOwnStack;           // no thread could be started
  std::exception_ptr error;  // what the parse threw, for the main thread
};

void* ParseThread(void* job) {
  auto* j = static_cast<ParseJob*>(job);
  try {
    StackGuard::SetForThisThread(Margin);
    // The program's own stack grows on demand, which may fail under the same
    // limit that refused a thread of MinStack: the parse takes no more of it.
    if (j->onOwnStack) StackGuard::Cap(MinStack / 2);
    j->parse();
  } catch (...) {
    j->error = std::current_exception();
  }
  StackGuard::low = 0;
  return nullptr;
}

// A new thread tends to start on the processor of the thread that created it
// and to wait there, or make its creator wait, until the scheduler moves one
// of the two, which can take milliseconds. A parse with work beside it is
// therefore started on the other processors the process may use. False when
// there is no other one.
bool AwayFromThisProcessor(pthread_attr_t& attr) {
  cpu_set_t set;
  int here = sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || sched_getaffinity(0, sizeof set, &set) != 0 || CPU_COUNT(&set) < 2)
    return false;
  CPU_CLR(here, &set);
  return pthread_attr_setaffinity_np(&attr, sizeof set, &set) == 0;
}

// Runs the parse on a thread of a large stack; what it throws is thrown again
// here. While the parse runs, this thread runs beside (when given) and then
// waits. Returns whether beside ran: it does not when no thread could be had.
bool ParseOnLargeStack(void (*parse)(), void (*beside)()) {
  ParseJob job{parse, false, nullptr};
  std::size_t size = ParseStack(Scanner::InputLen());
  pthread_t thread;
  auto start = [&](bool away) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool ok = pthread_attr_setstacksize(&attr, size) == 0 && (!away || AwayFromThisProcessor(attr)) &&
              pthread_create(&thread, &attr, ParseThread, &job) == 0;
    pthread_attr_destroy(&attr);
    return ok;
  };
  bool started = false;
  for (;;) {
    started = (beside != nullptr && start(true)) || start(false);
    if (started || size <= MinStack) break;
    size = size / 4 * 3 > MinStack ? size / 4 * 3 : MinStack;  // a quarter less each time
  }
  if (started) {
    if (beside != nullptr) beside();
    pthread_join(thread, nullptr);
  } else {
    job.onOwnStack = true;  // no thread to be had: parse on the program's own stack
    ParseThread(&job);
  }
  if (job.error) std::rethrow_exception(job.error);
  return started && beside != nullptr;
}

void Say(std::string_view text, bool lineEnd) {
  FileIO::WriteString(FileIO::StdOut, text);
  if (lineEnd) FileIO::WriteLn(FileIO::StdOut);
}

}  // namespace

void ChangeExtension(const char* oldName, int oldLen, const char* ext, char (&newName)[256]) {
  std::string_view old = View(oldName, oldLen);
  std::memset(newName, 0, sizeof newName);
  std::size_t n = old.size() < sizeof newName ? old.size() : sizeof newName;
  std::memcpy(newName, old.data(), n);
  for (std::size_t i = old.size(); i-- > 0;) {
    char c = old[i];
    if (c == '.') {
      if (i < sizeof newName) std::memset(newName + i, 0, sizeof newName - i);
      break;
    }
    if (c == '/' || c == '\\') break;
  }
  std::string_view e = ext;
  if (!e.empty() && e[0] == '.') e.remove_prefix(1);
  std::size_t len = strnlen(newName, sizeof newName);
  auto append = [&](std::string_view s) {
    for (char c : s) {
      if (len >= sizeof newName) return;
      newName[len++] = c;
    }
  };
  append(".");
  append(e);
}

namespace {
void (*stackWork)(void*);
void* stackArg;
void StackWork() { stackWork(stackArg); }
}  // namespace

void OnParseStack(void (*work)(void*), void* arg) {
  stackWork = work;
  stackArg = arg;
  ParseOnLargeStack(StackWork, nullptr);
}

void InitModules(const Program& p) {
  FileIO::Init();
  Scanner::Init();
  SymTab::Init();
  p.initBack();
  Parser::Init();
}

int Compile(const Program& p, const char* name, int nameLen) {
  Errors::Init(p.withQbe);
  char sourceName[NameSize] = {};
  std::memcpy(sourceName, name, static_cast<std::size_t>(nameLen < NameSize ? nameLen : NameSize));
  std::string_view source = View(sourceName, NameSize);
  if (source.empty()) {
    Say(Messages::NoInput, false);
    FileIO::QuitExecution();
  }
  FileIO::Open(Scanner::src, source, false);
  if (!FileIO::Okay) {
    Say(Messages::NoSource, true);
    FileIO::QuitExecution();
  }
  bool fits = Scanner::Load();
  // A source that cannot be read to its end halts like one that cannot be opened.
  if (int e = FileIO::Failure(Scanner::src); e != 0) {
    Say(Messages::Unreadable, true);
    FileIO::ReportFailure(source, e);
    FileIO::QuitExecution();
  }
  if (!fits) {
    Say(Messages::TooLarge, true);
    FileIO::QuitExecution();
  }
  // No output replaces the source, through any name or link.
  FileIO::Protect(Scanner::src);
  char listName[NameSize];
  ChangeExtension(sourceName, NameSize, ".LST", listName);
  std::string_view list = View(listName, NameSize);
  // The listing must never truncate the source: neither a listing name cut back
  // to the source's own name nor a name that leads to the source file.
  bool isSource = list == source || FileIO::SameFile(Scanner::src, list);
  if (!isSource) FileIO::OpenReplacement(Errors::lst, list);
  if (isSource || !FileIO::Okay) {
    Say(Messages::NoListing, true);
    Errors::lst = FileIO::StdOut;
  }
  Say(Messages::Parsing, true);
  SymTab::Init();
  // The listing of a module without errors is its numbered lines and a count
  // of none: a listing file is written so while the parse runs, by this
  // thread, which would otherwise only wait. It is kept when the parse stored
  // no error, and emptied and written again with the errors when it did.
  bool listed = false;
  try {
    listed = ParseOnLargeStack(p.parse, Errors::lst != FileIO::StdOut ? Errors::PrintCleanLines : nullptr);
  } catch (const StackGuard::Exhausted& e) {
    // The outputs begun are dropped: every previous output stays as it was.
    FileIO::DiscardAll();
    std::fflush(stdout);
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(source.size()), source.data(), e.what());
    return 1;
  }
  SymTab::PrintTable();
  if (listed && Errors::Count() == 0) {
    Errors::PrintCleanEnd();
  } else {
    if (listed) FileIO::Rewrite(Errors::lst);
    Errors::PrintListing();
  }
  if (Errors::lst != FileIO::StdOut) FileIO::Close(Errors::lst);
  Say(Errors::Count() == 0 ? Messages::Correct : Messages::Incorrect, false);
  // Standard output that could not be written fails the run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int e = FileIO::Failure(FileIO::StdOut);
    FileIO::ReportFailure("standard output", e != 0 ? e : errno != 0 ? errno : EIO);
  }
  return FileIO::Failures() > 0 ? 1 : 0;
}

int Main(const Program& p, int argc, char** argv) {
  try {
    FileIO::SetArgs(argc, argv);
    InitModules(p);
    char sourceName[NameSize];
    FileIO::NextParameter(sourceName);
    return Compile(p, sourceName, NameSize);
  } catch (const std::exception& e) {
    FileIO::DiscardAll();
    std::fflush(stdout);
    std::fprintf(stderr, "run-time error: %s\n", e.what());
  } catch (...) {
    FileIO::DiscardAll();
    std::fflush(stdout);
    std::fputs("run-time error: unexpected exception\n", stderr);
  }
  return 1;
}

}  // namespace Driver
