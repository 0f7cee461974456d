// The productions of the grammar and the frame operations they share. Private
// to the front end: one procedure per production, attributes as out-parameters.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/scanner.h"
#include "frontend/tokens.h"

namespace Parser {

extern int sym;         ///< the look-ahead token
extern SourceText* sink;  ///< the running compiler's text of the module
extern Translation* tr;   ///< the running compiler's translation
extern std::uint32_t errDist;  ///< tokens read since the last error

/// Accepts the look-ahead and reads the next token. Inline: it is done for
/// every token.
inline void Get() {
  sym = Scanner::Get();
  ++errDist;
}
/// Accepts token t, or reports it missing and goes on as if it were there.
void Expect(int t);
/// Accepts the look-ahead and hands its piece to the text.
void Pass(Piece p);
/// Expect(t), then hands t's piece to the text, also when t was missing:
/// a regenerated text has every token the grammar requires.
void Take(int t, Piece p);
/// A set of token codes, fixed at compile time.
class TokenSet {
 public:
  constexpr TokenSet(std::initializer_list<int> codes) {
    for (int t : codes) words[t / 64] |= std::uint64_t{1} << (t % 64);
  }
  /// t is in the set; t is a token code, never negative. The division is done
  /// unsigned, which is a shift.
  constexpr bool Has(int t) const {
    auto u = static_cast<unsigned>(t);
    return (words[u / 64] >> (u % 64)) & 1u;
  }

 private:
  static_assert(Tok::Count <= 128, "a token set holds codes 0 to 127");
  std::uint64_t words[2] = {};
};

/// The tokens that can begin an expression.
inline constexpr TokenSet exprStart{Tok::ident, Tok::number, Tok::real,   Tok::string, Tok::lparen,
                                    Tok::plus,  Tok::minus,  Tok::notKw, Tok::tilde,  Tok::lbrace};
/// The multiplying operators.
inline constexpr TokenSet mulOperators{Tok::times, Tok::slash, Tok::div, Tok::mod, Tok::andKw, Tok::amp};
/// The tokens that can begin a statement.
inline constexpr TokenSet statementStart{Tok::ident,   Tok::exit,   Tok::ifKw,  Tok::caseKw, Tok::whileKw,
                                         Tok::repeat, Tok::loop,   Tok::forKw, Tok::with};
/// The relations.
inline constexpr TokenSet relations{Tok::eql, Tok::hash, Tok::neq, Tok::lss, Tok::leq, Tok::gtr, Tok::geq, Tok::in};

// Modules, imports, declarations and types.
void Module();
/// Reads an identifier into name (the text of the token accepted last when it
/// is missing) without handing it to the text.
void ReadIdent(Ident& name);
/// ReadIdent, then hands the identifier's whole spelling to the text.
void GetIdent(Ident& name);
/// GetIdent, but the text read is returned as a view of the source (which
/// stays loaded through the parse): the text ReadIdent would have stored.
std::string_view GetName();
void Type(TypeHandle& t);

// Expressions and designators.
void Expr(TypeHandle& t, Value& x);
void ConstExpr(TypeHandle& t, Value& x);
/// name: the designator's first identifier, read with GetName.
void Design(TypeHandle& t, std::int32_t& kind, Value& x, std::string_view& name, bool& selector);

// Statements.
void StatSeq();

}  // namespace Parser
