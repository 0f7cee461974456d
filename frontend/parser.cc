#include "frontend/parser.h"

#include <cstdint>

#include "frontend/errors.h"
#include "frontend/grammar.h"
#include "frontend/scanner.h"

namespace Parser {

int sym = Tok::eof;
Actions* back = nullptr;

namespace {

std::uint32_t errDist = 2;  // tokens read since the last error

}  // namespace

void Init() { errDist = 2; }

void Get() {
  sym = Scanner::Get();
  ++errDist;
}

void Expect(int t) {
  if (sym == t)
    Get();
  else
    SynError(t);
}

void Pass(Piece p) {
  Get();
  back->Put(p);
}

void Take(int t, Piece p) {
  Expect(t);
  back->Put(p);
}

void SynError(int n) {
  if (errDist >= 2) Errors::Mark(n, Scanner::nextLine, Scanner::nextCol);
  errDist = 0;
}

void SemError(int n) {
  if (errDist >= 2) Errors::Mark(n, Scanner::line, Scanner::col);
  errDist = 0;
}

void LexString(std::span<char> s) { Scanner::GetString(Scanner::pos, Scanner::len, s); }
std::string_view LexSpelling() { return Scanner::Slice(Scanner::pos, Scanner::len); }

void Parse(Actions& actions) {
  back = &actions;
  Scanner::Reset();
  Get();
  Module();
  back = nullptr;
}

}  // namespace Parser
