#include "frontend/parser.h"

#include <cstdint>

#include "frontend/errors.h"
#include "frontend/grammar.h"
#include "frontend/scanner.h"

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

// Error n at token t, unless it is damped: too close behind the last error.
void Raise(int n, const Scanner::Token& t) {
  if (errDist >= 2)
    Errors::MarkAt(n, t.line, t.col, t.pos, t.len);
  else
    Errors::Damped();
  errDist = 0;
}

}  // namespace

void SynError(int n) { Raise(n, Scanner::ahead); }

void SemError(int n) { Raise(n, Scanner::last); }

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
