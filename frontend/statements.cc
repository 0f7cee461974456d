// Statement sequences, assignment and the structured statements.
#include "frontend/grammar.h"
#include "frontend/parser.h"
#include "frontend/stack_guard.h"
#include "symtab/symtab.h"

namespace Parser {

namespace {

void Stat();

// The tokens that may follow a statement.
constexpr TokenSet statementEnd{Tok::semicolon, Tok::end, Tok::elseKw, Tok::elsif, Tok::until, Tok::bar};

void CheckCondition(TypeHandle c) {
  if (!SymTab::BoolCheck(c)) {
    SemError(Err::booleanConditionRequired);
    BlameFound(c);
  }
}

// A FOR bound or step that is not a whole number: Err::forNeedsIntegers.
void CheckForBound(TypeHandle t) {
  if (t != -1 && !SymTab::IsIntFamily(t)) {
    SemError(Err::forNeedsIntegers);
    BlameFound(t);
  }
}

// The assignment that does what the standard procedure name does to its
// argument arg (more: it has a second one, not read), or empty.
void CallForm(std::string_view name, std::string_view arg, bool more, Text<96>& form) {
  std::string_view op = name == "INC" ? " + " : name == "DEC" ? " - " : "";
  if (op.empty() || arg.empty()) return;
  Assign(arg, form);
  Append(form, " := ");
  Append(form, arg);
  Append(form, op);
  Append(form, more ? "n" : "1");
}

// The errors of the statement that starts at head, newest first: f(i) for
// each while it returns FALSE. Errors are marked in the order of the source.
template <typename F>
void StatementErrors(const Scanner::Token& head, F f) {
  for (std::int32_t i = Errors::Count() - 1; i >= 0; --i) {
    std::int32_t pos = Errors::Where(i).pos;
    if (pos < head.pos || f(i, pos)) return;
  }
}

// A statement at head that calls name: the culprit of the call gets the
// assignment that does the same where there is one. open: the "(" after the
// name; the grammar has read the arguments as an expression.
void CallStatement(std::string_view name, const Scanner::Token& head, const Scanner::Token& open) {
  const Scanner::Token& last = Scanner::last;
  bool closed = last.len == 1 && Scanner::CharAt(last.pos) == ')';
  std::int32_t from = open.pos + 1, to = closed ? last.pos : last.pos + last.len;
  std::string_view arg = to > from ? Scanner::Slice(from, to - from) : std::string_view();
  while (!arg.empty() && (arg.front() == ' ' || arg.front() == '\t')) arg.remove_prefix(1);
  while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t')) arg.remove_suffix(1);
  StatementErrors(head, [&](std::int32_t i, std::int32_t) {
    Errors::Culprit* c = Errors::BlameAt(i);
    if (c->about != Errors::About::Call) return false;
    CallForm(name, arg, sym == Tok::comma, c->form);
    return true;
  });
}

// What a name of kind k is, when it is assigned to and no variable.
std::string_view TargetWord(std::int32_t k) {
  switch (k) {
    case SymTab::ConstSym: return "constant";
    case SymTab::TypeSym:
    case SymTab::PredefSym: return "type";
    case SymTab::ModuleSym: return "module";
    default: return {};
  }
}

// Assign = Design ":=" Expr .
void Assign() {
  const Scanner::Token head = Scanner::ahead;
  TypeHandle d;
  std::int32_t k;
  Value x;
  std::string_view name;
  bool selector;
  Design(d, k, x, name, selector);
  tr->DesignEnd(DesignUse::Target, d, x);
  const Scanner::Token open = Scanner::ahead;
  bool call = sym == Tok::lparen;
  // "=" for ":=": the error of the missing ":=" says so, and the type error
  // of the comparison read instead follows from it.
  bool equal = sym == Tok::eql;
  // An unknown name that stands alone as a statement: a procedure called
  // without arguments (WriteLn).
  if (k == -1 && !selector && statementEnd.Has(sym)) Called(head);
  const std::int32_t before = equal ? Errors::Count() : 0;
  Take(Tok::becomes, Piece::Becomes);
  if (equal && Errors::Count() > before) {
    Errors::Culprit* c = Errors::BlameAt(before);
    Assign(":=", c->suggestion);
    c->heads = true;
  }
  TypeHandle s;
  Value v;
  Expr(s, v);
  if (d == -1 || k == SymTab::VarSym || k == SymTab::FieldSym || k == SymTab::ImportSym) {
    if (!SymTab::Assignable(s, d)) {
      SemError(Err::incompatibleAssignment);
      BlameTypes(Tok::becomes, d, s);
    }
  } else {
    SemError(Err::incompatibleAssignment);
    if (Errors::Culprit* c = Blame(Errors::About::Target)) {
      c->at = ExtentOf(head);
      Assign(name, c->name);
      Assign(TargetWord(k), c->word);
      // An error the translation raised at the name is about the same mistake.
      StatementErrors(head, [&](std::int32_t i, std::int32_t pos) {
        if (pos == head.pos && i + 1 < Errors::Count()) Errors::BlameAt(i)->repeat = true;
        return false;
      });
    }
  }
  if (int e = tr->Assignment(name, selector, k, d, s, v)) SemError(e);
  if (int e = tr->Store(x, d, s, v)) SemError(e);
  if (call) CallStatement(name, head, open);
}

// IfStat = "IF" Expr "THEN" StatSeq { "ELSIF" Expr "THEN" StatSeq } [ "ELSE" StatSeq ] "END" .
void IfStat() {
  Take(Tok::ifKw, Piece::If);
  TypeHandle c;
  Value x;
  Expr(c, x);
  CheckCondition(c);
  // f links the translator calls of this one statement. It is local, so a nested IF has its own.
  FlowState* f = tr->IfThen(x);
  Take(Tok::then, Piece::Then);
  StatSeq();
  while (sym == Tok::elsif) {
    Pass(Piece::Elsif);
    // Called before the condition is parsed, and ElsifThen after it, so the translator can act on
    // both sides of the expression.
    tr->IfElsif(f);
    Expr(c, x);
    CheckCondition(c);
    tr->ElsifThen(f, x);
    Take(Tok::then, Piece::Then);
    StatSeq();
  }
  // Noted before Pass moves on to the next symbol, because IfEnd needs it after the ELSE part has
  // been parsed.
  bool hadElse = sym == Tok::elseKw;
  if (hadElse) {
    Pass(Piece::Else);
    tr->IfElse(f);
    StatSeq();
  }
  Take(Tok::end, Piece::End);
  tr->IfEnd(f, hadElse);
}

// Labels = ConstExpr [ ".." ConstExpr ] .
void Labels(TypeHandle s, const Value& sel, FlowState* arm) {
  TypeHandle l, h = -1;
  Value lo, hi;
  ConstExpr(l, lo);
  if (!SymTab::EqCheck(l, s)) {
    SemError(Err::incompatibleComparison);
    BlameTypes(-1, l, s);
  }
  bool range = sym == Tok::upto;
  if (range) {
    Pass(Piece::Range);
    ConstExpr(h, hi);
    if (!SymTab::EqCheck(h, s)) {
      SemError(Err::incompatibleComparison);
      BlameTypes(-1, h, s);
    }
  }
  tr->CaseLabel(arm, sel, s, l, lo, range, hi);
}

// Case = [ LabelList ":" StatSeq ] .   LabelList = Labels { "," Labels } .
void Case(TypeHandle s, const Value& sel, FlowState* stat) {
  // An arm may be empty: in "OF | 1: S | END" Case runs three times, but only the middle run makes
  // an arm.
  if (!exprStart.Has(sym)) return;
  FlowState* arm = tr->CaseArm();
  Labels(s, sel, arm);
  while (sym == Tok::comma) {
    Pass(Piece::Comma);
    Labels(s, sel, arm);
  }
  Take(Tok::colon, Piece::Colon);
  // Comes after the whole label list, so that all labels of the arm, as in "1, 3..5:", lead to the
  // same statements.
  tr->CaseMatch(arm);
  StatSeq();
  tr->CaseArmEnd(stat, arm);
}

// CaseStat = "CASE" Expr "OF" Case { "|" Case } [ "ELSE" StatSeq ] "END" .
void CaseStat() {
  Take(Tok::caseKw, Piece::Case);
  TypeHandle s;
  Value sel;
  Expr(s, sel);
  if (int e = tr->CaseSelector(s, sel)) SemError(e);
  Take(Tok::of, Piece::CaseOf);
  FlowState* f = tr->CaseHead();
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
  tr->CaseEnd(f);
}

// WhileStat = "WHILE" Expr "DO" StatSeq "END" .
void WhileStat() {
  Take(Tok::whileKw, Piece::While);
  // Must precede the condition, which is evaluated again on each round; WhileDo follows once its
  // value is known.
  FlowState* f = tr->WhileHead();
  TypeHandle c;
  Value x;
  Expr(c, x);
  CheckCondition(c);
  tr->WhileDo(f, x);
  Take(Tok::doKw, Piece::Do);
  StatSeq();
  Take(Tok::end, Piece::End);
  tr->WhileEnd(f);
}

// RepeatStat = "REPEAT" StatSeq "UNTIL" Expr .
void RepeatStat() {
  Take(Tok::repeat, Piece::Repeat);
  FlowState* f = tr->RepeatHead();
  StatSeq();
  Take(Tok::until, Piece::Until);
  TypeHandle c;
  Value x;
  Expr(c, x);
  CheckCondition(c);
  // The condition stands behind the body here, so it reaches the translator only with this closing
  // call.
  tr->RepeatUntil(f, x);
}

// LoopStat = "LOOP" StatSeq "END" .
void LoopStat() {
  Take(Tok::loop, Piece::Loop);
  FlowState* f = tr->LoopHead();
  StatSeq();
  Take(Tok::end, Piece::End);
  tr->LoopEnd(f);
}

// ForStat = "FOR" ident ":=" Expr "TO" Expr [ "BY" ConstExpr ] "DO" StatSeq "END" .
void ForStat() {
  Take(Tok::forKw, Piece::For);
  Ident v;
  GetIdent(v);
  std::int32_t row = SymTab::Find(v.View());
  if (row < 0) {
    NameError(Err::undeclaredIdentifier);
  } else {
    std::int32_t k = SymTab::KindOf(row);
    if (k == SymTab::VarSym || k == SymTab::FieldSym)
      CheckForBound(SymTab::TypeOf(row));
    else
      SemError(Err::forNeedsIntegers);
  }
  Take(Tok::becomes, Piece::Becomes);
  TypeHandle a;
  Value start;
  Expr(a, start);
  CheckForBound(a);
  FlowState* f = tr->ForStart(v.View(), a, start);
  Take(Tok::to, Piece::To);
  TypeHandle b;
  Value limit;
  Expr(b, limit);
  CheckForBound(b);
  bool hasBy = sym == Tok::by;
  Value step;
  if (hasBy) {
    Pass(Piece::By);
    TypeHandle st;
    ConstExpr(st, step);
    CheckForBound(st);
  }
  if (int e = tr->ForStep(f, hasBy, step)) SemError(e);
  Take(Tok::doKw, Piece::Do);
  tr->ForBody(f);
  StatSeq();
  Take(Tok::end, Piece::End);
  tr->ForEnd(f, v.View(), limit);
}

// WithStat = "WITH" Design "DO" StatSeq "END" .
void WithStat() {
  Take(Tok::with, Piece::With);
  TypeHandle t;
  std::int32_t k;
  Value x;
  std::string_view name;
  bool selector;
  Design(t, k, x, name, selector);
  tr->DesignEnd(DesignUse::With, t, x);
  bool scope = false;
  if (t != -1) {
    scope = SymTab::PushRecord(t);
    if (!scope) {
      SemError(Err::notRecordType);
      BlameFound(t);
    }
  }
  if (scope) sink->OpensRecord(t);
  if (int e = tr->WithOpen(scope)) SemError(e);
  Take(Tok::doKw, Piece::Do);
  StatSeq();
  Take(Tok::end, Piece::End);
  if (scope) {
    SymTab::PopScope();
    sink->ClosesRecord();
  }
  tr->WithClose(scope);
}

// Stat = [ Assign | IfStat | CaseStat | WhileStat | RepeatStat | LoopStat | ForStat | WithStat | "EXIT" ] .
void Stat() {
  // Held until the statement ends, so nested statements add up while those in a sequence do not:
  // "a; b; c" uses one level at a time.
  StackGuard::Level level;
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
      // Exit gets no FlowState, unlike the loop calls; a nonzero result is an error number.
      if (int e = tr->Exit()) SemError(e);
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
    Errors::Boundary();
    Stat();
  }
}

}  // namespace Parser
