#include "drivers/run.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <system_error>

#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "fileio/text.h"
#include "frontend/errors.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
#include "frontend/stack_guard.h"
#include "symtab/symtab.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <dlfcn.h>
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#endif

namespace Driver {

namespace {

std::string_view View(const char* s, std::size_t cap) { return {s, strnlen(s, cap)}; }

// The grammar nests as deep as the source does, up to StackGuard::MaxDepth
// levels, and each level of nesting takes at least one token, so at least one
// byte of the source. The deepest cycle per level of the grammar takes less
// than 0.6 KiB of stack in an optimised build (a FOR in a FOR). The parse
// therefore runs on a stack of its own, mapped for it and sized for the levels
// its source can hold, at most MaxDepth, at BytesPerLevel each, several times
// what a level takes, plus Margin for the deepest calls between two levels;
// at most about 20 MiB. It is switched to without a thread: the same source
// gives the same result under every limit on the stack, the address space or
// the processes that leaves room for that stack, and no second thread ever
// runs. A page without access below the stack turns an overflow that the
// bound did not foresee into a fault at once instead of a write into other
// memory.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ASAN 1
#endif
#endif
#ifdef KIT_ASAN
constexpr std::size_t BytesPerLevel = 16u << 10;  // redzones around every local
constexpr std::size_t Margin = 1u << 20;
#elif defined(__OPTIMIZE__)
constexpr std::size_t BytesPerLevel = 2u << 10;
constexpr std::size_t Margin = 256u << 10;
#else
constexpr std::size_t BytesPerLevel = 6u << 10;
constexpr std::size_t Margin = 512u << 10;
#endif

std::size_t ParseStack(std::int32_t sourceLen) {
  std::size_t levels = static_cast<std::size_t>(sourceLen) + 64;
  if (levels > StackGuard::MaxDepth) levels = StackGuard::MaxDepth;
  return Margin + BytesPerLevel * levels;
}

// The run's stack and the two contexts it is switched between.
struct OwnStack {
  char* base = nullptr;  // the lowest byte of the mapping, its page without access
  std::size_t page = 0;
  std::size_t size = 0;  // the stack above that page
  ucontext_t caller, own;
  void (*work)(void*) = nullptr;
  void* arg = nullptr;
  std::exception_ptr error;     // what work threw, for the caller
  const void* callerBottom = nullptr;  // the caller's stack, for the sanitizer
  std::size_t callerSize = 0;
} stack;

// Switches from one context to the other. AddressSanitizer's own swapcontext
// warns on every run that it does not fully support the switch; the fiber
// calls around each switch tell it all it needs, so the C library's is called.
int Switch(ucontext_t* from, ucontext_t* to) {
#ifdef KIT_ASAN
  using Swap = int (*)(ucontext_t*, const ucontext_t*);
  static Swap libc = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "swapcontext"));
  if (libc != nullptr) return libc(from, to);
#endif
  return swapcontext(from, to);
}

void EnterOwn() {
#ifdef KIT_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &stack.callerBottom, &stack.callerSize);
#endif
  try {
    stack.work(stack.arg);
  } catch (...) {
    stack.error = std::current_exception();
  }
#ifdef KIT_ASAN
  // The own stack's work is over: the sanitizer forgets its frames.
  __sanitizer_start_switch_fiber(nullptr, stack.callerBottom, stack.callerSize);
#endif
  // Returning resumes the caller through uc_link.
}

// "name:line", the place of a message.
Text<FileIO::NameSize + 16> At(std::string_view name, std::int32_t line) {
  Text<FileIO::NameSize + 16> at;
  Append(at, name);
  char digits[16] = {':'};
  Append(at, std::string_view(digits, std::to_chars(digits + 1, digits + sizeof digits, line).ptr));
  return at;
}

void Print(std::string_view text, bool lineEnd) {
  FileIO::WriteString(FileIO::StdOut, text);
  if (lineEnd) FileIO::WriteLn(FileIO::StdOut);
}

}  // namespace

void ChangeExtension(const char* oldName, int oldLen, const char* ext, char (&newName)[256]) {
  std::string_view old = View(oldName, oldLen);
  // The last extension: from the last dot after the last slash or backslash.
  std::size_t sep = old.find_last_of("/\\"), dot = old.rfind('.');
  if (dot != std::string_view::npos && (sep == std::string_view::npos || dot > sep)) old = old.substr(0, dot);
  std::string_view e = ext;
  if (!e.empty() && e[0] == '.') e.remove_prefix(1);
  FileIO::Concat(old, ".", newName);
  FileIO::Concat(TextView(newName), e, newName);
}

void OnParseStack(void (*work)(void*), void* arg) {
  long page = sysconf(_SC_PAGESIZE);
  stack.page = page > 0 ? static_cast<std::size_t>(page) : 4096;
  stack.size = (ParseStack(Scanner::InputLen()) + stack.page - 1) / stack.page * stack.page;
  void* m = mmap(nullptr, stack.size + stack.page, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  stack.base = static_cast<char*>(m);
  struct Unmap {
    ~Unmap() {
      munmap(stack.base, stack.size + stack.page);
      stack.base = nullptr;
    }
  } unmap;
  // Without its page of no access the stack would have no net below it: the
  // run ends as when the mapping is refused. getcontext fails only where the
  // system cannot save a context at all, which no run can get past.
  if (mprotect(stack.base, stack.page, PROT_NONE) != 0) throw std::bad_alloc();
  if (getcontext(&stack.own) != 0) throw std::system_error(errno, std::generic_category(), "getcontext");
  stack.own.uc_stack.ss_sp = stack.base + stack.page;
  stack.own.uc_stack.ss_size = stack.size;
  stack.own.uc_link = &stack.caller;
  makecontext(&stack.own, EnterOwn, 0);
  stack.work = work;
  stack.arg = arg;
  stack.error = nullptr;
#ifdef KIT_ASAN
  // A mapping may reuse the addresses of an earlier one, whose frames' marks
  // the sanitizer still keeps.
  __asan_unpoison_memory_region(stack.base + stack.page, stack.size);
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, stack.base + stack.page, stack.size);
#endif
  Switch(&stack.caller, &stack.own);
#ifdef KIT_ASAN
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  std::exception_ptr e = stack.error;
  stack.error = nullptr;
  if (e) std::rethrow_exception(e);
}

Loaded LoadSource(std::string_view source, int& error) {
  error = 0;
  FileIO::Open(Scanner::src, source, false);
  if (!FileIO::Okay) return Loaded::NotOpened;
  bool fits = Scanner::Load();
  if ((error = FileIO::Failure(Scanner::src)) != 0) return Loaded::NotRead;
  if (!fits) return Loaded::TooLarge;
  // No output replaces the source, through any name or link.
  FileIO::Protect(Scanner::src);
  return Loaded::Yes;
}

void InitModules(const Program& p) {
  FileIO::Init();
  Scanner::Init();
  SymTab::Init();
  p.initBack();
  Parser::Init();
}

namespace {

// The run once the source is loaded: the listing, the parse, the listing
// printed and the verdict. It runs on the parse's own stack as a whole,
// whose margin holds the listing's line buffers too, so that the program's
// own stack need hold only the start of the run.
struct Compilation {
  const Program* p;
  std::string_view source;
  int status;
};

void RunCompilation(void* run);

}  // namespace

int Compile(const Program& p, const char* name, int nameLen) {
  Errors::Init(p.withQbe);
  // A name the buffer does not hold whole stays too long to open: cut, it
  // would name another file.
  char sourceName[FileIO::NameSize];
  FileIO::Assign(View(name, nameLen > 0 ? static_cast<std::size_t>(nameLen) : 0), sourceName);
  std::string_view source = View(sourceName, sizeof sourceName);
  if (source.empty()) {
    Print(Messages::NoInput, false);
    FileIO::QuitExecution();
  }
  int error = 0;
  switch (LoadSource(source, error)) {
    case Loaded::Yes: break;
    case Loaded::NotOpened:
      Print(Messages::NoSource, true);
      FileIO::QuitExecution();
    case Loaded::NotRead:  // halts like a source that cannot be opened
      Print(Messages::Unreadable, true);
      FileIO::ReportFailure(source, error);
      FileIO::QuitExecution();
    case Loaded::TooLarge:
      Print(Messages::TooLarge, true);
      FileIO::QuitExecution();
  }
  Compilation run{&p, source, 1};
  OnParseStack(RunCompilation, &run);
  return run.status;
}

namespace {

void RunCompilation(void* run) {
  Compilation& r = *static_cast<Compilation*>(run);
  const Program& p = *r.p;
  std::string_view source = r.source;
  char listName[256];  // as ChangeExtension fills it
  ChangeExtension(source.data(), static_cast<int>(source.size()), ".LST", listName);
  std::string_view list = View(listName, sizeof listName);
  // The listing must never truncate the source: neither a listing name cut back
  // to the source's own name nor a name that leads to the source file.
  bool isSource = list == source || FileIO::SameFile(Scanner::src, list);
  if (!isSource) FileIO::OpenReplacement(Errors::lst, list);
  if (isSource || !FileIO::Okay) {
    Print(Messages::NoListing, true);
    Errors::lst = FileIO::StdOut;
  }
  Print(Messages::Parsing, true);
  SymTab::Init();
  try {
    p.parse();
  } catch (const StackGuard::Exhausted& e) {
    // The outputs begun are dropped: every previous output stays as it was.
    FileIO::DiscardAll();
    FileIO::ErrorLine(At(source, e.line).View(), e.what());
    r.status = 1;
    return;
  }
  SymTab::PrintTable();
  Errors::PrintListing();
  if (Errors::lst != FileIO::StdOut) FileIO::Close(Errors::lst);
  Print(Errors::Count() == 0 ? Messages::Correct : Messages::Incorrect, false);
  // Standard output that could not be written fails the run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int e = FileIO::Failure(FileIO::StdOut);
    FileIO::ReportFailure("standard output", e != 0 ? e : errno != 0 ? errno : EIO);
  }
  r.status = FileIO::Failures() > 0 ? 1 : 0;
}

}  // namespace

int Main(const Program& p, int argc, char** argv) {
  try {
    FileIO::SetArgs(argc, argv);
    InitModules(p);
    char sourceName[FileIO::NameSize];
    FileIO::NextParameter(sourceName);
    return Compile(p, sourceName, sizeof sourceName);
  } catch (const std::bad_alloc&) {
    FileIO::DiscardAll();
    FileIO::ErrorLine("run-time error", "out of memory");
  } catch (const std::exception& e) {
    FileIO::DiscardAll();
    FileIO::ErrorLine("run-time error", e.what());
  } catch (...) {
    FileIO::DiscardAll();
    FileIO::ErrorLine("run-time error", "unexpected exception");
  }
  return 1;
}

}  // namespace Driver
