// Fuzz target of the language server. An input that starts with a
// Content-Length header is raw traffic: it is read through the server's
// framing and handed to a server that has been initialized, every answer
// framed. Any other input is a module: it is checked and indexed, and every
// name of the index is asked for its hover and definition, with the
// document's symbols and completion at each line's start.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/lsp.h"

namespace {

constexpr std::string_view Header = "Content-Length";
constexpr std::int32_t MaxLinesAsked = 64;

void Traffic(const std::uint8_t* data, std::size_t size) {
  int fd = memfd_create("lsp-fuzz", MFD_CLOEXEC);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  Lsp::Server server;
  std::vector<Lsp::Json> out;
  server.Handle(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})", out);
  Lsp::Reader reader(fd);
  std::string body;
  for (;;) {
    Lsp::Reader::Got got = reader.Next(body);
    if (got == Lsp::Reader::Got::End) break;
    out.clear();
    if (got == Lsp::Reader::Got::Bad)
      out.push_back(Lsp::Server::BadFrame());
    else
      server.Handle(body, out);
    for (const Lsp::Json& a : out) (void)Lsp::Frame(a);
    if (server.Done()) break;
  }
  close(fd);
}

void Module(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Lsp::Index ix;
  Lsp::Analyse(text, ix);
  Lsp::Lines lines(text);
  (void)Lsp::Frame(Lsp::Diagnostics(ix));
  (void)Lsp::Frame(Lsp::Symbols(ix, lines));
  for (const Lsp::Use& u : ix.uses) {
    Lsp::Position p = lines.At(u.pos);
    (void)Lsp::Frame(Lsp::Hover(ix, lines, p));
    (void)Lsp::Frame(Lsp::Definition(ix, lines, "file:///f.mod", p));
  }
  std::int32_t last = lines.At(static_cast<std::int32_t>(size)).line;
  for (std::int32_t l = 0; l <= last && l < MaxLinesAsked; ++l) (void)Lsp::Frame(Lsp::Completion(ix, lines, text, {l, 0}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.substr(0, Header.size()) == Header)
    Traffic(data, size);
  else
    Module(data, size);
  return 0;
}
