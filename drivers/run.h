// The run shared by both compiler drivers (Tolvar and Brenic): the modules'
// start-up in import order, then the command line, the source and listing
// files, the parse with the program's back end, the listing and the verdict.
#pragma once

namespace Driver {

/// What distinguishes the two compilers.
struct Program {
  bool withQbe;        ///< the message table knows the scalar-subset error
  void (*initBack)();  ///< the back end's start-up
  void (*parse)();     ///< the program's parser entry
};

/// Every module's start-up, each after the modules it imports.
void InitModules(const Program& p);
/// One compilation of the named source, as the program runs it after its
/// start-up. Returns the exit status, or halts on a missing argument or source.
int Compile(const Program& p, const char* sourceName, int nameLen);
/// The program entry: start-up, then the compilation of the first argument.
int Main(const Program& p, int argc, char** argv);

/// newName := oldName with its last extension replaced by ext; newName holds
/// 256 characters, NUL-terminated only when shorter.
void ChangeExtension(const char* oldName, int oldLen, const char* ext, char (&newName)[256]);

}  // namespace Driver
