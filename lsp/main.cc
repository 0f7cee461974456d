// tolvar-lsp: the language server on standard input and output.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fileio/fileio.h"
#include "lsp/lsp.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--version") {
      std::printf("tolvar-lsp (tolvar kit) %s\n", KIT_VERSION);
      return 0;
    }
    if (a == "--help") {
      std::fputs("usage: tolvar-lsp [--stdio]\n"
                 "\n"
                 "The tolvar kit's language server: the Language Server Protocol on\n"
                 "standard input and output. Editors start it; see tolvar-lsp(1).\n"
                 "\n"
                 "  --stdio     standard input and output, the only channel\n"
                 "  --help      this text\n"
                 "  --version   the version\n",
                 stdout);
      return 0;
    }
    if (a != "--stdio") {
      std::fprintf(stderr, "tolvar-lsp: error: unknown option '%s'\n", argv[i]);
      return 2;
    }
  }
  // The modules' start-up; a client that goes away ends the writes, not the
  // process by a signal.
  FileIO::Init();
  std::signal(SIGPIPE, SIG_IGN);
  return Lsp::Serve(STDIN_FILENO, STDOUT_FILENO);
}
