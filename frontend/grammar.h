// The productions of the grammar and the frame operations they share. Private
// to the front end: one procedure per production, attributes as out-parameters.
#pragma once

#include <cstdint>

#include "frontend/actions.h"
#include "frontend/tokens.h"

namespace Parser {

extern int sym;         ///< the look-ahead token
extern Actions* back;   ///< the running compiler's back end

/// Accepts the look-ahead and reads the next token.
void Get();
/// Accepts token t, or reports it missing and goes on as if it were there.
void Expect(int t);
/// Accepts the look-ahead and hands its piece to the back end.
void Pass(Piece p);
/// Expect(t), then hands t's piece to the back end, also when t was missing:
/// a regenerated text has every token the grammar requires.
void Take(int t, Piece p);
/// t is in token set s (1: expression start, 2: multiplying operators,
/// 3: statement start, 4: relations).
bool In(int s, int t);

// Modules, imports, declarations and types.
void Module();
void GetIdent(Ident& name);
void Type(TypeHandle& t);

// Expressions and designators.
void Expr(TypeHandle& t, Operand& x);
void ConstExpr(TypeHandle& t, Operand& x);
void Design(TypeHandle& t, std::int32_t& kind, Operand& x, Ident& name, bool& selector);

// Statements.
void StatSeq();

}  // namespace Parser
