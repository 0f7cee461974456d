#include "frontend/parser.h"

#include <cstdint>

#include "frontend/errors.h"
#include "frontend/grammar.h"
#include "frontend/scanner.h"
#include "symtab/symtab.h"

namespace Parser {

int sym = Tok::eof;
SourceText* sink = nullptr;
Translation* tr = nullptr;

std::uint32_t errDist = 2;

void Init() { errDist = 2; }

void Expect(int t) {
  if (sym == t)
    Get();
  else
    SynError(t);
}

void Pass(Piece p) {
  Get();
  sink->Put(p);
}

void Take(int t, Piece p) {
  Expect(t);
  sink->Put(p);
}

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The keyword whose spelling s is in other letter cases ("begin", "Begin"),
// or -1; the keyword itself, as written, is no such spelling.
int MiscasedKeyword(std::string_view s) {
  for (int c = 0; c < Tok::Count; ++c) {
    std::string_view k = Tok::spelling[c];
    if (!Tok::IsKeyword(c) || k.size() != s.size() || k == s) continue;
    bool same = true;
    for (std::size_t i = 0; i < s.size() && same; ++i) same = Upper(s[i]) == k[i];
    if (same) return c;
  }
  return -1;
}

// The keyword one letter away from the name at t written in capitals
// ("BEGN", "WHLIE"), or -1; a keyword itself is no such name.
int MisspeltKeyword(const Scanner::Token& t) {
  std::string_view s = Scanner::Slice(t.pos, t.len);
  if (s.size() < 3) return -1;
  for (char ch : s)
    if (!(ch >= 'A' && ch <= 'Z')) return -1;
  for (int c = 0; c < Tok::Count; ++c)
    if (Tok::IsKeyword(c) && Tok::spelling[c] == s) return -1;
  for (int c = 0; c < Tok::Count; ++c)
    if (Tok::IsKeyword(c) && SymTab::OneLetterApart(Tok::spelling[c], s)) return c;
  return -1;
}

// The token t may end a statement (a name, a literal, a closing bracket, "^",
// END or EXIT), so that a ";" may be missing behind it.
bool EndsStatement(const Scanner::Token& t) {
  if (t.len <= 0) return false;
  std::string_view s = Scanner::Slice(t.pos, t.len);
  char c = s[0];
  if ((c >= '0' && c <= '9') || c == '\'' || c == '"' || c == ')' || c == ']' || c == '}' || c == '^') return true;
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  for (int k = 0; k < Tok::Count; ++k)
    if (Tok::IsKeyword(k) && Tok::spelling[k] == s) return k == Tok::end || k == Tok::exit;
  return true;
}

// What the token t of the error n just stored tells of its culprit: a comment
// or string never closed, the end of the source, a keyword in small letters,
// a ";" missing at the end of the line before. ahead: t is the look-ahead.
void Observe(int n, const Scanner::Token& t, bool ahead) {
  Errors::Culprit* c = nullptr;
  auto culprit = [&c] { return c != nullptr ? c : (c = Errors::Blame()); };
  bool atEnd = t.len == 0 && t.pos >= Scanner::InputLen();
  if (atEnd && Scanner::unclosedComment >= 0) {
    culprit()->about = Errors::About::Comment;
    c->at = Errors::ExtentOf(Scanner::unclosedComment, 2);
    c->heads = true;
    return;
  }
  char first = Scanner::CharAt(t.pos);
  if (ahead && sym == Tok::noSym && (first == '\'' || first == '"')) {
    culprit()->about = Errors::About::String;
    Assign(std::string_view(&first, 1), c->word);
    c->at = Errors::ExtentOf(t.pos, 1);
    c->heads = true;
    return;
  }
  // Past the end of the source an error points behind the last token.
  if (atEnd && Scanner::last.len > 0) culprit()->at = Errors::ExtentOf(Scanner::last.pos + Scanner::last.len, 0);
  // ";" or "." missing at the end of a line: behind the last token.
  if (ahead && (n == Tok::semicolon || n == Tok::period) && t.line > Scanner::last.line && Scanner::last.len > 0)
    culprit()->at = Errors::ExtentOf(Scanner::last.pos + Scanner::last.len, 0);
  // A keyword in small letters at the error, or read as a name just before it.
  if (int k = MiscasedKeyword(Scanner::Slice(t.pos, t.len)); k >= 0) {
    culprit()->keyword = k;
    c->heads = true;
  } else if (int j = ahead ? MiscasedKeyword(Scanner::Slice(Scanner::last.pos, Scanner::last.len)) : -1; j >= 0) {
    culprit()->keyword = j;
    c->noteAt = ExtentOf(Scanner::last);
    c->heads = true;
  } else if (int m = MisspeltKeyword(t); m >= 0) {
    Assign(Tok::spelling[m], culprit()->suggestion);
    c->heads = true;
  } else if (int b = ahead ? MisspeltKeyword(Scanner::last) : -1; b >= 0) {
    Assign(Tok::spelling[b], culprit()->suggestion);
    c->noteAt = ExtentOf(Scanner::last);
    c->heads = true;
  }
  if (ahead && !atEnd && (n == Tok::end || n == Tok::until) && t.line > Scanner::last.line &&
      EndsStatement(Scanner::last))
    culprit()->semicolon = Errors::ExtentOf(Scanner::last.pos, Scanner::last.len);
}

// Error n at token t, unless it is damped: too close behind the last error.
void Raise(int n, const Scanner::Token& t, bool ahead) {
  if (errDist >= 2) {
    Errors::MarkAt(n, t.line, t.col, t.pos, t.len);
    Observe(n, t, ahead);
  } else {
    Errors::Damped();
  }
  errDist = 0;
}

}  // namespace

void SynError(int n) { Raise(n, Scanner::ahead, true); }

void SemError(int n) { Raise(n, Scanner::last, false); }

void NameError(int n) {
  SemError(n);
  Errors::Culprit* c = Errors::Blame();
  if (c == nullptr) return;
  Assign(LexSpelling(), c->name);
  if (n == Err::undeclaredIdentifier && c->keyword < 0) (void)SymTab::Similar(c->name.View(), c->suggestion);
}

Errors::Culprit* Blame(Errors::About about) {
  Errors::Culprit* c = Errors::Blame();
  if (c != nullptr) c->about = about;
  return c;
}

void BlameTypes(int op, TypeHandle left, TypeHandle right, const Scanner::Token* at) {
  Errors::Culprit* c = Blame(Errors::About::Mismatch);
  if (c == nullptr) return;
  c->op = op;
  if (at != nullptr) c->at = ExtentOf(*at);
  SymTab::TypeName(left, c->left);
  SymTab::TypeName(right, c->right);
}

void BlameFound(TypeHandle found) {
  if (Errors::Culprit* c = Blame(Errors::About::Found)) SymTab::TypeName(found, c->right);
}

// The name at token at is called. The error raised at the name, or else the
// next one, is about the call: its followers up to the statement's end are not.
void Called(const Scanner::Token& at) {
  Errors::Culprit call;
  call.about = Errors::About::Call;
  call.at = ExtentOf(at);
  Assign(Scanner::Slice(at.pos, at.len), call.name);
  call.heads = true;
  std::int32_t last = Errors::Count() - 1;
  if (last >= 0 && Errors::Where(last).pos == at.pos)
    *Errors::BlameAt(last) = call;
  else if (errDist > 0)  // no error was raised at the name, not even a damped one
    Errors::Expect(call);
}

Errors::Extent ExtentOf(const Scanner::Token& t) { return Errors::ExtentOf(t.pos, t.len); }


void LexString(std::span<char> s) { Scanner::GetString(Scanner::last.pos, Scanner::last.len, s); }

void Parse(SourceText& text, Translation& translation) {
  sink = &text;
  tr = &translation;
  Scanner::Reset();
  Get();
  Module();
  sink = nullptr;
  tr = nullptr;
}

}  // namespace Parser
