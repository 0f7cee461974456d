// Statement sequences, assignment and the structured statements.
#include "frontend/grammar.h"
#include "frontend/parser.h"
#include "symtab/symtab.h"

namespace Parser {

namespace {

void Stat();

void CheckCondition(TypeHandle c) {
  if (!SymTab::BoolCheck(c)) SemError(214);
}

// A FOR bound or step that is not a whole number: 220.
void CheckForBound(TypeHandle t) {
  if (t != -1 && !SymTab::IsIntFamily(t)) SemError(220);
}

// Ends a structured statement: "END" with its piece.
void End() {
  Expect(Tok::end);
  back->Put(Piece::End);
}

// Assign = Design ":=" Expr .
void Assign() {
  TypeHandle d;
  std::int32_t k;
  Operand x;
  Ident name;
  bool selector;
  Design(d, k, x, name, selector);
  Expect(Tok::becomes);
  back->Put(Piece::Becomes);
  TypeHandle s;
  Operand v;
  Expr(s, v);
  if (d == -1 || k == SymTab::VarSym || k == SymTab::FieldSym || k == SymTab::ImportSym) {
    if (!SymTab::Assignable(s, d)) SemError(210);
  } else {
    SemError(210);
  }
  if (int e = back->Assign(name.View(), selector, k, d, s, v)) SemError(e);
}

// IfStat = "IF" Expr "THEN" StatSeq { "ELSIF" Expr "THEN" StatSeq } [ "ELSE" StatSeq ] "END" .
void IfStat() {
  Expect(Tok::ifKw);
  back->Put(Piece::If);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  Flow f;
  back->IfThen(x, f);
  Expect(Tok::then);
  back->Put(Piece::Then);
  StatSeq();
  while (sym == Tok::elsif) {
    Get();
    back->Put(Piece::Elsif);
    back->IfElsif(f);
    Expr(c, x);
    CheckCondition(c);
    back->ElsifThen(x, f);
    Expect(Tok::then);
    back->Put(Piece::Then);
    StatSeq();
  }
  bool hadElse = sym == Tok::elseKw;
  if (hadElse) {
    Get();
    back->Put(Piece::Else);
    back->IfElse(f);
    StatSeq();
  }
  End();
  back->IfEnd(f, hadElse);
}

// Labels = ConstExpr [ ".." ConstExpr ] .
void Labels(TypeHandle s, const Operand& sel, Flow& arm) {
  TypeHandle l, h = -1;
  Operand lo, hi;
  ConstExpr(l, lo);
  if (!SymTab::EqCheck(l, s)) SemError(213);
  bool range = sym == Tok::upto;
  if (range) {
    Get();
    back->Put(Piece::Range);
    ConstExpr(h, hi);
    if (!SymTab::EqCheck(h, s)) SemError(213);
  }
  back->CaseLabel(sel, s, l, lo, range, hi, arm);
}

// Case = [ LabelList ":" StatSeq ] .   LabelList = Labels { "," Labels } .
void Case(TypeHandle s, const Operand& sel, Flow& stat) {
  if (!In(1, sym)) return;
  Flow arm;
  back->CaseArm(arm);
  Labels(s, sel, arm);
  while (sym == Tok::comma) {
    Get();
    back->Put(Piece::Comma);
    Labels(s, sel, arm);
  }
  Expect(Tok::colon);
  back->Put(Piece::Colon);
  back->CaseMatch(arm);
  StatSeq();
  back->CaseArmEnd(stat, arm);
}

// CaseStat = "CASE" Expr "OF" Case { "|" Case } [ "ELSE" StatSeq ] "END" .
void CaseStat() {
  Expect(Tok::caseKw);
  back->Put(Piece::Case);
  TypeHandle s;
  Operand sel;
  Expr(s, sel);
  Expect(Tok::of);
  back->Put(Piece::CaseOf);
  Flow f;
  back->CaseHead(f);
  Case(s, sel, f);
  while (sym == Tok::bar) {
    Get();
    back->Put(Piece::Bar);
    Case(s, sel, f);
  }
  if (sym == Tok::elseKw) {
    Get();
    back->Put(Piece::CaseElse);
    StatSeq();
  }
  End();
  back->CaseEnd(f);
}

// WhileStat = "WHILE" Expr "DO" StatSeq "END" .
void WhileStat() {
  Expect(Tok::whileKw);
  back->Put(Piece::While);
  Flow f;
  back->WhileHead(f);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  back->WhileDo(x, f);
  Expect(Tok::doKw);
  back->Put(Piece::Do);
  StatSeq();
  End();
  back->WhileEnd(f);
}

// RepeatStat = "REPEAT" StatSeq "UNTIL" Expr .
void RepeatStat() {
  Expect(Tok::repeat);
  back->Put(Piece::Repeat);
  Flow f;
  back->RepeatHead(f);
  StatSeq();
  Expect(Tok::until);
  back->Put(Piece::Until);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  back->RepeatUntil(x, f);
}

// LoopStat = "LOOP" StatSeq "END" .
void LoopStat() {
  Expect(Tok::loop);
  back->Put(Piece::Loop);
  Flow f;
  back->LoopHead(f);
  StatSeq();
  End();
  back->LoopEnd(f);
}

// ForStat = "FOR" ident ":=" Expr "TO" Expr [ "BY" ConstExpr ] "DO" StatSeq "END" .
void ForStat() {
  Expect(Tok::forKw);
  back->Put(Piece::For);
  Ident v;
  GetIdent(v);
  if (!SymTab::Lookup(v.View())) {
    SemError(201);
  } else {
    std::int32_t k = SymTab::SymKind(v.View());
    if (k == SymTab::VarSym || k == SymTab::FieldSym)
      CheckForBound(SymTab::SymType(v.View()));
    else
      SemError(220);
  }
  Expect(Tok::becomes);
  back->Put(Piece::Becomes);
  TypeHandle a;
  Operand start;
  Expr(a, start);
  CheckForBound(a);
  back->ForStart(v.View(), a, start);
  Expect(Tok::to);
  back->Put(Piece::To);
  TypeHandle b;
  Operand limit;
  Expr(b, limit);
  CheckForBound(b);
  Flow f;
  bool hasBy = sym == Tok::by;
  Operand step;
  if (hasBy) {
    Get();
    back->Put(Piece::By);
    TypeHandle st;
    ConstExpr(st, step);
    CheckForBound(st);
  }
  if (int e = back->ForStep(hasBy, step, f)) SemError(e);
  Expect(Tok::doKw);
  back->Put(Piece::Do);
  back->ForBody(f);
  StatSeq();
  End();
  back->ForEnd(v.View(), limit, f);
}

// WithStat = "WITH" Design "DO" StatSeq "END" .
void WithStat() {
  Expect(Tok::with);
  back->Put(Piece::With);
  TypeHandle t;
  std::int32_t k;
  Operand x;
  Ident name;
  bool selector;
  Design(t, k, x, name, selector);
  bool scope = false;
  if (t != -1) {
    scope = SymTab::PushRecord(t);
    if (!scope) SemError(215);
  }
  if (int e = back->WithOpen(scope)) SemError(e);
  Expect(Tok::doKw);
  back->Put(Piece::Do);
  StatSeq();
  End();
  if (scope) SymTab::PopScope();
  back->WithClose(scope);
}

// Stat = [ Assign | IfStat | CaseStat | WhileStat | RepeatStat | LoopStat | ForStat | WithStat | "EXIT" ] .
void Stat() {
  if (!In(3, sym)) return;
  switch (sym) {
    case Tok::ident: Assign(); break;
    case Tok::ifKw: IfStat(); break;
    case Tok::caseKw: CaseStat(); break;
    case Tok::whileKw: WhileStat(); break;
    case Tok::repeat: RepeatStat(); break;
    case Tok::loop: LoopStat(); break;
    case Tok::forKw: ForStat(); break;
    case Tok::with: WithStat(); break;
    case Tok::exit:
      Get();
      back->Put(Piece::Exit);
      if (int e = back->Exit()) SemError(e);
      break;
    default: break;
  }
}

}  // namespace

// StatSeq = Stat { ";" Stat } .
void StatSeq() {
  Stat();
  while (sym == Tok::semicolon) {
    Get();
    back->Put(Piece::StatSemi);
    Stat();
  }
}

}  // namespace Parser
