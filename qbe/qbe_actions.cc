/*
 * Turns a module into QBE IL in one pass, driven by the parser: Parse hands a Translate to the
 * grammar, which calls its hooks as it recognises each construct. Expression hooks leave the text
 * of a value in an Operand; statement hooks take such texts and write instructions, jumps and
 * labels through QbeGen. The labels of a structured statement travel in its Flow from one hook to
 * the next, so the hooks depend on being called in source order.
 */
#include "qbe/qbe_actions.h"

#include "frontend/actions.h"
#include "frontend/parser.h"
#include "frontend/tokens.h"
#include "qbe/qbegen.h"
#include "symtab/symtab.h"

namespace TolvarP {

namespace {

using Parser::Flow;
using Parser::TypeHandle;

constexpr int NotSupported = 230;  // "construct not supported in scalar subset"

bool IsReal(TypeHandle t) { return SymTab::ClassOf(t) == SymTab::RealClass; }

// The real forms of a comparison. Its checks admit a real only beside a real
// or beside an operand without a type (NIL, a module name, an earlier error),
// whose operand is "0": a real on either side then takes the real forms, so
// that a real temporary is never compared as a word.
bool RealCompare(TypeHandle a, TypeHandle b) {
  // REAL with REAL, REAL with -1 and -1 with REAL give true; REAL beside an INTEGER gives false.
  return (IsReal(a) && (b == -1 || IsReal(b))) || (a == -1 && IsReal(b));
}

bool IsScalar(TypeHandle t) {
  switch (SymTab::ClassOf(t)) {
    case SymTab::IntClass:
    case SymTab::RealClass:
    case SymTab::BoolClass:
    case SymTab::CharClass:
    case SymTab::EnumClass: return true;
    default: return false;
  }
}

// A placeholder for a value that was rejected or is missing: later hooks can still use x as an
// operand.
void Zero(Operand& x) { Assign("0", x); }

// The QBE operation of a multiplying or adding operator, by its token, and
// whether it takes the real form when the result is REAL.
struct Operation {
  int op;
  const char* name;
  bool realForm;
};
// "/" and DIV share the name div; realForm tells them apart, so only "/" can divide as reals.
constexpr Operation operations[] = {{Tok::times, "mul", true}, {Tok::slash, "div", true}, {Tok::div, "div", false},
                                    {Tok::mod, "rem", false},  {Tok::andKw, "and", false}, {Tok::plus, "add", true},
                                    {Tok::minus, "sub", true}, {Tok::orKw, "or", false}};

const Operation& OperationOf(int op) {
  for (const Operation& o : operations)
    if (o.op == op) return o;
  return operations[std::size(operations) - 1];
}

class Translate final : public Parser::Actions {
 public:
  void OpenModule(std::string_view name, std::string_view) override { QbeGen::OpenModule(name); }
  void BeginBody() override { QbeGen::BeginBody(); }
  void CloseModule() override { QbeGen::EndModule(); }

  // A data object named main would clash with the function $main.
  int DataName(std::string_view name) override { return name == "main" ? NotSupported : 0; }

  int ConstDecl(std::string_view name, TypeHandle t, const Operand& value) override {
    int e = 0;
    // A rejected constant is still declared below; the error goes back to the grammar only as the
    // result.
    if (SymTab::ClassOf(t) == SymTab::StringClass || !QbeGen::IsImm(value.View())) e = NotSupported;
    QbeGen::DeclConst(name, value.View(), t);
    return e;
  }
  void EnumConst(std::string_view name, int ordinal, TypeHandle t) override {
    Operand v;
    QbeGen::IntStr(ordinal, v);
    QbeGen::DeclConst(name, v.View(), t);
  }
  int VarType(TypeHandle t) override { return IsScalar(t) ? 0 : NotSupported; }
  void DeclVars(TypeHandle t) override {
    Ident name;
    // The names of one declaration list wait in the symbol table until their type is known, then
    // all get the same t.
    for (std::uint32_t i = 0; i < SymTab::PendCount(); ++i) {
      SymTab::PendName(i, name);
      QbeGen::DeclVar(name.View(), t);
    }
  }
  void BoundsBegin() override { QbeGen::MuteEnter(); }
  void BoundsEnd() override { QbeGen::MuteExit(); }

  int Literal(int sym, std::string_view text, TypeHandle, Operand& x) override {
    if (sym == Tok::number) {
      QbeGen::NormInt(text, x);
    } else if (sym == Tok::real) {
      QbeGen::NormReal(text, x);
    } else if (text.size() <= 3) {
      // The cast keeps a byte above 127 positive where char is signed: byte 200 becomes 200, not
      // -56.
      QbeGen::IntStr(static_cast<unsigned char>(QbeGen::CharVal(text)), x);
    } else {
      Zero(x);
      return NotSupported;
    }
    return 0;
  }
  void NoValue(Operand& x) override { Zero(x); }
  int SetLiteral(Operand& x) override {
    Zero(x);
    return NotSupported;
  }
  void Not(TypeHandle result, const Operand& in, Operand& x) override {
    if (result == -1)
      Zero(x);
    else
      QbeGen::NotQ(in.View(), x);
  }
  void Negate(TypeHandle term, Operand& x) override {
    Operand r;
    // An immediate is folded without an instruction; anything else needs one, whose form follows
    // the operand's type. The result goes to r first because x is still being read.
    if (QbeGen::IsImm(x.View()))
      QbeGen::NegFold(x.View(), r);
    else
      QbeGen::NegQ(x.View(), r, IsReal(term));
    x = r;
  }
  void MulOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Binary(op, result, x, y); }
  void AddOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Binary(op, result, x, y); }
  int Relation(int rel, TypeHandle left, TypeHandle right, bool ok, Operand& x, const Operand& y) override {
    // IN gives 230 only when its own check passed. After a failed check every relation yields "0"
    // and no further error from here.
    if (rel == Tok::in || !ok) {
      Zero(x);
      return rel == Tok::in && ok ? NotSupported : 0;
    }
    Operand r;
    QbeGen::Cmp(rel, x.View(), y.View(), r, RealCompare(left, right));
    x = r;
    return 0;
  }
  int DesignName(std::string_view name, bool found, std::int32_t kind, TypeHandle& t, Operand& x) override {
    // Set first, so that each path below that loads nothing still leaves a usable operand.
    Zero(x);
    if (!found) return 0;
    switch (kind) {
      case SymTab::ConstSym:
        // The two truth values become immediates and also set the caller's t; other scalar
        // constants are loaded by name, as variables are.
        if (SymTab::Equal(name, "TRUE") || SymTab::Equal(name, "FALSE")) {
          t = SymTab::BoolType();
          ::Assign(SymTab::Equal(name, "TRUE") ? "1" : "0", x);
        } else if (t != -1 && IsScalar(t)) {
          QbeGen::LoadVar(name, IsReal(t), x);
        }
        return 0;
      case SymTab::VarSym:
        if (!IsScalar(t)) return NotSupported;
        QbeGen::LoadVar(name, IsReal(t), x);
        return 0;
      case SymTab::ImportSym: return NotSupported;
      // Inside a WITH that opened a scope, WithOpen has already returned 230, so its fields add no
      // error of their own.
      case SymTab::FieldSym: return QbeGen::NoQbe() ? 0 : NotSupported;
      default: return 0;
    }
  }
  int Selector(bool ok, Operand& x) override {
    // Discards what DesignName loaded, even for a valid selector, so the name alone never stands
    // for the selected part.
    Zero(x);
    return ok ? NotSupported : 0;
  }

  int Assign(std::string_view name, bool selector, std::int32_t kind, TypeHandle d, TypeHandle s,
             const Operand& v) override {
    // Anything else stores nothing: a target with a selector would otherwise overwrite the plain
    // variable of that name.
    if (!selector && kind == SymTab::VarSym) {
      // For a REAL target and an integer source, the value is converted into c first and c is
      // stored in the real form.
      if (d != -1 && IsReal(d) && SymTab::IsIntFamily(s)) {
        Operand c;
        QbeGen::ConvIR(v.View(), c);
        QbeGen::StoreVar(name, c.View(), true);
      } else {
        QbeGen::StoreVar(name, v.View(), IsReal(d));
      }
    }
    return kind == SymTab::ImportSym ? NotSupported : 0;
  }

  // IF: l1 then, l2 else, l3 end.
  void IfThen(const Operand& c, Flow& f) override {
    QbeGen::NewLabel(f.l1);
    QbeGen::NewLabel(f.l2);
    QbeGen::NewLabel(f.l3);
    // Branch reads l1 and l2, so the labels must exist by now. IF a THEN S ELSIF b THEN T END
    // gives: jnz a, l1, l2; l1: S; jmp l3; l2: jnz b, new l1, new l2; new l1: T; new l2: l3.
    Branch(c, f);
  }
  // Closes the arm before and opens l2, in which the next condition is computed. This has to
  // happen before ElsifThen replaces l2.
  void IfElsif(Flow& f) override { JumpOn(f.l3, f.l2); }
  void ElsifThen(const Operand& c, Flow& f) override {
    // A label may be placed only once, so each ELSIF needs its own pair; l3 is kept as the common
    // end.
    QbeGen::NewLabel(f.l1);
    QbeGen::NewLabel(f.l2);
    Branch(c, f);
  }
  void IfElse(Flow& f) override { JumpOn(f.l3, f.l2); }
  void IfEnd(Flow& f, bool hadElse) override {
    // With an ELSE, IfElse has already placed l2, and a second placement would define the label
    // twice.
    if (!hadElse) QbeGen::EmitLabel(f.l2.View());
    QbeGen::EmitLabel(f.l3.View());
  }

  // WHILE: l1 head, l2 body, l3 exit.
  void WhileHead(Flow& f) override {
    QbeGen::NewLabel(f.l1);
    QbeGen::NewLabel(f.l2);
    QbeGen::NewLabel(f.l3);
    // Placed before the condition is parsed, so that the jump back from WhileEnd computes it
    // again.
    QbeGen::EmitLabel(f.l1.View());
  }
  void WhileDo(const Operand& c, Flow& f) override {
    QbeGen::Jnz(c.View(), f.l2.View(), f.l3.View());
    QbeGen::EmitLabel(f.l2.View());
  }
  void WhileEnd(Flow& f) override { JumpOn(f.l1, f.l3); }

  // REPEAT and LOOP: l1 head, l2 exit.
  void RepeatHead(Flow& f) override { Head(f); }
  void RepeatUntil(const Operand& c, Flow& f) override {
    // The targets are the other way round than in WHILE: a true condition leaves through l2, a
    // false one goes back to l1.
    QbeGen::Jnz(c.View(), f.l2.View(), f.l1.View());
    QbeGen::EmitLabel(f.l2.View());
  }
  void LoopHead(Flow& f) override {
    Head(f);
    // Lets Exit find the label of the innermost LOOP; LoopEnd pops it, so pushes and pops nest
    // like the statements.
    QbeGen::PushLoop(f.l2.View());
  }
  void LoopEnd(Flow& f) override {
    JumpOn(f.l1, f.l2);
    QbeGen::PopLoop();
  }
  int Exit() override {
    Operand target, fresh;
    if (!QbeGen::TopLoop(target)) return NotSupported;
    QbeGen::Jmp(target.View());
    // A QBE block ends at its jump, so statements written after EXIT need a label of their own,
    // even though nothing jumps to it.
    QbeGen::NewLabel(fresh);
    QbeGen::EmitLabel(fresh.View());
    return 0;
  }

  // FOR: l1 body, l2 condition, l3 exit.
  void ForStart(std::string_view v, TypeHandle start, const Operand& value) override {
    QbeGen::StoreVar(v, SymTab::IsIntFamily(start) ? value.View() : "0", false);
  }
  int ForStep(bool hasBy, const Operand& step, Flow& f) override {
    ::Assign("1", f.step);
    f.down = false;
    if (!hasBy) return 0;
    // The step has to be an immediate, because its sign selects the comparison in ForEnd during
    // translation. On this error the step stays 1, upwards.
    if (!QbeGen::IsImm(step.View())) return NotSupported;
    ::Assign(step.View(), f.step);
    f.down = QbeGen::IsNeg(step.View());
    return 0;
  }
  void ForBody(Flow& f) override {
    QbeGen::NewLabel(f.l1);
    QbeGen::NewLabel(f.l2);
    QbeGen::NewLabel(f.l3);
    // The condition is tested before the first round, so a start beyond the limit runs the body
    // zero times.
    QbeGen::Jmp(f.l2.View());
    QbeGen::EmitLabel(f.l1.View());
  }
  void ForEnd(std::string_view v, const Operand& limit, Flow& f) override {
    // FOR i := 1 TO 3 stores 1 and enters at l2, the test; the body runs for 1, 2 and 3, then 4
    // fails the test and i keeps 4. The variable is loaded again at l2 because control arrives
    // there both from ForBody and from the addition above it.
    Operand t1, t2, t3, t4;
    QbeGen::LoadVar(v, false, t1);
    QbeGen::NewTemp(t2);
    QbeGen::Op3("add", t2.View(), t1.View(), f.step.View(), false);
    QbeGen::StoreVar(v, t2.View(), false);
    QbeGen::EmitLabel(f.l2.View());
    QbeGen::LoadVar(v, false, t3);
    QbeGen::NewTemp(t4);
    // Signed comparisons: with BY -2 from 5 TO 1 the test is >=, so 5, 3 and 1 pass and -1 ends
    // the loop.
    QbeGen::Op3(f.down ? "csgew" : "cslew", t4.View(), t3.View(), limit.View(), false);
    QbeGen::Jnz(t4.View(), f.l1.View(), f.l3.View());
    QbeGen::EmitLabel(f.l3.View());
  }

  // CASE: the statement's l1 is its end; an arm's l1 is its match, l2 its next.
  void CaseHead(Flow& f) override { QbeGen::NewLabel(f.l1); }
  void CaseArm(Flow& arm) override {
    QbeGen::NewLabel(arm.l1);
    QbeGen::NewLabel(arm.l2);
  }
  void CaseLabel(const Operand& sel, TypeHandle selType, TypeHandle labelType, const Operand& lo, bool range,
                 const Operand& hi, Flow& arm) override {
    // Each label writes one test that jumps to the arm's l1 on a match and otherwise falls into y,
    // where the next label's test goes. For labels 1, 5..7 and a selector of 6, the first test
    // fails, then 6 >= 5 and 6 <= 7 are both 1, their "and" is 1, and control goes to l1.
    bool real = RealCompare(selType, labelType);
    Operand c;
    if (range) {
      Operand a, b;
      QbeGen::Cmp(Tok::geq, sel.View(), lo.View(), a, real);
      QbeGen::Cmp(Tok::leq, sel.View(), hi.View(), b, real);
      QbeGen::NewTemp(c);
      QbeGen::Op3("and", c.View(), a.View(), b.View(), false);
    } else {
      QbeGen::Cmp(Tok::eql, sel.View(), lo.View(), c, real);
    }
    Operand y;
    QbeGen::NewLabel(y);
    QbeGen::Jnz(c.View(), arm.l1.View(), y.View());
    QbeGen::EmitLabel(y.View());
  }
  // Reached when no label matched: skips to l2, past the arm's statements, which begin at l1.
  void CaseMatch(Flow& arm) override { JumpOn(arm.l2, arm.l1); }
  // Leaves for the end of the whole statement, so an arm never runs on into the next; l2 then
  // opens whatever follows this arm.
  void CaseArmEnd(Flow& stat, Flow& arm) override { JumpOn(stat.l1, arm.l2); }
  void CaseEnd(Flow& f) override { QbeGen::EmitLabel(f.l1.View()); }

  int WithOpen(bool scope) override {
    if (!scope) return 0;
    // Paired with NoQbeExit in WithClose, which must get the same scope value or the two calls no
    // longer balance.
    QbeGen::NoQbeEnter();
    return NotSupported;
  }
  void WithClose(bool scope) override {
    if (scope) QbeGen::NoQbeExit();
  }

 private:
  // x := x op y into a new temporary, or "0" when the operation's check failed.
  static void Binary(int op, TypeHandle result, Operand& x, const Operand& y) {
    if (result == -1) {
      Zero(x);
      return;
    }
    const Operation& o = OperationOf(op);
    Operand d;
    QbeGen::NewTemp(d);
    // The real form needs both an operator that has one and a REAL result, so DIV and MOD stay in
    // the integer form. x is still an input here and takes the new temporary only afterwards.
    QbeGen::Op3(o.name, d.View(), x.View(), y.View(), o.realForm && IsReal(result));
    x = d;
  }
  // jnz c, then, else; then the then-label.
  static void Branch(const Operand& c, Flow& f) {
    QbeGen::Jnz(c.View(), f.l1.View(), f.l2.View());
    QbeGen::EmitLabel(f.l1.View());
  }
  // jmp target; then the label that opens the next block.
  static void JumpOn(const Operand& target, const Operand& next) {
    // The two belong together: after a jump, QBE accepts no instruction until a label starts a new
    // block.
    QbeGen::Jmp(target.View());
    QbeGen::EmitLabel(next.View());
  }
  static void Head(Flow& f) {
    QbeGen::NewLabel(f.l1);
    QbeGen::NewLabel(f.l2);
    QbeGen::EmitLabel(f.l1.View());
  }
};

}  // namespace

void Parse() {
  // Translate has no fields of its own; what outlasts a hook is kept in QbeGen, the symbol table
  // or the grammar's operands and Flow records.
  Translate back;
  Parser::Parse(back);
}

}  // namespace TolvarP
