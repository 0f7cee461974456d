#include "frontend/errors.h"

#include <vector>

#include "fileio/fileio.h"
#include "frontend/scanner.h"

namespace ListHandler {

namespace {

struct ErrRec {
  std::int32_t nr, line, col;
};

// The records live until the end of the run; their number is bounded only by the source.
std::vector<ErrRec> errs;
std::int32_t Extra = 1;
bool knows230 = false;

// One listed line: its first position and its length in the source.
struct Line {
  std::int32_t start = 0, len = 0;
};

const char* const tokenMsg[] = {
    "EOF expected", "ident expected", "integer expected", "real expected", "string expected",
    "'MODULE' expected", "';' expected", "'.' expected", "'FROM' expected", "'IMPORT' expected",
    "',' expected", "'BEGIN' expected", "'END' expected", "'CONST' expected", "'TYPE' expected",
    "'VAR' expected", "'=' expected", "':' expected", "'[' expected", "'..' expected",
    "']' expected", "'(' expected", "')' expected", "'ARRAY' expected", "'OF' expected",
    "'RECORD' expected", "'SET' expected", "'POINTER' expected", "'TO' expected", "'EXIT' expected",
    "':=' expected", "'IF' expected", "'THEN' expected", "'ELSIF' expected", "'ELSE' expected",
    "'CASE' expected", "'|' expected", "'WHILE' expected", "'DO' expected", "'REPEAT' expected",
    "'UNTIL' expected", "'LOOP' expected", "'FOR' expected", "'BY' expected", "'WITH' expected",
    "'^' expected", "'#' expected", "'<>' expected", "'<' expected", "'<=' expected",
    "'>' expected", "'>=' expected", "'IN' expected", "'+' expected", "'-' expected",
    "'OR' expected", "'*' expected", "'/' expected", "'DIV' expected", "'MOD' expected",
    "'AND' expected", "'&' expected", "'NOT' expected", "'~' expected", "'{' expected",
    "'}' expected", "not expected"};

const char* Message(std::int32_t nr) {
  if (nr >= 0 && nr <= 66) return tokenMsg[nr];
  switch (nr) {
    case 67: return "invalid MulOp";
    case 68: return "invalid Fact";
    case 69: return "invalid AddOp";
    case 70: return "invalid Rel";
    case 71: return "invalid SimpleType";
    case 72: return "invalid Type";
    case 73: return "invalid Declaration";
    case 74: return "invalid Import";
    case 200: return "duplicate identifier";
    case 201: return "undeclared identifier";
    case 202: return "module name mismatch";
    case 210: return "incompatible assignment";
    case 211: return "arithmetic operand must be numeric";
    case 212: return "boolean operand required";
    case 213: return "incompatible comparison";
    case 214: return "BOOLEAN condition required";
    case 215: return "not a RECORD type";
    case 216: return "unknown field";
    case 217: return "not an ARRAY type";
    case 218: return "array index must be integer";
    case 219: return "not a POINTER type";
    case 220: return "FOR needs integer variable and bounds";
    case 221: return "not a type name";
    case 222: return "set operand mismatch";
    case 223: return "cyclical type definition";
    case 224: return "ordinal type required";
    case 230: return knows230 ? "qbe backend: construct not supported in scalar subset" : nullptr;
    default: return nullptr;
  }
}

// Reads the line at pos; a CR, LF or NUL ends it and is consumed. eof: nothing
// was taken and the end of the source was met.
void GetLine(std::int32_t& pos, Line& text, bool& eof) {
  std::string_view rest = Scanner::Slice(pos, Scanner::InputLen());
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != '\r' && rest[n] != '\n' && rest[n] != '\0' && rest[n] != 26) ++n;
  char c = n < rest.size() ? Scanner::CharAt(pos + static_cast<std::int32_t>(n)) : '\0';
  text.start = pos;
  text.len = static_cast<std::int32_t>(n);
  pos += text.len + 1;
  eof = text.len == 0 && c == '\0';
  if (c == '\r' && Scanner::CharAt(pos) == '\n') {
    ++pos;
    Extra = 0;
  }
}

// A marker's padding ends at this column. On longer lines the caret of a later
// error stands here: without the cap, one long line with an error every two
// tokens would list some 68 GB of blanks from a 512 KiB source.
constexpr std::int32_t MaxMarkerPad = 1024;

// The marker: tabs of the listed line are copied so that the caret lines up.
void Pointer(const Line& text, std::int32_t col) {
  FileIO::File f = Scanner::lst;
  FileIO::WriteString(f, "*****  ");
  std::int32_t pad = Extra + col - 2;
  if (pad > MaxMarkerPad) pad = MaxMarkerPad;
  for (std::int32_t i = 0; i < pad; ++i) {
    bool tab = i < text.len && Scanner::CharAt(text.start + i) == '\t';
    FileIO::Write(f, tab ? '\t' : ' ');
  }
  FileIO::WriteString(f, "^ ");
}

void PrintErr(const Line& text, std::int32_t nr, std::int32_t col) {
  FileIO::File f = Scanner::lst;
  Pointer(text, col);
  if (const char* m = Message(nr)) {
    FileIO::WriteString(f, m);
  } else {
    FileIO::WriteString(f, "Error: ");
    FileIO::WriteInt(f, nr, 0);
  }
  FileIO::WriteLn(f);
}

}  // namespace

void Init(bool withQbe) {
  errs.clear();
  Extra = 1;
  knows230 = withQbe;
}

void StoreError(std::int32_t nr, std::int32_t line, std::int32_t col, std::int32_t) {
  errs.push_back({nr, line, col});
  ++Scanner::errors;
}

void PrintListing() {
  FileIO::File f = Scanner::lst;
  FileIO::WriteString(f, "Listing:");
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
  std::int32_t pos = 0;
  std::size_t cur = 0;
  Line text;
  bool eof = false;
  GetLine(pos, text, eof);
  std::int32_t lnr = 1;
  std::int32_t count = 0;
  while (!eof) {
    FileIO::WriteInt(f, lnr, 5);
    FileIO::WriteString(f, "  ");
    FileIO::WriteString(f, Scanner::Slice(text.start, text.len));
    FileIO::WriteLn(f);
    while (cur < errs.size() && errs[cur].line == lnr) {
      PrintErr(text, errs[cur].nr, errs[cur].col);
      ++count;
      ++cur;
    }
    GetLine(pos, text, eof);
    ++lnr;
  }
  if (cur < errs.size()) {
    FileIO::WriteInt(f, lnr, 5);
    FileIO::WriteLn(f);
    text = Line{};
    for (; cur < errs.size(); ++cur) {
      PrintErr(text, errs[cur].nr, errs[cur].col);
      ++count;
    }
  }
  FileIO::WriteLn(f);
  FileIO::WriteInt(f, count, 5);
  FileIO::WriteString(f, " error");
  if (count != 1) FileIO::WriteString(f, "s");
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
}

}  // namespace ListHandler
