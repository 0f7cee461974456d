// The server's methods: the life cycle, the open documents kept in memory
// and checked on every change, and the questions answered from their index.
#include <exception>
#include <string>

#include "lsp/lsp.h"

namespace Lsp {

namespace {

// The protocol's error codes.
enum : int {
  // These numbers go out in the "code" member of a Fault. The first five are fixed by JSON-RPC,
  // the last by the Language Server Protocol, so they cannot be renumbered.
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
};

// The result member is written even when it is null, as for shutdown.
Json Answer(const Json& id, Json result) { return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}; }
Json Fault(const Json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}
Json Note(std::string_view method, Json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

// Members read without exceptions: nullptr or FALSE for a missing member or
// one of another type.
const Json* Member(const Json& o, const char* key) {
  if (!o.is_object()) return nullptr;
  // The returned pointer leads into o and lives only as long as o does. Handle keeps the parsed
  // message until the method has returned.
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}
bool String(const Json& o, const char* key, std::string& s) {
  const Json* m = Member(o, key);
  if (m == nullptr || !m->is_string()) return false;
  s = m->get_ref<const std::string&>();
  return true;
}
bool Int(const Json& o, const char* key, std::int32_t& n) {
  const Json* m = Member(o, key);
  if (m == nullptr || !m->is_number_integer()) return false;
  auto v = m->get<long long>();
  // Zero to 2147483647 passes. -1 or 2147483648 returns FALSE and leaves n as it was, so the cast
  // below cannot change the value.
  if (v < 0 || v > INT32_MAX) return false;
  n = static_cast<std::int32_t>(v);
  return true;
}
// params.textDocument.uri
bool Uri(const Json& params, std::string& uri) {
  const Json* doc = Member(params, "textDocument");
  return doc != nullptr && String(*doc, "uri", uri);
}
// params.position
bool Where(const Json& params, Position& p) {
  const Json* at = Member(params, "position");
  // On FALSE, p may be half filled (the line read, the character not), so the caller must drop it.
  return at != nullptr && Int(*at, "line", p.line) && Int(*at, "character", p.character);
}

Json Capabilities() {
  // Change 1 asks for the whole text on each change, though Notice takes ranges too. The providers
  // named here must match the methods Request accepts.
  return {{"capabilities",
           {{"textDocumentSync", {{"openClose", true}, {"change", 1}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"documentSymbolProvider", true},
            {"completionProvider", {{"resolveProvider", false}}}}},
          {"serverInfo", {{"name", "tolvar-lsp"}, {"version", KIT_VERSION}}}};
}

}  // namespace

Json Server::BadFrame() {
  // The id is null because the body was never parsed.
  return Fault(nullptr, ParseError, "a message without a valid Content-Length header, or over " +
                                        std::to_string(MaxBody) + " bytes");
}

// Uris are compared byte for byte, so two spellings of one file are two documents. The pointer
// leads into the vector docs_ and must not be kept across an emplace_back or erase.
Server::Document* Server::Find(std::string_view uri) {
  for (auto& [u, d] : docs_)
    if (u == uri) return &d;
  return nullptr;
}

void Server::Check(const std::string& uri, Document& d, std::vector<Json>& out) {
  // Positions are turned into bytes of d.text and looked up in d.index, so every change of the
  // text must be followed by this call.
  Analyse(d.text, d.index);
  out.push_back(Note("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Diagnostics(d.index)}}));
}

void Server::Handle(std::string_view body, std::vector<Json>& out) {
  // With FALSE as the last argument, bad JSON gives a discarded value instead of an exception.
  Json msg = Json::parse(body, nullptr, false);
  if (msg.is_discarded()) {
    out.push_back(Fault(nullptr, ParseError, "the message is not JSON"));
    return;
  }
  const Json* id = Member(msg, "id");
  // An id of another type is dropped here, but the message still counts as a request below: {"id":
  // null, "method": "x"} gets InvalidRequest instead of passing as a notification.
  if (id != nullptr && !id->is_number_integer() && !id->is_string()) id = nullptr;
  const Json* method = Member(msg, "method");
  if (method == nullptr && id != nullptr && (Member(msg, "result") || Member(msg, "error"))) return;  // an answer to us
  if (method == nullptr || !method->is_string()) {
    // A JSON array ends here too, with a null id, since Member finds nothing in it.
    out.push_back(Fault(id != nullptr ? *id : Json(nullptr), InvalidRequest, "a request needs a method"));
    return;
  }
  static const Json none = Json::object();
  const Json* params = Member(msg, "params");
  const Json& p = params != nullptr ? *params : none;
  std::string name = method->get<std::string>();
  try {
    if (Member(msg, "id") != nullptr)
      Request(id != nullptr ? *id : Json(nullptr), name, p, out);
    else
      Notice(name, p, out);
  } catch (const std::exception& e) {
    // A request still gets an answer when its method throws; a notification has no id to answer,
    // so its failure stays silent.
    if (Member(msg, "id") != nullptr) out.push_back(Fault(id != nullptr ? *id : Json(nullptr), InternalError, e.what()));
  }
}

void Server::Request(const Json& id, std::string_view method, const Json& params, std::vector<Json>& out) {
  if (id.is_null()) {
    out.push_back(Fault(nullptr, InvalidRequest, "a request's id is a number or a string"));
    return;
  }
  // Tested before initialize, so a server that was shut down cannot be started again.
  if (shutdown_) {
    out.push_back(Fault(id, InvalidRequest, "the server is shut down"));
    return;
  }
  if (method == "initialize") {
    initialized_ = true;
    out.push_back(Answer(id, Capabilities()));
    return;
  }
  if (!initialized_) {
    out.push_back(Fault(id, ServerNotInitialized, "initialize first"));
    return;
  }
  if (method == "shutdown") {
    shutdown_ = true;
    out.push_back(Answer(id, nullptr));
    return;
  }
  bool positioned = method == "textDocument/hover" || method == "textDocument/definition" ||
                    method == "textDocument/completion";
  // Only four methods get past this test, which lets the last else below stand for documentSymbol.
  // A new method has to be added here as well as in the chain.
  if (!positioned && method != "textDocument/documentSymbol") {
    out.push_back(Fault(id, MethodNotFound, "unknown method " + std::string(method)));
    return;
  }
  std::string uri;
  Position at;
  if (!Uri(params, uri) || (positioned && !Where(params, at))) {
    out.push_back(Fault(id, InvalidParams, "params need textDocument.uri" + std::string(positioned ? " and position" : "")));
    return;
  }
  Document* d = Find(uri);
  if (d == nullptr) {
    out.push_back(Fault(id, InvalidParams, "document not open: " + uri));
    return;
  }
  Lines lines(d->text);
  Json result;
  if (method == "textDocument/hover")
    result = Hover(d->index, lines, at);
  else if (method == "textDocument/definition")
    result = Definition(d->index, lines, uri, at);
  else if (method == "textDocument/completion")
    result = Completion(d->index, lines, d->text, at);
  else
    result = Symbols(d->index, lines);
  // A null result, such as a hover over no name, is a normal answer and not an error.
  out.push_back(Answer(id, std::move(result)));
}

void Server::Notice(std::string_view method, const Json& params, std::vector<Json>& out) {
  // Taken before the state test below, so exit also ends a server that was never initialized, then
  // with status 1.
  if (method == "exit") {
    done_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  std::string uri;
  if (method == "textDocument/didOpen") {
    const Json* doc = Member(params, "textDocument");
    std::string text;
    if (doc == nullptr || !String(*doc, "uri", uri) || !String(*doc, "text", text)) return;
    Document* d = Find(uri);
    if (d == nullptr) {
      // Opening a uri that is already open skips this and replaces the text of its entry.
      docs_.emplace_back(uri, Document{});
      d = &docs_.back().second;
    }
    d->text = std::move(text);
    Check(uri, *d, out);
  } else if (method == "textDocument/didChange") {
    const Json* changes = Member(params, "contentChanges");
    Document* d = Uri(params, uri) ? Find(uri) : nullptr;
    if (d == nullptr || changes == nullptr || !changes->is_array()) return;
    // Changes apply in order, each range counting in the text the previous one left; the line
    // table is therefore built anew for each.
    for (const Json& c : *changes) {
      std::string text;
      if (!String(c, "text", text)) continue;
      const Json* range = Member(c, "range");
      const Json* from = range != nullptr ? Member(*range, "start") : nullptr;
      const Json* to = range != nullptr ? Member(*range, "end") : nullptr;
      Position a, b;
      if (from != nullptr && to != nullptr && Int(*from, "line", a.line) && Int(*from, "character", a.character) &&
          Int(*to, "line", b.line) && Int(*to, "character", b.character)) {
        // A client that sends a part: the part replaces its range.
        Lines lines(d->text);
        // Both bytes are taken before the text changes, as lines only views it. In "ab\ncd" the
        // range 0:1 to 1:1 gives 1 and 4, and the text "X" makes "aXd".
        std::int32_t p = lines.ByteOf(a), q = lines.ByteOf(b);
        if (q < p) std::swap(p, q);
        d->text.replace(static_cast<std::size_t>(p), static_cast<std::size_t>(q - p), text);
      } else {
        d->text = std::move(text);
      }
    }
    // One check after the last change, so states in between are never reported.
    Check(uri, *d, out);
  } else if (method == "textDocument/didClose") {
    if (!Uri(params, uri)) return;
    for (auto it = docs_.begin(); it != docs_.end(); ++it) {
      if (it->first != uri) continue;
      docs_.erase(it);
      // The empty list makes the client remove the messages it still shows for the closed
      // document.
      out.push_back(Note("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", Json::array()}}));
      break;
    }
  }
}

}  // namespace Lsp
