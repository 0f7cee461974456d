// The run shared by both compiler drivers (Tolvar and Brenic): the modules'
// start-up in import order, then the command line, the source and listing
// files, the parse with the program's back end between a fresh symbol table
// and its dump, the listing and the verdict.
#pragma once

#include <string_view>

namespace Driver {

/// The messages that a run prints on standard output.
namespace Messages {
inline constexpr std::string_view NoInput = "No input file specified";
inline constexpr std::string_view NoSource = "Could not open input file";
inline constexpr std::string_view Unreadable = "Could not read input file";
inline constexpr std::string_view TooLarge = "Source file too large";
inline constexpr std::string_view NoListing = "Could not open listing file";
inline constexpr std::string_view Parsing = "Parsing";
inline constexpr std::string_view Correct = "Parsed correctly";
inline constexpr std::string_view Incorrect = "Incorrect source";
inline constexpr std::string_view all[] = {NoInput, NoSource, Unreadable, TooLarge, NoListing, Parsing, Correct, Incorrect};
}  // namespace Messages

/// What distinguishes the two compilers.
struct Program {
  bool withQbe;        ///< the message table knows the scalar-subset error
  void (*initBack)();  ///< the back end's start-up
  void (*parse)();     ///< the program's parser entry
};

/// What came of loading a source.
enum class Loaded { Yes, NotOpened, NotRead, TooLarge };
/// Opens the source and loads it into the scanner; once loaded, no output
/// replaces it (FileIO::Protect). error: the errno of a read that failed.
Loaded LoadSource(std::string_view source, int& error);
/// Every module's start-up, each after the modules it imports.
void InitModules(const Program& p);
/// One compilation of the named source, as the program runs it after its
/// start-up. Returns the exit status, or halts on a missing argument or source.
int Compile(const Program& p, const char* sourceName, int nameLen);
/// Runs work(arg) on a stack of its own, sized for the nesting that the loaded
/// source can hold (at most StackGuard::MaxDepth levels), and returns when it
/// returns; what it throws (StackGuard::Exhausted for a nesting too deep,
/// std::bad_alloc, also when that stack cannot be had) is thrown again here.
void OnParseStack(void (*work)(void*), void* arg);
/// The program entry: start-up, then the compilation of the first argument.
int Main(const Program& p, int argc, char** argv);

/// newName := oldName with its last extension replaced by ext; newName holds
/// 256 characters, NUL-terminated only when shorter.
void ChangeExtension(const char* oldName, int oldLen, const char* ext, char (&newName)[256]);

}  // namespace Driver
