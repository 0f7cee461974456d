#include "frontend/parser.h"

#include <cstdint>

#include "frontend/grammar.h"
#include "frontend/scanner.h"

namespace Parser {

int sym = Tok::eof;
Actions* back = nullptr;

namespace {

std::uint32_t errDist = 2;  // tokens read since the last error

constexpr int SetCount = 5;
std::uint16_t symSet[SetCount][5];  // codes 0..79, bit t mod 16 of word t div 16

void Incl(int s, int t) { symSet[s][t / 16] |= static_cast<std::uint16_t>(1u << (t % 16)); }

}  // namespace

void Init() {
  errDist = 2;
  for (auto& s : symSet)
    for (auto& w : s) w = 0;
  Incl(0, Tok::eof);
  for (int t : {Tok::ident, Tok::number, Tok::real, Tok::string, Tok::lparen, Tok::plus, Tok::minus, Tok::notKw,
                Tok::tilde, Tok::lbrace})
    Incl(1, t);
  for (int t : {Tok::times, Tok::slash, Tok::div, Tok::mod, Tok::andKw, Tok::amp}) Incl(2, t);
  for (int t : {Tok::ident, Tok::exit, Tok::ifKw, Tok::caseKw, Tok::whileKw, Tok::repeat, Tok::loop, Tok::forKw,
                Tok::with})
    Incl(3, t);
  for (int t : {Tok::eql, Tok::hash, Tok::neq, Tok::lss, Tok::leq, Tok::gtr, Tok::geq, Tok::in}) Incl(4, t);
}

void Get() {
  sym = Scanner::Get();
  ++errDist;
}

bool In(int s, int t) { return (symSet[s][t / 16] >> (t % 16)) & 1u; }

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
  if (errDist >= 2) Scanner::Error(n, Scanner::nextLine, Scanner::nextCol, Scanner::nextPos);
  errDist = 0;
}

void SemError(int n) {
  if (errDist >= 2) Scanner::Error(n, Scanner::line, Scanner::col, Scanner::pos);
  errDist = 0;
}

void LexString(std::span<char> s) { Scanner::GetString(Scanner::pos, Scanner::len, s); }
void LexName(std::span<char> s) { Scanner::GetName(Scanner::pos, Scanner::len, s); }
std::string_view LexSpelling() { return Scanner::Slice(Scanner::pos, Scanner::len); }
void LookAheadString(std::span<char> s) { Scanner::GetString(Scanner::nextPos, Scanner::nextLen, s); }
void LookAheadName(std::span<char> s) { Scanner::GetName(Scanner::nextPos, Scanner::nextLen, s); }

bool Successful() { return Scanner::errors == 0; }

void Parse(Actions& actions) {
  back = &actions;
  Scanner::Reset();
  Get();
  Module();
  back = nullptr;
}

}  // namespace Parser
