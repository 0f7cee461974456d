// The errors of a parse as a C compiler prints them. The store keeps an
// error's number, line and column; the source is scanned once more to find
// the token each error stands at, and from that token, its neighbours and the
// symbol table the message is made to name its culprit: the name at a name
// error, the construct of a scalar-subset error (once per designator, where
// the store has one per selector), the missing ";" before an "END" or
// "UNTIL" that starts a line. The listing's texts are not touched.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cc/cc.h"
#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/scanner.h"
#include "frontend/tokens.h"
#include "qbe/qbe.h"
#include "symtab/symtab.h"

namespace Cc {

namespace {

constexpr std::int32_t ScalarSubset = 230;
// The errors that stand at a name and are about it.
constexpr std::int32_t NameErrors[] = {200, 201, 202, 216, 221};
// A designator's text in a message is cut to this many characters.
constexpr std::size_t MaxDesignator = 40;

struct Tk {
  int code;
  Scanner::Token at;
};

std::vector<Tk> toks;

// The tokens of the loaded source, the end included, as the scanner gives them.
void ScanAll() {
  toks.clear();
  Scanner::Reset();
  for (std::int32_t n = 0; n <= Scanner::InputLen() + 1; ++n) {
    int code = Scanner::Get();
    toks.push_back({code, Scanner::ahead});
    if (code == Tok::eof) break;
  }
}

// The token at line and column; -1 for none. The tokens are in the order
// of their lines and columns.
long TokenAt(std::int32_t line, std::int32_t col) {
  auto before = [](const Tk& t, std::pair<std::int32_t, std::int32_t> lc) {
    return t.at.line < lc.first || (t.at.line == lc.first && t.at.col < lc.second);
  };
  auto it = std::lower_bound(toks.begin(), toks.end(), std::pair{line, col}, before);
  if (it == toks.end() || it->at.line != line || it->at.col != col) return -1;
  return static_cast<long>(it - toks.begin());
}

int Code(long i) { return i >= 0 && static_cast<std::size_t>(i) < toks.size() ? toks[i].code : Tok::eof; }
std::string_view Spelling(long i) {
  if (i < 0 || static_cast<std::size_t>(i) >= toks.size()) return {};
  return Scanner::Slice(toks[i].at.pos, toks[i].at.len);
}
std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The first byte of the line that holds p (CR, LF and CR LF end a line).
std::int32_t LineStart(std::int32_t p) {
  while (p > 0) {
    char c = Scanner::text[p - 1];
    if (c == '\n' || c == '\r') break;
    --p;
  }
  return p;
}

// The position of a stored error: its token's, or where no token stands
// there, the one the scanner's column rule gives (line 1 counts from -2, a
// later line from the character that ended the one before).
std::int32_t PositionOf(long tok, std::int32_t line, std::int32_t col) {
  if (tok >= 0) return toks[tok].at.pos;
  std::int32_t start = -2, l = 1, n = Scanner::InputLen();
  for (std::int32_t p = 0; p < n && l < line; ++p) {
    char c = Scanner::text[p];
    if (c == '\r' || (c == '\n' && (p == 0 || Scanner::text[p - 1] != '\r'))) {
      ++l;
      start = p;
    }
  }
  std::int32_t p = start + col;
  return p < 0 ? 0 : p > n ? n : p;
}

// The first token of the module's body; the token count when it has none.
long BodyStart() {
  for (std::size_t i = 0; i < toks.size(); ++i)
    if (toks[i].code == Tok::begin) return static_cast<long>(i);
  return static_cast<long>(toks.size());
}

std::string_view ClassName(std::int32_t c) {
  switch (c) {
    case SymTab::ArrayClass: return "array";
    case SymTab::RecordClass: return "record";
    case SymTab::SetClass: return "set";
    case SymTab::PointerClass: return "pointer";
    case SymTab::StringClass: return "string";
    default: return "";
  }
}

bool IsScalar(SymTab::TypeHandle t) {
  switch (SymTab::ClassOf(t)) {
    case SymTab::IntClass: case SymTab::RealClass: case SymTab::CharClass: case SymTab::BoolClass:
    case SymTab::EnumClass: return true;
    default: return false;
  }
}

// A variable's kind of type as a word before "variable", or empty.
std::string_view VarClass(std::string_view name) {
  std::int32_t row = SymTab::Find(name);
  if (row < 0 || SymTab::KindOf(row) != SymTab::VarSym) return {};
  return ClassName(SymTab::ClassOf(SymTab::TypeOf(row)));
}

// The part of the source between the tokens first and last, both included,
// cut to MaxDesignator characters and at a line end.
std::string SourceBetween(long first, long last) {
  std::int32_t from = toks[first].at.pos, to = toks[last].at.pos + toks[last].at.len;
  std::string s(Scanner::Slice(from, to - from));
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' || s[i] == '\r') s.resize(i);
  if (s.size() > MaxDesignator) s = s.substr(0, MaxDesignator) + "...";
  return s;
}

// A designator of the body, ident { "." ident | "[" Expr {"," Expr} "]" | "^" },
// and its own tokens: those at which the scalar-subset check of a step stands
// (the name, a field's name, the last token of a first index, a "^").
struct Designator {
  long first = -1, last = -1;
  std::vector<long> own;
  std::vector<std::string_view> steps;  // what each own token is, in order
};

// The designator that starts at the name at i.
Designator DesignatorAt(long i) {
  Designator d;
  d.first = d.last = i;
  d.own.push_back(i);
  d.steps.push_back("name");
  long n = static_cast<long>(toks.size());
  for (;;) {
    long j = d.last + 1;
    if (Code(j) == Tok::period && Code(j + 1) == Tok::ident) {
      d.last = j + 1;
      d.own.push_back(j + 1);
      d.steps.push_back("record field");
    } else if (Code(j) == Tok::caret) {
      d.last = j;
      d.own.push_back(j);
      d.steps.push_back("pointer dereference");
    } else if (Code(j) == Tok::lbrack) {
      int depth = 0;
      long k = j + 1, firstEnd = -1;
      for (; k < n; ++k) {
        int c = Code(k);
        if (c == Tok::eof || c == Tok::semicolon) break;
        if (c == Tok::lbrack || c == Tok::lparen || c == Tok::lbrace) ++depth;
        if (c == Tok::rbrack || c == Tok::rparen || c == Tok::rbrace) {
          if (depth == 0) break;
          --depth;
        }
        if (depth == 0 && c == Tok::comma && firstEnd < 0) firstEnd = k - 1;
      }
      if (Code(k) != Tok::rbrack) break;
      if (firstEnd < 0) firstEnd = k - 1;
      d.last = k;
      d.own.push_back(firstEnd);
      d.steps.push_back("array index");
    } else {
      break;
    }
  }
  return d;
}

// The designators of the body, and for each token the designators and steps
// it is an own token of, the innermost first (a name that ends an index is
// its own designator's name and its outer designator's index step).
std::vector<Designator> designators;
std::vector<std::vector<std::pair<long, std::size_t>>> owner;

void FindDesignators(long body) {
  designators.clear();
  owner.assign(toks.size(), {});
  for (long i = body; i < static_cast<long>(toks.size()); ++i) {
    if (toks[i].code != Tok::ident || Code(i - 1) == Tok::period) continue;
    designators.push_back(DesignatorAt(i));
    const Designator& d = designators.back();
    for (std::size_t s = 0; s < d.own.size(); ++s)
      owner[static_cast<std::size_t>(d.own[s])].insert(owner[static_cast<std::size_t>(d.own[s])].begin(),
                                                      {static_cast<long>(designators.size() - 1), s});
  }
}

// Walking back from tok to the start of its expression: the token at which
// it stops (a statement's or a list's boundary at depth 0).
bool AfterInSameExpr(long tok, int wanted) {
  int depth = 0;
  for (long i = tok; i >= 0; --i) {
    int c = Code(i);
    if (c == Tok::rparen || c == Tok::rbrack || c == Tok::rbrace) ++depth;
    if (c == Tok::lparen || c == Tok::lbrack || c == Tok::lbrace) {
      if (depth == 0) return false;
      --depth;
    }
    if (depth > 0) continue;
    if (c == wanted && i != tok) return true;
    switch (c) {
      case Tok::semicolon: case Tok::becomes: case Tok::then: case Tok::doKw: case Tok::ifKw:
      case Tok::elsif: case Tok::whileKw: case Tok::until: case Tok::of: case Tok::comma: case Tok::to:
      case Tok::begin: case Tok::eql: case Tok::colon: case Tok::forKw: case Tok::caseKw:
        if (i != tok) return false;
        break;
      default: break;
    }
  }
  return false;
}

// The declaration section (CONST, TYPE or VAR) that holds tok, or -1.
int SectionOf(long tok) {
  for (long i = tok; i >= 0; --i) {
    int c = Code(i);
    if (c == Tok::constKw || c == Tok::typeKw || c == Tok::var) return c;
  }
  return -1;
}

// In a VAR section: the names of the variable list whose type ends at tok.
std::vector<std::string_view> VarListBefore(long tok) {
  int depth = 0;
  long i = tok;
  for (; i >= 0; --i) {
    int c = Code(i);
    if (c == Tok::end) ++depth;
    if (c == Tok::record) --depth;
    if (depth <= 0 && c == Tok::colon) break;
    if (c == Tok::var) return {};
  }
  std::vector<std::string_view> names;
  for (long j = i - 1; j >= 0 && Code(j) == Tok::ident; j -= 2) {
    names.insert(names.begin(), Spelling(j));
    if (Code(j - 1) != Tok::comma) break;
  }
  return names;
}

// In a CONST section: the constant whose value ends at tok.
std::string_view ConstBefore(long tok) {
  for (long i = tok; i > 0; --i) {
    if (Code(i) == Tok::semicolon || Code(i) == Tok::constKw) return {};
    if (Code(i) == Tok::eql && Code(i - 1) == Tok::ident) return Spelling(i - 1);
  }
  return {};
}

// What the scalar-subset error at tok is about, as words after the table's
// text; empty when the source does not tell.
std::string Construct(long tok, long body) {
  int c = Code(tok);
  std::string_view s = Spelling(tok);
  if (c == Tok::string) return "string " + std::string(s);
  if (c == Tok::rbrace) return "set literal";
  if (c == Tok::ident && s == "main" && tok < body &&
      (Code(tok + 1) == Tok::colon || Code(tok + 1) == Tok::comma || Code(tok + 1) == Tok::eql ||
       Code(tok + 1) == Tok::rparen))
    return "a constant or variable named 'main' (the name of the program's entry)";
  if (tok < body) {
    int section = SectionOf(tok);
    if (section == Tok::var) {
      std::vector<std::string_view> names = VarListBefore(tok);
      if (names.empty()) return {};
      std::string_view kind = VarClass(names.front());
      std::string w = kind.empty() ? "variable" : std::string(kind) + " variable";
      if (names.size() > 1) w += "s";
      for (std::size_t i = 0; i < names.size(); ++i) w += (i == 0 ? " " : ", ") + Quoted(names[i]);
      if (kind.empty()) w += " of a type outside the scalar subset";
      return w;
    }
    if (section == Tok::constKw) {
      std::string_view name = ConstBefore(tok);
      if (name.empty()) return {};
      return "constant " + Quoted(name) + " whose value is not a literal";
    }
    return {};
  }
  if (c == Tok::exit) return "EXIT outside LOOP";
  if (c == Tok::ident) {
    std::int32_t row = SymTab::Find(s);
    if (row >= 0 && SymTab::KindOf(row) == SymTab::ImportSym) return "imported name " + Quoted(s);
  }
  if (AfterInSameExpr(tok, Tok::by)) return "FOR step that is not a literal";
  if (AfterInSameExpr(tok, Tok::in)) return "IN test";
  if (Code(tok + 1) == Tok::doKw && AfterInSameExpr(tok, Tok::with)) return "WITH statement";
  // An assignment to an imported name: its source ends at tok.
  for (long i = tok; i > 0; --i) {
    int k = Code(i);
    if (k == Tok::semicolon || k == Tok::begin || k == Tok::then || k == Tok::doKw) break;
    if (k == Tok::becomes) {
      long head = i - 1;
      while (head > 0 && Code(head) != Tok::ident) --head;
      std::int32_t row = SymTab::Find(Spelling(head));
      if (row >= 0 && SymTab::KindOf(row) == SymTab::ImportSym) return "assignment to imported name " + Quoted(Spelling(head));
      break;
    }
  }
  return {};
}

// A designator's scalar-subset error: its name where that is a variable
// outside the subset or an imported name, else the step (the name's error
// is then one of the expression around it); empty when neither.
std::string DesignatorConstruct(const Designator& d, std::size_t step) {
  std::string text = Quoted(SourceBetween(d.first, d.last));
  if (step > 0) return std::string(d.steps[step]) + " in " + text;
  std::string_view name = Spelling(d.first);
  std::int32_t row = SymTab::Find(name);
  std::string w;
  if (row >= 0 && SymTab::KindOf(row) == SymTab::ImportSym) {
    w = "imported name " + Quoted(name);
  } else if (row >= 0 && SymTab::KindOf(row) == SymTab::VarSym && !IsScalar(SymTab::TypeOf(row))) {
    std::string_view kind = VarClass(name);
    w = kind.empty() ? "variable " + Quoted(name) + " of a type outside the scalar subset"
                     : std::string(kind) + " variable " + Quoted(name);
  } else {
    return {};
  }
  return d.own.size() > 1 ? w + " in " + text : w;
}

bool IsNameError(std::int32_t nr) {
  for (std::int32_t n : NameErrors)
    if (n == nr) return true;
  return false;
}

// A token after which a statement may end, so that a ";" may be missing.
bool EndsStatement(int c) {
  switch (c) {
    case Tok::ident: case Tok::number: case Tok::real: case Tok::string: case Tok::rparen:
    case Tok::rbrack: case Tok::rbrace: case Tok::caret: case Tok::end: case Tok::exit:
      return true;
    default: return false;
  }
}

// A quoted source line is cut to a window of this many bytes around the
// caret, and a message to this many bytes: a line of 500,000 characters with
// thousands of errors on it must not print each error as large as the line.
constexpr std::int32_t Window = 200;
constexpr std::size_t MaxMessage = 400;

// The message up to its first line end (a string token may run over one),
// and cut to MaxMessage bytes; "..." where cut.
std::string OneLine(const std::string& message) {
  std::size_t n = std::min(message.find_first_of("\r\n"), message.size());
  bool cut = n < message.size();
  if (n > MaxMessage) n = MaxMessage, cut = true;
  while (cut && n > 0 && (static_cast<unsigned char>(message[n]) & 0xC0) == 0x80) --n;
  return cut ? message.substr(0, n) + "..." : message;
}

// Writes "file:line:col: kind: message", the source line of p and a caret
// under p (the line's tabs kept, so that it lines up). A line longer than
// Window is shown from Window bytes around p, "..." where it is cut, never
// inside a UTF-8 character.
void Say(std::string_view file, const Diagnostic& d) {
  std::int32_t line = d.line, p = d.pos;
  std::string_view kind = d.kind;
  const std::string& message = d.message;
  std::int32_t start = LineStart(p);
  std::int32_t end = start, n = Scanner::InputLen();
  while (end < n && Scanner::text[end] != '\n' && Scanner::text[end] != '\r' && Scanner::text[end] != '\0' &&
         Scanner::text[end] != 26)
    ++end;
  std::int32_t from = start, to = end;
  if (end - start > Window) {
    from = std::max(start, std::min(p, end) - Window / 2);
    to = std::min(end, from + Window);
    from = std::max(start, to - Window);
    auto inside = [](std::int32_t i) { return (static_cast<unsigned char>(Scanner::text[i]) & 0xC0) == 0x80; };
    while (from > start && from < end && inside(from)) ++from;
    while (to < end && to > from && inside(to)) --to;
  }
  std::string_view before = from > start ? "..." : "", after = to < end ? "..." : "";
  std::string caret(before.size(), ' ');
  for (std::int32_t i = from; i < p; ++i) caret += Scanner::text[i] == '\t' ? '\t' : ' ';
  // One string, one write: printf on the unbuffered standard error would
  // take a buffer on the stack, which tolvar-cc keeps small.
  std::string text;
  text.append(file).append(":").append(std::to_string(line)).append(":").append(std::to_string(p - start + 1));
  text.append(": ").append(kind).append(": ").append(message).append("\n");
  text.append(before).append(Scanner::Slice(from, to - from)).append(after).append("\n");
  text.append(caret).append("^\n");
  std::fputs(text.c_str(), stderr);
}

}  // namespace

std::vector<Diagnostic> Diagnose() {
  std::vector<Diagnostic> out;
  ScanAll();
  long body = BodyStart();
  FindDesignators(body);
  std::vector<bool> reported(designators.size(), false);
  for (std::int32_t i = 0; i < Errors::Count(); ++i) {
    std::int32_t nr, line, col;
    Errors::Stored(i, nr, line, col);
    long tok = TokenAt(line, col);
    std::string message(Errors::Message(nr, true));
    if (message.empty()) message = "Error: " + std::to_string(nr);
    if (IsNameError(nr) && Code(tok) == Tok::ident) message += " " + Quoted(Spelling(tok));
    if (std::string detail = Qbe::Detail(nr, line, col); !detail.empty()) message += ": " + detail;
    if (nr == ScalarSubset && tok >= 0) {
      std::string what;
      bool again = false;
      for (auto [d, step] : owner[static_cast<std::size_t>(tok)]) {
        auto k = static_cast<std::size_t>(d);
        what = DesignatorConstruct(designators[k], step);
        if (what.empty()) continue;
        again = reported[k];  // one report per designator
        reported[k] = true;
        break;
      }
      if (again) continue;
      if (what.empty()) what = Construct(tok, body);
      if (!what.empty()) message += ": " + what;
    }
    out.push_back({line, PositionOf(tok, line, col), tok >= 0 ? toks[tok].at.len : 0, "error", OneLine(message)});
    // "END" or "UNTIL" expected at the first token of a line, after a token
    // that may end a statement: the ";" after that token is likely missing.
    if ((nr == Tok::end || nr == Tok::until) && tok > 0 && toks[tok - 1].at.line < toks[tok].at.line &&
        EndsStatement(Code(tok - 1))) {
      const Scanner::Token& prev = toks[tok - 1].at;
      out.push_back({prev.line, prev.pos + prev.len, 0, "note", "a ';' is probably missing at the end of this line"});
    }
  }
  for (const Qbe::Note& w : Qbe::Warnings()) {
    long tok = TokenAt(w.line, w.col);
    out.push_back({w.line, PositionOf(tok, w.line, w.col), tok >= 0 ? toks[tok].at.len : 0, "warning", OneLine(w.text)});
  }
  return out;
}

void ReportErrors(std::string_view file, std::int32_t maxErrors) {
  std::int32_t count = 0;
  bool shown = true;
  for (const Diagnostic& d : Diagnose()) {
    // Past the limit an error is counted, not printed, nor its note.
    if (d.kind == "error") {
      shown = maxErrors == 0 || count < maxErrors;
      ++count;
    }
    if (shown) Say(file, d);
  }
  auto errors = [](std::int32_t n, std::string_view more) {
    return std::to_string(n) + std::string(more) + (n == 1 ? " error" : " errors");
  };
  if (maxErrors > 0 && count > maxErrors)
    std::fputs(("tolvar-cc: note: " + errors(count - maxErrors, " more") + " not shown (-fmax-errors=0 shows all)\n").c_str(),
               stderr);
  std::fputs((errors(count, "") + " generated.\n").c_str(), stderr);
}

void Check(Parser::SourceText& text, std::string_view source) {
  Errors::Init(true);
  SymTab::Init();
  Qbe::ParseWhole(source, text);
}

void ReportWarnings(std::string_view file) {
  if (Qbe::Warnings().empty()) return;
  for (const Diagnostic& d : Diagnose())
    if (d.kind == "warning") Say(file, d);
}

}  // namespace Cc
