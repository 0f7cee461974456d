// Expressions, set literals and designators, with their type checks.
#include "frontend/grammar.h"
#include "frontend/parser.h"
#include "frontend/stack_guard.h"
#include "symtab/symtab.h"

namespace Parser {

namespace {

void SimExpr(TypeHandle& t, Value& x);
void MoreTerms(TypeHandle& t, Value& x);
void Term(TypeHandle& t, Value& x);
void MoreFactors(TypeHandle& t, Value& x);
void Fact(TypeHandle& t, Value& x);

// Each operator token with the token that names its operator and its piece of
// regenerated text. "&" is the operator AND: the checks and the translation see
// Tok::andKw for both spellings, the text keeps the one written.
struct Op {
  int sym, op;
  Piece piece;
};

const Op mulOps[] = {{Tok::times, Tok::times, Piece::Times}, {Tok::slash, Tok::slash, Piece::Slash},
                     {Tok::div, Tok::div, Piece::Div},       {Tok::mod, Tok::mod, Piece::Mod},
                     {Tok::andKw, Tok::andKw, Piece::And},   {Tok::amp, Tok::andKw, Piece::Amp}};
const Op addOps[] = {{Tok::plus, Tok::plus, Piece::Plus}, {Tok::minus, Tok::minus, Piece::Minus},
                     {Tok::orKw, Tok::orKw, Piece::Or}};
const Op relOps[] = {{Tok::eql, Tok::eql, Piece::Eql}, {Tok::hash, Tok::hash, Piece::Hash},
                     {Tok::neq, Tok::neq, Piece::Neq}, {Tok::lss, Tok::lss, Piece::Lss},
                     {Tok::leq, Tok::leq, Piece::Leq}, {Tok::gtr, Tok::gtr, Piece::Gtr},
                     {Tok::geq, Tok::geq, Piece::Geq}, {Tok::in, Tok::in, Piece::In}};

// MulOp, AddOp and Rel: consume one operator of the table and return the token
// that names it.
template <std::size_t N>
int Operator(const Op (&ops)[N], int err) {
  for (const Op& op : ops) {
    if (sym == op.sym) {
      Get();
      sink->Put(op.piece);
      return op.op;
    }
  }
  SynError(err);
  return -1;
}

bool IsAddOp(int s) { return s == Tok::plus || s == Tok::minus || s == Tok::orKw; }

// Both operands of AND or OR (op) are BOOLEAN: the result is BOOLEAN,
// otherwise Err::booleanOperandRequired and -1.
void BoolValues(int op, const Scanner::Token& at, TypeHandle& t, TypeHandle u) {
  if (SymTab::BoolCheck(t) && SymTab::BoolCheck(u)) {
    t = SymTab::BoolType();
  } else {
    SemError(Err::booleanOperandRequired);
    BlameTypes(op, t, u, &at);
    t = -1;
  }
}

void Arithmetic(int op, const Scanner::Token& at, TypeHandle& t, TypeHandle u, bool intOnly) {
  TypeHandle r;
  if (SymTab::ArithCheck(t, u, intOnly, r)) {
    t = r;
  } else {
    SemError(Err::numericOperandRequired);
    BlameTypes(op, t, u, &at);
    t = -1;
  }
}

// SimExpr = [ "+" | "-" ] Term { AddOp Term } .
void SimExpr(TypeHandle& t, Value& x) {
  bool negate = false;
  if (sym == Tok::plus || sym == Tok::minus) {
    negate = sym == Tok::minus;
    Get();
    sink->Put(negate ? Piece::SignMinus : Piece::SignPlus);
  }
  Term(t, x);
  if (negate) tr->Negate(t, x);
  if (IsAddOp(sym)) MoreTerms(t, x);
}

// The { AddOp Term } of SimExpr, and below it the { MulOp Fact } of Term and
// the literal factor, are kept out of line for the stack, not for speed: every
// nesting level of an expression passes SimExpr, Term and Fact, and their
// right operands and the literal's text in those frames would take a level
// from 216 bytes of stack to 568 (g++ 12 -O3, -fstack-usage).
[[gnu::noinline]] void MoreTerms(TypeHandle& t, Value& x) {
  while (IsAddOp(sym)) {
    int a = Operator(addOps, Err::invalidAddOp);
    const Scanner::Token opTok = Scanner::last;
    TypeHandle u;
    Value y;
    Term(u, y);
    if (a == Tok::orKw)
      BoolValues(a, opTok, t, u);
    else
      Arithmetic(a, opTok, t, u, false);
    tr->AddOp(a, t, x, y);
  }
}

// Term = Fact { MulOp Fact } .
void Term(TypeHandle& t, Value& x) {
  Fact(t, x);
  if (mulOperators.Has(sym)) MoreFactors(t, x);
}

// The { MulOp Fact } of Term, kept out of line as MoreTerms is.
[[gnu::noinline]] void MoreFactors(TypeHandle& t, Value& x) {
  while (mulOperators.Has(sym)) {
    int m = Operator(mulOps, Err::invalidMulOp);
    const Scanner::Token opTok = Scanner::last;
    TypeHandle u;
    Value y;
    Fact(u, y);
    if (m == Tok::andKw)
      BoolValues(m, opTok, t, u);
    else
      Arithmetic(m, opTok, t, u, m == Tok::div || m == Tok::mod);
    tr->MulOp(m, t, x, y);
  }
}

// Elem = Expr [ ".." Expr ] .
void Elem(TypeHandle& lo) {
  Value x, y;
  Expr(lo, x);
  bool range = sym == Tok::upto;
  if (range) {
    Pass(Piece::Range);
    TypeHandle hi;
    Expr(hi, y);
    if (!SymTab::SetElemCheck(lo, hi)) {
      SemError(Err::setOperandMismatch);
      BlameTypes(-1, lo, hi);
    }
  }
  if (int e = tr->SetElem(lo, x, range, y)) SemError(e);
}

// SetLit = "{" [ Elem { "," Elem } ] "}" .
void SetLit(TypeHandle& t) {
  Take(Tok::lbrace, Piece::LBrace);
  tr->SetOpen();
  t = SymTab::SetFor(SymTab::IntType());
  if (exprStart.Has(sym)) {
    TypeHandle first;
    Elem(first);
    t = SymTab::SetFor(first);
    while (sym == Tok::comma) {
      Pass(Piece::Comma);
      TypeHandle e;
      Elem(e);
      if (!SymTab::SetElemCheck(first, e)) {
        SemError(Err::setOperandMismatch);
        BlameTypes(-1, first, e);
      }
    }
  }
  Take(Tok::rbrace, Piece::RBrace);
}

// Fact's alternatives, one procedure each.

// integer | real | string; kept out of line as MoreTerms is.
[[gnu::noinline]] void LiteralFact(TypeHandle& t, Value& x) {
  int kind = sym;
  Get();
  if (kind == Tok::number) {
    t = SymTab::IntType();
  } else if (kind == Tok::real) {
    t = SymTab::RealType();
  } else {
    // A string of at most one character between its quotes is a CHAR.
    LiteralText text;
    LexString(text.Span());
    t = SymTab::StrLen(text.s) <= 3 ? SymTab::CharType() : SymTab::NewStr();
  }
  // Text and translation get the whole spelling: a long literal keeps its
  // text and its value.
  std::string_view spelling = LexSpelling();
  sink->Literal(spelling);
  // A string that runs over a line end may have lost its closing quote: the
  // next error of the statement says so.
  if (kind == Tok::string && spelling.find_first_of("\r\n") != std::string_view::npos) {
    Errors::Culprit c;
    c.openString = Errors::ExtentOf(Scanner::last.pos, 1);
    Errors::Expect(c);
  }
  if (int e = tr->Literal(kind, spelling, t, x)) SemError(e);
}

// Design
void DesignFact(TypeHandle& t, Value& x) {
  std::int32_t kind;
  std::string_view name;
  bool selector;
  Design(t, kind, x, name, selector);
  tr->DesignEnd(DesignUse::Value, t, x);
}

// "(" Expr ")"
void ParenFact(TypeHandle& t, Value& x) {
  Pass(Piece::LParen);
  Expr(t, x);
  Take(Tok::rparen, Piece::RParen);
}

// ( "NOT" | "~" ) Fact
void NotFact(TypeHandle& t, Value& x) {
  sink->Put(sym == Tok::notKw ? Piece::Not : Piece::Tilde);
  Get();
  TypeHandle u;
  Value y;
  Fact(u, y);
  if (SymTab::BoolCheck(u)) {
    t = SymTab::BoolType();
  } else {
    SemError(Err::booleanOperandRequired);
    BlameFound(u);
    t = -1;
  }
  tr->Not(t, y, x);
}

// SetLit
void SetFact(TypeHandle& t, Value& x) {
  SetLit(t);
  if (int e = tr->SetLiteral(x)) SemError(e);
}

// No factor: the syntax error and no value.
void NoFact(TypeHandle& t, Value& x) {
  SynError(Err::invalidFactor);
  t = -1;
  tr->NoValue(x);
}

// Fact = integer | real | string | Design | "(" Expr ")" | ( "NOT" | "~" ) Fact | SetLit .
void Fact(TypeHandle& t, Value& x) {
  StackGuard::Level level;
  switch (sym) {
    case Tok::number:
    case Tok::real:
    case Tok::string: return LiteralFact(t, x);
    case Tok::ident: return DesignFact(t, x);
    case Tok::lparen: return ParenFact(t, x);
    case Tok::notKw:
    case Tok::tilde: return NotFact(t, x);
    case Tok::lbrace: return SetFact(t, x);
    default: return NoFact(t, x);
  }
}

}  // namespace

// Expr = SimExpr [ Rel SimExpr ] .
void Expr(TypeHandle& t, Value& x) {
  SimExpr(t, x);
  if (!relations.Has(sym)) return;
  int r = Operator(relOps, Err::invalidRelation);
  const Scanner::Token opTok = Scanner::last;
  TypeHandle u;
  Value y;
  SimExpr(u, y);
  TypeHandle left = t;
  bool ok;
  if (r == Tok::in) {
    ok = SymTab::InCheck(t, u);
    if (!ok) SemError(Err::setOperandMismatch);
  } else {
    ok = SymTab::RelCheck(t, u, r);
    if (!ok) SemError(Err::incompatibleComparison);
  }
  if (!ok) BlameTypes(r, t, u, &opTok);
  t = ok ? SymTab::BoolType() : -1;
  if (int e = tr->Relation(r, left, u, ok, x, y)) SemError(e);
}

// ConstExpr = Expr .
void ConstExpr(TypeHandle& t, Value& x) { Expr(t, x); }

// Design = ident { "." ident | "[" Expr { "," Expr } "]" | "^" } .
void Design(TypeHandle& t, std::int32_t& kind, Value& x, std::string_view& name, bool& selector) {
  const Scanner::Token head = Scanner::ahead;
  name = GetName();
  selector = false;
  std::int32_t row = SymTab::Find(name);
  bool found = row >= 0;
  if (found) {
    t = SymTab::TypeOf(row);
    kind = SymTab::KindOf(row);
  } else {
    NameError(Err::undeclaredIdentifier);
    t = -1;
    kind = -1;
  }
  if (int e = tr->DesignName(name, found, kind, t, x)) SemError(e);
  if (sym == Tok::lparen) Called(head);
  while (sym == Tok::period || sym == Tok::lbrack || sym == Tok::caret) {
    selector = true;
    bool ok = false;
    if (sym == Tok::period) {
      Pass(Piece::Dot);
      Ident field;
      GetIdent(field);
      sink->SelectsField(t);
      if (t != -1) {
        if (SymTab::ClassOf(t) != SymTab::RecordClass) {
          SemError(Err::notRecordType);
          t = -1;
        } else if (SymTab::FieldExists(t, field.View())) {
          TypeHandle r = t;
          t = SymTab::FieldType(t, field.View());
          ok = true;
          if (int e = tr->FieldSelect(r, field.View(), x)) SemError(e);
        } else {
          NameError(Err::unknownField);
          t = -1;
        }
      }
      if (int e = tr->Selector(ok, x)) SemError(e);
    } else if (sym == Tok::lbrack) {
      Pass(Piece::LBrack);
      TypeHandle i;
      Value y;
      Expr(i, y);
      TypeHandle a = t;
      if (t != -1) {
        if (SymTab::ClassOf(t) != SymTab::ArrayClass) {
          SemError(Err::notArrayType);
          t = -1;
        } else if (i == -1 || SymTab::IsIntFamily(i)) {
          t = SymTab::ArrayElem(t);
          ok = true;
          if (int e = tr->IndexSelect(a, 0, i, y, x)) SemError(e);
        } else {
          SemError(Err::integerIndexRequired);
          BlameFound(i);
          t = -1;
        }
      }
      if (int e = tr->Selector(ok, x)) SemError(e);
      int count = 1;
      while (sym == Tok::comma) {
        Pass(Piece::Comma);
        Expr(i, y);
        if (i != -1 && !SymTab::IsIntFamily(i)) {
          SemError(Err::integerIndexRequired);
          BlameFound(i);
        } else if (ok) {
          if (int e = tr->IndexSelect(a, count, i, y, x)) SemError(e);
        }
        ++count;
      }
      Take(Tok::rbrack, Piece::RBrack);
      if (ok) {
        if (int e = tr->IndexesEnd(a, count, x)) SemError(e);
      }
    } else {
      Pass(Piece::Caret);
      if (t != -1) {
        if (SymTab::ClassOf(t) == SymTab::PointerClass) {
          t = SymTab::PtrBase(t);
          ok = true;
          if (int e = tr->Deref(x)) SemError(e);
        } else {
          SemError(Err::notPointerType);
          t = -1;
        }
      }
      if (int e = tr->Selector(ok, x)) SemError(e);
    }
  }
}


}  // namespace Parser
