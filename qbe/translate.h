// The scalar translation of the grammar's hooks into QBE IL, shared by tolvar
// (which reports every construct outside the scalar subset) and by the
// whole-language translation of tolvar-cc, which extends it.
#pragma once

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/tokens.h"
#include "qbe/writer.h"
#include "symtab/symtab.h"

/// The labels of one structured statement, and a FOR statement's step:
///   IF     l1 then, l2 else, l3 end
///   WHILE  l1 head, l2 body, l3 exit
///   REPEAT and LOOP  l1 head, l2 exit
///   FOR    l1 body, l2 condition, l3 exit
///   CASE   the statement's l1 is its end; an arm's l1 is its match, l2 its next
struct Parser::FlowState {
  Qbe::Writer::Operand l1, l2, l3;
  Qbe::Writer::Operand step;
  bool down = false;
};

namespace Qbe::Scalar {

using Parser::FlowState;
using Parser::TypeHandle;
using Writer::Operand;

inline constexpr int NotSupported = Err::notInScalarSubset;

inline bool IsReal(TypeHandle t) { return SymTab::ClassOf(t) == SymTab::RealClass; }

// The real forms of a comparison. Its checks admit a real only beside a real
// or beside an operand without a type (NIL, a module name, an earlier error),
// whose operand is "0": a real on either side then takes the real forms, so
// that a real temporary is never compared as a word.
inline bool RealCompare(TypeHandle a, TypeHandle b) {
  return (IsReal(a) && (b == -1 || IsReal(b))) || (a == -1 && IsReal(b));
}

inline bool IsScalarClass(std::int32_t c) {
  switch (c) {
    case SymTab::IntClass:
    case SymTab::RealClass:
    case SymTab::BoolClass:
    case SymTab::CharClass:
    case SymTab::EnumClass: return true;
    default: return false;
  }
}

inline bool IsScalar(TypeHandle t) { return IsScalarClass(SymTab::ClassOf(t)); }

// x := a one-character operand ("0", "1"), set in place: the general Assign
// searches its source for a NUL and copies through a call, many times the
// cost of two stores for an operand that every designator starts from
// (-1.56 M instructions, 3.3% of tolvar's, on the 510 KiB bench module).
inline void Digit(char d, Operand& x) {
  x.s[0] = d;
  x.n = 1;
}

inline void Zero(Operand& x) { Digit('0', x); }

// The QBE operation of a multiplying or adding operator and whether it takes
// the real form when the result is REAL, in a table indexed by the operator's
// token.
struct Operation {
  Writer::Word name;
  bool realForm;
};

inline constexpr std::array<Operation, Tok::Count> operations = [] {
  std::array<Operation, Tok::Count> a{};
  a[Tok::times] = {"mul", true};
  a[Tok::slash] = {"div", true};
  a[Tok::div] = {"div", false};
  a[Tok::mod] = {"rem", false};
  a[Tok::andKw] = {"and", false};
  a[Tok::plus] = {"add", true};
  a[Tok::minus] = {"sub", true};
  a[Tok::orKw] = {"or", false};
  return a;
}();

static_assert(std::is_same_v<Parser::Value, Operand>, "the grammar carries IL operands");

/// The states of the structured statements open at one time, as a stack that
/// nests like them. It grows in blocks that never move, so a state handed to
/// the grammar stays where it is, and its blocks are kept for the next
/// statements: a state costs no allocation once the depth has been reached.
class FlowStack {
 public:
  FlowState* Open() {
    std::size_t block = depth / StatesPerBlock;
    if (block == blocks.size()) blocks.push_back(std::make_unique<FlowState[]>(StatesPerBlock));
    // A reused state keeps its old texts: every hook sets a label or the
    // step before it is read.
    FlowState* f = &blocks[block][depth % StatesPerBlock];
    ++depth;
    return f;
  }
  void Close() {
    if (depth > 0) --depth;
  }

 private:
  static constexpr std::size_t StatesPerBlock = 64;
  std::vector<std::unique_ptr<FlowState[]>> blocks;
  std::size_t depth = 0;
};

class Translate : public Parser::Translation {
 public:
  void OpenModule(std::string_view name) override { Writer::OpenModule(name); }
  void BeginBody() override { Writer::BeginBody(); }
  void CloseModule() override { Writer::EndModule(); }

  // A data object named main would clash with the function $main.
  int DataName(std::string_view name) override { return name == "main" ? NotSupported : 0; }

  int ConstDecl(std::string_view name, TypeHandle t, const Operand& value) override {
    int e = 0;
    if (SymTab::ClassOf(t) == SymTab::StringClass || !Writer::IsImm(value.View())) e = NotSupported;
    Writer::DeclConst(name, value.View(), t);
    return e;
  }
  void EnumConst(std::string_view name, int ordinal, TypeHandle t) override {
    Operand v;
    Writer::IntStr(ordinal, v);
    Writer::DeclConst(name, v.View(), t);
  }
  int VarType(TypeHandle t) override { return IsScalar(t) ? 0 : NotSupported; }
  void DeclVars(TypeHandle t) override {
    Ident name;
    for (std::uint32_t i = 0; i < SymTab::PendCount(); ++i) {
      SymTab::PendName(i, name);
      Writer::DeclVar(name.View(), t);
    }
  }
  void BoundsBegin() override { Writer::MuteEnter(); }
  void BoundsEnd() override { Writer::MuteExit(); }

  int Literal(int sym, std::string_view text, TypeHandle, Operand& x) override {
    if (sym == Tok::number) {
      Writer::NormInt(text, x);
    } else if (sym == Tok::real) {
      Writer::NormReal(text, x);
    } else if (text.size() <= 3) {
      Writer::IntStr(static_cast<unsigned char>(Writer::CharVal(text)), x);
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
      Writer::NotQ(in, x);
  }
  void Negate(TypeHandle term, Operand& x) override {
    Operand r;
    if (Writer::IsImm(x.View()))
      Writer::NegFold(x.View(), r);
    else
      Writer::NegQ(x, r, IsReal(term));
    x = r;
  }
  void MulOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Binary(op, result, x, y); }
  void AddOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Binary(op, result, x, y); }
  int Relation(int rel, TypeHandle left, TypeHandle right, bool ok, Operand& x, const Operand& y) override {
    if (rel == Tok::in || !ok) {
      Zero(x);
      return rel == Tok::in && ok ? NotSupported : 0;
    }
    Operand r;
    Writer::Cmp(rel, x, y, r, RealCompare(left, right));
    x = r;
    return 0;
  }
  int DesignName(std::string_view name, bool found, std::int32_t kind, TypeHandle& t, Operand& x) override {
    Zero(x);
    if (!found) return 0;
    switch (kind) {
      case SymTab::ConstSym:
        // The grammar hands over a name as read, without a NUL: compared as it is.
        if (name == "TRUE" || name == "FALSE") {
          t = SymTab::BoolType();
          Digit(name == "TRUE" ? '1' : '0', x);
        } else if (std::int32_t c = SymTab::ClassOf(t); t != -1 && IsScalarClass(c)) {
          Writer::LoadVar(name, c == SymTab::RealClass, x);
        }
        return 0;
      case SymTab::VarSym: {
        std::int32_t c = SymTab::ClassOf(t);
        if (!IsScalarClass(c)) return NotSupported;
        Writer::LoadVar(name, c == SymTab::RealClass, x);
        return 0;
      }
      case SymTab::ImportSym: return NotSupported;
      case SymTab::FieldSym: return Writer::NoQbe() ? 0 : NotSupported;
      default: return 0;
    }
  }
  int Selector(bool ok, Operand& x) override {
    Zero(x);
    return ok ? NotSupported : 0;
  }

  int Assignment(std::string_view name, bool selector, std::int32_t kind, TypeHandle d, TypeHandle s,
                 const Operand& v) override {
    if (!selector && kind == SymTab::VarSym) {
      bool real = IsReal(d);
      if (d != -1 && real && SymTab::IsIntFamily(s)) {
        Operand c;
        Writer::ConvIR(v, c);
        Writer::StoreVar(name, c, true);
      } else {
        Writer::StoreVar(name, v, real);
      }
    }
    return kind == SymTab::ImportSym ? NotSupported : 0;
  }

  FlowState* IfThen(const Operand& c) override {
    FlowState& f = Open(3);
    Branch(c, f);
    return &f;
  }
  void IfElsif(FlowState* f) override { JumpOn(f->l3, f->l2); }
  void ElsifThen(FlowState* f, const Operand& c) override {
    NewLabels(*f, 2);
    Branch(c, *f);
  }
  void IfElse(FlowState* f) override { JumpOn(f->l3, f->l2); }
  void IfEnd(FlowState* f, bool hadElse) override {
    if (!hadElse) Writer::EmitLabel(f->l2);
    Writer::EmitLabel(f->l3);
    flows.Close();
  }

  FlowState* WhileHead() override {
    FlowState& f = Open(3);
    Writer::EmitLabel(f.l1);
    return &f;
  }
  void WhileDo(FlowState* f, const Operand& c) override {
    Writer::Jnz(c, f->l2, f->l3);
    Writer::EmitLabel(f->l2);
  }
  void WhileEnd(FlowState* f) override {
    JumpOn(f->l1, f->l3);
    flows.Close();
  }

  FlowState* RepeatHead() override { return Head(); }
  void RepeatUntil(FlowState* f, const Operand& c) override {
    Writer::Jnz(c, f->l2, f->l1);
    Writer::EmitLabel(f->l2);
    flows.Close();
  }
  FlowState* LoopHead() override {
    FlowState* f = Head();
    Writer::PushLoop(f->l2.View());
    return f;
  }
  void LoopEnd(FlowState* f) override {
    JumpOn(f->l1, f->l2);
    Writer::PopLoop();
    flows.Close();
  }
  int Exit() override {
    Operand target, fresh;
    if (!Writer::TopLoop(target)) return NotSupported;
    Writer::Jmp(target);
    Writer::NewLabel(fresh);
    Writer::EmitLabel(fresh);
    return 0;
  }

  FlowState* ForStart(std::string_view v, TypeHandle start, const Operand& value) override {
    ControlStore(v, SymTab::IsIntFamily(start) ? value : Operand("0"));
    return &Open(0);
  }
  int ForStep(FlowState* f, bool hasBy, const Operand& step) override {
    Digit('1', f->step);
    f->down = false;
    if (!hasBy) return 0;
    if (!Writer::IsImm(step.View())) return NotSupported;
    Assign(step.View(), f->step);
    f->down = Writer::IsNeg(step.View());
    return 0;
  }
  void ForBody(FlowState* f) override {
    NewLabels(*f, 3);
    Writer::Jmp(f->l2);
    Writer::EmitLabel(f->l1);
  }
  void ForEnd(FlowState* fs, std::string_view v, const Operand& limit) override {
    FlowState& f = *fs;
    Operand t1, t2, t3, t4;
    ControlLoad(v, t1);
    Writer::Op("add", t1, f.step, t2, false);
    ControlStore(v, t2);
    Writer::EmitLabel(f.l2);
    ControlLoad(v, t3);
    Writer::Op(f.down ? "csgew" : "cslew", t3, limit, t4, false);
    Writer::Jnz(t4, f.l1, f.l3);
    Writer::EmitLabel(f.l3);
    flows.Close();
  }

  FlowState* CaseHead() override { return &Open(1); }
  FlowState* CaseArm() override { return &Open(2); }
  void CaseLabel(FlowState* arm, const Operand& sel, TypeHandle selType, TypeHandle labelType, const Operand& lo,
                 bool range, const Operand& hi) override {
    bool real = RealCompare(selType, labelType);
    Operand c;
    if (range) {
      Operand a, b;
      Writer::Cmp(Tok::geq, sel, lo, a, real);
      Writer::Cmp(Tok::leq, sel, hi, b, real);
      Writer::Op("and", a, b, c, false);
    } else {
      Writer::Cmp(Tok::eql, sel, lo, c, real);
    }
    Operand y;
    Writer::NewLabel(y);
    Writer::Jnz(c, arm->l1, y);
    Writer::EmitLabel(y);
  }
  void CaseMatch(FlowState* arm) override { JumpOn(arm->l2, arm->l1); }
  void CaseArmEnd(FlowState* stat, FlowState* arm) override {
    JumpOn(stat->l1, arm->l2);
    flows.Close();
  }
  void CaseEnd(FlowState* f) override {
    Writer::EmitLabel(f->l1);
    flows.Close();
  }

  int WithOpen(bool scope) override {
    if (!scope) return 0;
    Writer::NoQbeEnter();
    return NotSupported;
  }
  void WithClose(bool scope) override {
    if (scope) Writer::NoQbeExit();
  }

 protected:
  // A FOR statement's control variable v: t := its value; its value := x.
  virtual void ControlLoad(std::string_view v, Operand& t) { Writer::LoadVar(v, false, t); }
  virtual void ControlStore(std::string_view v, const Operand& x) { Writer::StoreVar(v, x, false); }
  // x := x op y into a new temporary, or "0" when the operation's check failed.
  static void Binary(int op, TypeHandle result, Operand& x, const Operand& y) {
    if (result == -1) {
      Zero(x);
      return;
    }
    const Operation& o = operations[static_cast<std::size_t>(op)];
    Writer::Op(o.name, x, y, x, o.realForm && IsReal(result));
  }
  // jnz c, then, else; then the then-label.
  static void Branch(const Operand& c, const FlowState& f) {
    Writer::Jnz(c, f.l1, f.l2);
    Writer::EmitLabel(f.l1);
  }
  // jmp target; then the label that opens the next block.
  static void JumpOn(const Operand& target, const Operand& next) {
    Writer::Jmp(target);
    Writer::EmitLabel(next);
  }
  // New labels into the first n of l1, l2, l3, in that order.
  static void NewLabels(FlowState& f, int n) {
    Operand* labels[] = {&f.l1, &f.l2, &f.l3};
    for (int k = 0; k < n; ++k) Writer::NewLabel(*labels[k]);
  }
  // A new state with new labels in its first n of l1, l2, l3.
  FlowState& Open(int n) {
    FlowState& f = *flows.Open();
    NewLabels(f, n);
    return f;
  }
  // REPEAT and LOOP: a new state with its head label placed.
  FlowState* Head() {
    FlowState& f = Open(2);
    Writer::EmitLabel(f.l1);
    return &f;
  }

  FlowStack flows;
};

}  // namespace Qbe::Scalar
