// Statement sequences, assignment and the structured statements.
#include "frontend/grammar.h"
#include "frontend/parser.h"
#include "frontend/stack_guard.h"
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

// Assign = Design ":=" Expr .
void Assign() {
  TypeHandle d;
  std::int32_t k;
  Operand x;
  Ident name;
  bool selector;
  Design(d, k, x, name, selector);
  Take(Tok::becomes, Piece::Becomes);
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
  Take(Tok::ifKw, Piece::If);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  Flow f;
  back->IfThen(x, f);
  Take(Tok::then, Piece::Then);
  StatSeq();
  while (sym == Tok::elsif) {
    Pass(Piece::Elsif);
    back->IfElsif(f);
    Expr(c, x);
    CheckCondition(c);
    back->ElsifThen(x, f);
    Take(Tok::then, Piece::Then);
    StatSeq();
  }
  bool hadElse = sym == Tok::elseKw;
  if (hadElse) {
    Pass(Piece::Else);
    back->IfElse(f);
    StatSeq();
  }
  Take(Tok::end, Piece::End);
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
    Pass(Piece::Range);
    ConstExpr(h, hi);
    if (!SymTab::EqCheck(h, s)) SemError(213);
  }
  back->CaseLabel(sel, s, l, lo, range, hi, arm);
}

// Case = [ LabelList ":" StatSeq ] .   LabelList = Labels { "," Labels } .
void Case(TypeHandle s, const Operand& sel, Flow& stat) {
  if (!exprStart.Has(sym)) return;
  Flow arm;
  back->CaseArm(arm);
  Labels(s, sel, arm);
  while (sym == Tok::comma) {
    Pass(Piece::Comma);
    Labels(s, sel, arm);
  }
  Take(Tok::colon, Piece::Colon);
  back->CaseMatch(arm);
  StatSeq();
  back->CaseArmEnd(stat, arm);
}

// CaseStat = "CASE" Expr "OF" Case { "|" Case } [ "ELSE" StatSeq ] "END" .
void CaseStat() {
  Take(Tok::caseKw, Piece::Case);
  TypeHandle s;
  Operand sel;
  Expr(s, sel);
  Take(Tok::of, Piece::CaseOf);
  Flow f;
  back->CaseHead(f);
  Case(s, sel, f);
  while (sym == Tok::bar) {
    Pass(Piece::Bar);
    Case(s, sel, f);
  }
  if (sym == Tok::elseKw) {
    Pass(Piece::CaseElse);
    StatSeq();
  }
  Take(Tok::end, Piece::End);
  back->CaseEnd(f);
}

// WhileStat = "WHILE" Expr "DO" StatSeq "END" .
void WhileStat() {
  Take(Tok::whileKw, Piece::While);
  Flow f;
  back->WhileHead(f);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  back->WhileDo(x, f);
  Take(Tok::doKw, Piece::Do);
  StatSeq();
  Take(Tok::end, Piece::End);
  back->WhileEnd(f);
}

// RepeatStat = "REPEAT" StatSeq "UNTIL" Expr .
void RepeatStat() {
  Take(Tok::repeat, Piece::Repeat);
  Flow f;
  back->RepeatHead(f);
  StatSeq();
  Take(Tok::until, Piece::Until);
  TypeHandle c;
  Operand x;
  Expr(c, x);
  CheckCondition(c);
  back->RepeatUntil(x, f);
}

// LoopStat = "LOOP" StatSeq "END" .
void LoopStat() {
  Take(Tok::loop, Piece::Loop);
  Flow f;
  back->LoopHead(f);
  StatSeq();
  Take(Tok::end, Piece::End);
  back->LoopEnd(f);
}

// ForStat = "FOR" ident ":=" Expr "TO" Expr [ "BY" ConstExpr ] "DO" StatSeq "END" .
void ForStat() {
  Take(Tok::forKw, Piece::For);
  Ident v;
  GetIdent(v);
  std::int32_t row = SymTab::Find(v.View());
  if (row < 0) {
    SemError(201);
  } else {
    std::int32_t k = SymTab::KindOf(row);
    if (k == SymTab::VarSym || k == SymTab::FieldSym)
      CheckForBound(SymTab::TypeOf(row));
    else
      SemError(220);
  }
  Take(Tok::becomes, Piece::Becomes);
  TypeHandle a;
  Operand start;
  Expr(a, start);
  CheckForBound(a);
  back->ForStart(v.View(), a, start);
  Take(Tok::to, Piece::To);
  TypeHandle b;
  Operand limit;
  Expr(b, limit);
  CheckForBound(b);
  Flow f;
  bool hasBy = sym == Tok::by;
  Operand step;
  if (hasBy) {
    Pass(Piece::By);
    TypeHandle st;
    ConstExpr(st, step);
    CheckForBound(st);
  }
  if (int e = back->ForStep(hasBy, step, f)) SemError(e);
  Take(Tok::doKw, Piece::Do);
  back->ForBody(f);
  StatSeq();
  Take(Tok::end, Piece::End);
  back->ForEnd(v.View(), limit, f);
}

// WithStat = "WITH" Design "DO" StatSeq "END" .
void WithStat() {
  Take(Tok::with, Piece::With);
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
  Take(Tok::doKw, Piece::Do);
  StatSeq();
  Take(Tok::end, Piece::End);
  if (scope) SymTab::PopScope();
  back->WithClose(scope);
}

// Stat = [ Assign | IfStat | CaseStat | WhileStat | RepeatStat | LoopStat | ForStat | WithStat | "EXIT" ] .
void Stat() {
  StackGuard::Check();
  if (!statementStart.Has(sym)) return;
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
      Pass(Piece::Exit);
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
    Pass(Piece::StatSemi);
    Stat();
  }
}

}  // namespace Parser
