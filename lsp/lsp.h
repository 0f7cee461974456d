// Lsp: tolvar-lsp, the kit's language server. It speaks the Language Server
// Protocol over two descriptors (standard input and output): JSON-RPC
// messages framed by a Content-Length header. Each open document is checked
// from memory on every change exactly as tolvar-cc checks a source (the same
// parse, the same messages) and indexed through the grammar's hooks: where
// each name is declared and used, the text of each declaration and the WITH
// scopes. Hover, go to definition, the document's symbols and completion
// answer from that index. Nothing here writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Lsp {

using Json = nlohmann::json;

/// A message body is refused beyond this many bytes (it is read and dropped).
constexpr std::size_t MaxBody = std::size_t{64} << 20;
/// A header block is refused beyond this many bytes.
constexpr std::size_t MaxHeader = 8192;
/// A declaration's text in a hover or a symbol's detail is cut to this many characters.
constexpr std::size_t MaxDeclText = 400;

// ---- positions -------------------------------------------------------------

/// A place in a document as the protocol counts it: zero-based line and
/// UTF-16 code units into the line.
struct Position {
  std::int32_t line = 0, character = 0;
};

/// The line table of a text: lines end at CR, LF or CR LF, as the scanner counts them.
class Lines {
 public:
  explicit Lines(std::string_view text);
  /// The protocol position of byte p (cut to the text).
  Position At(std::int32_t p) const;
  /// The byte of a protocol position (cut to its line and to the text).
  std::int32_t ByteOf(Position at) const;
  /// The first byte of zero-based line l (cut to the lines there are).
  std::int32_t Start(std::int32_t l) const;

 private:
  std::string_view text_;
  std::vector<std::int32_t> starts_;
};

// ---- the index of one document ---------------------------------------------

/// A declared name: its kind (SymTab's kinds), the place of its name, the
/// text of its type or value, the declaration it belongs to (the record of a
/// field, the type or variable of an enumeration constant; -1 for none), and
/// for the predefined names no place (pos -1).
struct Decl {
  std::string name;
  std::int32_t kind = 0;
  bool enumConst = false;
  std::int32_t pos = -1, len = 0;
  std::int32_t end = -1;  ///< the end of the whole declaration
  std::string text;       ///< the type or value as written, blanks squeezed
  std::int32_t parent = -1;
};

/// An identifier of the source and the declaration it names (-1: none known).
struct Use {
  std::int32_t pos, len, decl;
};

/// The fields of a record visible in a WITH body, between two bytes.
struct WithScope {
  std::int32_t from, to;
  std::vector<std::int32_t> fields;  ///< declarations
};

/// One message of the check, as tolvar-cc gives it, with its range and the
/// protocol's severity (1 error, 2 warning, 3 a note).
struct Message {
  Position from, to;
  int severity;
  std::string text;
};

/// What one check of a document's text tells.
struct Index {
  std::vector<Decl> decls;
  std::vector<Use> uses;  ///< in the order of the source
  std::vector<WithScope> withs;
  std::vector<Message> messages;
};

/// Checks text as tolvar-cc checks a source and indexes it; from memory, no
/// file is read or written. A text over the scanner's capacity gets one message.
void Analyse(std::string_view text, Index& ix);

// ---- answers from an index ---------------------------------------------------

/// The diagnostics of the index, as publishDiagnostics carries them.
Json Diagnostics(const Index& ix);
/// The hover at p: the kind and declaration of the name there; null for none.
Json Hover(const Index& ix, const Lines& lines, Position p);
/// The declaration of the name at p as a Location of uri; null for none.
Json Definition(const Index& ix, const Lines& lines, std::string_view uri, Position p);
/// The module's constants, types, variables and enumeration constants (fields
/// and enumeration constants as children of their declaration).
Json Symbols(const Index& ix, const Lines& lines);
/// The names in scope at p and the keywords, as completion items; behind
/// "name." the fields of name's record instead.
Json Completion(const Index& ix, const Lines& lines, std::string_view text, Position p);

// ---- the protocol ------------------------------------------------------------

/// Reads framed messages from a descriptor.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd) {}
  enum class Got { Message, Bad, End };
  /// The next message's body; Bad for a header without a usable
  /// Content-Length or a body over MaxBody (the server answers with an error
  /// and reads on); End when the input has ended.
  Got Next(std::string& body);

 private:
  bool Fill();  // reads more input; FALSE at its end
  int fd_;
  std::string buf_;
  std::size_t at_ = 0;  // the first byte of buf_ not yet taken
  bool ended_ = false;
};

/// The server's state across messages: the open documents and the life cycle.
class Server {
 public:
  /// Handles one message body; the answers and notifications go to out.
  void Handle(std::string_view body, std::vector<Json>& out);
  /// The framing refused a message: its error answer.
  static Json BadFrame();
  /// exit has been received.
  bool Done() const { return done_; }
  /// The status to end with: 0 after shutdown, else 1.
  int Status() const { return shutdown_ ? 0 : 1; }

 private:
  struct Document {
    std::string text;
    Index index;
  };
  void Request(const Json& id, std::string_view method, const Json& params, std::vector<Json>& out);
  void Notice(std::string_view method, const Json& params, std::vector<Json>& out);
  void Check(const std::string& uri, Document& d, std::vector<Json>& out);
  std::vector<std::pair<std::string, Document>> docs_;
  Document* Find(std::string_view uri);
  bool initialized_ = false, shutdown_ = false, done_ = false;
};

/// The frame of one message: its header and body.
std::string Frame(const Json& message);
/// Serves on in and out until exit or the end of the input; the exit status.
int Serve(int in, int out);

}  // namespace Lsp
