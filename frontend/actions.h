// The fixed points at which the one grammar calls its compiler's back end.
// Each compiler passes its own Actions to Parser::Parse: tolvar translates into
// QBE IL, brenic writes the module back as text. Every hook does nothing by
// default. A hook never reports an error: where a back end checks more, the
// hook returns an error number (0 for none) and the production raises it.
// Operand texts and Flow records are carried by the grammar and only read by
// the back end.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/text.h"

namespace Parser {

using TypeHandle = std::int32_t;

/// The fixed pieces of the regenerated text, one per point where the grammar
/// consumes a keyword, operator or delimiter. Their texts and their line
/// breaks and indentation live in one table of the source writer.
enum class Piece : std::uint8_t {
  HeadSemi, From, FromImport, Import, ImportSemi, Begin, ModuleEnd, Period,
  Const, Type, Var, DeclBreak, Semi, SectionEnd, DeclEq, Colon, Comma, Dot,
  LBrack, Range, RBrack, LParen, RParen, LBrace, RBrace, Caret,
  Array, ArrayOf, Record, FieldSemi, RecordEnd, Set, SetOf, Pointer, PointerTo,
  SignPlus, SignMinus, Not, Tilde,
  Times, Slash, Div, Mod, And, Amp, Plus, Minus, Or,
  Eql, Hash, Neq, Lss, Leq, Gtr, Geq, In,
  StatSemi, Becomes, Exit, If, Then, Elsif, Else, End,
  Case, CaseOf, Bar, CaseElse, While, Do, Repeat, Until, Loop, For, To, By, With,
  Count
};

/// Labels and state of one structured statement, owned by the back end.
struct Flow {
  Operand l1, l2, l3;
  Operand step;
  bool down = false;
};

class Actions {
 public:
  virtual ~Actions() = default;

  // Module frame.
  /// name is the module's name as the compiler knows it, spelling its whole
  /// spelling in the source.
  virtual void OpenModule(std::string_view /*name*/, std::string_view /*spelling*/) {}
  virtual void BeginBody() {}
  virtual void CloseModule() {}

  // Text of the module: fixed pieces, identifiers as read (whole spellings).
  virtual void Put(Piece) {}
  virtual void Name(std::string_view) {}

  // Declarations.
  /// A module-level constant or variable has just been named.
  virtual int DataName(std::string_view /*name*/) { return 0; }
  virtual int ConstDecl(std::string_view /*name*/, TypeHandle, const Operand& /*value*/) { return 0; }
  virtual void EnumConst(std::string_view /*name*/, int /*ordinal*/, TypeHandle) {}
  virtual int VarType(TypeHandle) { return 0; }
  /// The pending variable names of a list have their type t.
  virtual void DeclVars(TypeHandle) {}
  /// Around the bounds of a subrange type.
  virtual void BoundsBegin() {}
  virtual void BoundsEnd() {}

  // Expressions. x is the operand being built; y the right operand.
  /// A literal; text is its whole spelling from the source, quotes included.
  virtual int Literal(int /*sym*/, std::string_view /*text*/, TypeHandle, Operand& /*x*/) { return 0; }
  virtual void NoValue(Operand&) {}
  virtual int SetLiteral(Operand&) { return 0; }
  virtual void Not(TypeHandle /*result*/, const Operand& /*in*/, Operand& /*x*/) {}
  virtual void Negate(TypeHandle /*term*/, Operand&) {}
  /// op is the operator's token (Tok::andKw also for "&").
  virtual void MulOp(int /*op*/, TypeHandle /*result*/, Operand& /*x*/, const Operand& /*y*/) {}
  virtual void AddOp(int /*op*/, TypeHandle /*result*/, Operand& /*x*/, const Operand& /*y*/) {}
  /// A relation, by its token rel, between operands of types left and right;
  /// ok tells whether its check passed.
  virtual int Relation(int /*rel*/, TypeHandle /*left*/, TypeHandle /*right*/, bool /*ok*/, Operand& /*x*/,
                       const Operand& /*y*/) {
    return 0;
  }
  /// The first identifier of a designator, found or not; may retype it.
  virtual int DesignName(std::string_view /*name*/, bool /*found*/, std::int32_t /*kind*/, TypeHandle& /*t*/,
                         Operand& /*x*/) {
    return 0;
  }
  /// A selector has been applied; ok tells whether its step succeeded.
  virtual int Selector(bool /*ok*/, Operand& /*x*/) { return 0; }

  // Statements.
  virtual int Assign(std::string_view /*name*/, bool /*selector*/, std::int32_t /*kind*/, TypeHandle /*target*/,
                     TypeHandle /*source*/, const Operand& /*value*/) {
    return 0;
  }
  virtual void IfThen(const Operand& /*cond*/, Flow&) {}
  virtual void IfElsif(Flow&) {}
  virtual void ElsifThen(const Operand& /*cond*/, Flow&) {}
  virtual void IfElse(Flow&) {}
  virtual void IfEnd(Flow&, bool /*hadElse*/) {}
  virtual void WhileHead(Flow&) {}
  virtual void WhileDo(const Operand& /*cond*/, Flow&) {}
  virtual void WhileEnd(Flow&) {}
  virtual void RepeatHead(Flow&) {}
  virtual void RepeatUntil(const Operand& /*cond*/, Flow&) {}
  virtual void LoopHead(Flow&) {}
  virtual void LoopEnd(Flow&) {}
  virtual int Exit() { return 0; }
  virtual void ForStart(std::string_view /*var*/, TypeHandle /*start*/, const Operand& /*value*/) {}
  virtual int ForStep(bool /*hasBy*/, const Operand& /*step*/, Flow&) { return 0; }
  virtual void ForBody(Flow&) {}
  virtual void ForEnd(std::string_view /*var*/, const Operand& /*limit*/, Flow&) {}
  virtual void CaseHead(Flow&) {}
  virtual void CaseArm(Flow&) {}
  virtual void CaseLabel(const Operand& /*sel*/, TypeHandle /*selType*/, TypeHandle /*labelType*/,
                         const Operand& /*lo*/, bool /*range*/, const Operand& /*hi*/, Flow& /*arm*/) {}
  virtual void CaseMatch(Flow& /*arm*/) {}
  virtual void CaseArmEnd(Flow& /*stat*/, Flow& /*arm*/) {}
  virtual void CaseEnd(Flow&) {}
  virtual int WithOpen(bool /*scopeOpened*/) { return 0; }
  virtual void WithClose(bool /*scopeOpened*/) {}
};

}  // namespace Parser
