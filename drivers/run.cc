#include "drivers/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "fileio/fileio.h"
#include "frontend/errors.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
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
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ASAN 1
#endif
#endif
#ifdef KIT_ASAN
constexpr std::size_t BytesPerLevel = 8192;  // redzones around every local
#else
constexpr std::size_t BytesPerLevel = 2048;
#endif

std::size_t ParseStack(std::int32_t sourceLen) {
  return BytesPerLevel * (static_cast<std::size_t>(sourceLen) + 1024);
}

void* ParseThread(void* parse) {
  reinterpret_cast<void (*)()>(parse)();
  return nullptr;
}

void ParseOnLargeStack(void (*parse)()) {
  pthread_attr_t attr;
  pthread_t thread;
  bool started = pthread_attr_init(&attr) == 0 && pthread_attr_setstacksize(&attr, ParseStack(Scanner::InputLen())) == 0 &&
                 pthread_create(&thread, &attr, ParseThread, reinterpret_cast<void*>(parse)) == 0;
  pthread_attr_destroy(&attr);
  if (started)
    pthread_join(thread, nullptr);
  else
    parse();  // no thread to be had: parse on the program's own stack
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
  if (!Scanner::Load()) {
    Say(Messages::TooLarge, true);
    FileIO::QuitExecution();
  }
  char listName[NameSize];
  ChangeExtension(sourceName, NameSize, ".LST", listName);
  std::string_view list = View(listName, NameSize);
  // The listing must never truncate the source: neither a listing name cut back
  // to the source's own name nor a name that leads to the source file.
  bool isSource = list == source || FileIO::SameFile(Scanner::src, list);
  if (!isSource) FileIO::Open(Errors::lst, list, true);
  if (isSource || !FileIO::Okay) {
    Say(Messages::NoListing, true);
    Errors::lst = FileIO::StdOut;
  }
  Say(Messages::Parsing, true);
  SymTab::Init();
  ParseOnLargeStack(p.parse);
  SymTab::PrintTable();
  Errors::PrintListing();
  if (Errors::lst != FileIO::StdOut) FileIO::Close(Errors::lst);
  Say(Errors::Count() == 0 ? Messages::Correct : Messages::Incorrect, false);
  return 0;
}

int Main(const Program& p, int argc, char** argv) {
  try {
    FileIO::SetArgs(argc, argv);
    InitModules(p);
    char sourceName[NameSize];
    FileIO::NextParameter(sourceName);
    return Compile(p, sourceName, NameSize);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "run-time error: %s\n", e.what());
  } catch (...) {
    std::fputs("run-time error: unexpected exception\n", stderr);
  }
  return 1;
}

}  // namespace Driver
