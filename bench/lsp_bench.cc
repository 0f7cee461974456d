// The language server's latency per request and its memory across edits, on
// one module (make bench gives it a generated one of 100 KiB):
//
//   lsp_bench MODULE [EDITS]
//
// The server runs in this process and is handed each message's body as the
// protocol loop hands it; a request's time includes reading its JSON,
// checking or answering, and framing every answer and notification. Each kind
// of request is timed ROUNDS times and reported by its median and maximum.
// Then EDITS changes of the whole text (10,000 unless given), each checked
// and published, with the resident size after the first thousand and after
// the last.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/lsp.h"

namespace {

constexpr int Rounds = 50;
const std::string Uri = "file:///bench/Bench.mod";

long RssKib() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// One message through the server, its answers framed; the time in ms.
double Send(Lsp::Server& server, const Lsp::Json& message, std::size_t& bytes) {
  std::string body = message.dump();
  std::vector<Lsp::Json> out;
  auto t0 = std::chrono::steady_clock::now();
  server.Handle(body, out);
  for (const Lsp::Json& a : out) bytes += Lsp::Frame(a).size();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

Lsp::Json Request(int id, const char* method, Lsp::Json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

Lsp::Json Change(const std::string& text, int version) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didChange"},
          {"params", {{"textDocument", {{"uri", Uri}, {"version", version}}}, {"contentChanges", {{{"text", text}}}}}}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: lsp_bench MODULE [EDITS]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (text.empty()) {
    std::fprintf(stderr, "lsp_bench: %s: no module\n", argv[1]);
    return 1;
  }
  int edits = argc > 2 ? std::atoi(argv[2]) : 10000;

  Lsp::Server server;
  std::size_t bytes = 0;
  int id = 0;
  Send(server, Request(++id, "initialize", {{"capabilities", Lsp::Json::object()}}), bytes);
  double open = Send(server, {{"jsonrpc", "2.0"}, {"method", "textDocument/didOpen"},
                              {"params", {{"textDocument", {{"uri", Uri}, {"languageId", "modula2"}, {"version", 1},
                                                            {"text", text}}}}}}, bytes);
  // A name near the end of the module: the last assignment's target.
  std::size_t p = text.rfind(":=");
  while (p > 0 && text[p - 1] == ' ') --p;
  while (p > 0 && std::isalnum(static_cast<unsigned char>(text[p - 1]))) --p;
  Lsp::Lines lines(text);
  Lsp::Position at = lines.At(static_cast<std::int32_t>(p));
  Lsp::Json where = {{"textDocument", {{"uri", Uri}}}, {"position", {{"line", at.line}, {"character", at.character}}}};

  std::printf("tolvar-lsp on a module of %zu bytes, %d lines (median and maximum of %d requests each):\n",
              text.size(), lines.At(static_cast<std::int32_t>(text.size())).line + 1, Rounds);
  std::printf("  %-28s %8.2f ms\n", "didOpen (check + publish)", open);
  struct Kind {
    const char* name;
    Lsp::Json message;
  };
  std::string edited = text;
  std::vector<Kind> kinds = {
      {"didChange (check + publish)", Lsp::Json()},
      {"hover", Request(0, "textDocument/hover", where)},
      {"definition", Request(0, "textDocument/definition", where)},
      {"documentSymbol", Request(0, "textDocument/documentSymbol", {{"textDocument", {{"uri", Uri}}}})},
      {"completion", Request(0, "textDocument/completion", where)},
  };
  int version = 1;
  for (Kind& k : kinds) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
      Lsp::Json m = k.message;
      if (m.is_null()) {
        m = Change(i % 2 ? text : text + " ", ++version);
      } else {
        m["id"] = ++id;
      }
      times.push_back(Send(server, m, bytes));
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-28s %8.2f ms  max %8.2f ms\n", k.name, times[times.size() / 2], times.back());
  }

  // Memory across edits: the text changed and changed back, each checked.
  long before = RssKib(), atThousand = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < edits; ++i) {
    Send(server, Change(i % 2 ? text : text + "(* edit *)", ++version), bytes);
    if (i == 999) atThousand = RssKib();
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  long after = RssKib();
  std::printf("  %d edits in %.1f s: resident %ld KiB before, %ld KiB after 1,000, %ld KiB after %d\n", edits, secs,
              before, atThousand, after, edits);
  return 0;
}
