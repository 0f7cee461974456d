// The fixed points at which the one grammar calls its compiler's back end,
// through two narrow interfaces: SourceText receives the text of the module as
// it is read (fixed pieces, names, literal spellings), Translation what the
// module means (declarations, values, statements). Parser::Parse takes one of
// each; every hook does nothing by default, so a compiler overrides only the
// hooks it uses. A hook never reports an error: where a back end checks more,
// the hook returns an error number (0 for none) and the production raises it
// at the token accepted last.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/text.h"
#include "frontend/pieces.h"

namespace Parser {

using TypeHandle = std::int32_t;

/// The value the grammar carries through an expression for the translation: a
/// fixed text with its length that only the translation writes and reads.
using Value = SizedText<64>;

/// The state of one structured statement (its labels, say), defined by the
/// translation that creates it; the grammar only hands it back. The hook that
/// returns it opens it, the hook named in its contract ends it, and states
/// nest as the statements do.
struct FlowState;

/// Where a designator stands: in an expression, as an assignment's target,
/// or as the record of a WITH.
enum class DesignUse : std::uint8_t { Value, Target, With };

/// The fixed pieces of the regenerated text, one per point where the grammar
/// consumes a keyword, operator or delimiter: the rows of KIT_PIECES.
enum class Piece : std::uint8_t {
#define X(name) name,
  KIT_PIECES(X)
#undef X
  Count
};

class SourceText {
 public:
  virtual ~SourceText() = default;

  /// After the module's heading name: name cut as the compiler knows it,
  /// spelling its whole spelling. The heading name reaches the text only here.
  virtual void OpenModule(std::string_view /*name*/, std::string_view /*spelling*/) {}
  /// After the module's final "."; the last hook of a parse.
  virtual void CloseModule() {}
  /// A keyword, operator or delimiter has been consumed, or was required and
  /// is missing: a regenerated text has every token the grammar requires.
  virtual void Put(Piece) {}
  /// Any identifier but the heading name has been read (or was missing and
  /// stands for the token accepted last): its whole spelling.
  virtual void Name(std::string_view /*spelling*/) {}
  /// A number, real or string literal has been read: its whole spelling,
  /// quotes included.
  virtual void Literal(std::string_view /*spelling*/) {}

  // ---- where names are declared and used: for a tool that indexes the module ----
  /// The identifier handed to Name last declares an entry of kind (SymTab's
  /// kinds), entered or not; owner: the record of a field, the type of an
  /// enumeration constant, else -1.
  virtual void Declares(std::int32_t /*kind*/, TypeHandle /*owner*/) {}
  /// The constant, type, variable list or field list declared last ends with
  /// the token accepted last.
  virtual void DeclEnd() {}
  /// The identifier handed to Name last selects a field of a designator of
  /// type t (-1 when unknown), before the field is checked.
  virtual void SelectsField(TypeHandle /*t*/) {}
  /// After WITH's designator: the fields of record type t are visible from
  /// here to the matching ClosesRecord.
  virtual void OpensRecord(TypeHandle /*t*/) {}
  /// After the END of a WITH whose OpensRecord was called.
  virtual void ClosesRecord() {}
};

class Translation {
 public:
  virtual ~Translation() = default;

  // ---- module frame ----
  /// After the module's heading name, before it is entered: name cut as the
  /// compiler knows it.
  virtual void OpenModule(std::string_view /*name*/) {}
  /// After BEGIN, before the first statement; not called without BEGIN.
  virtual void BeginBody() {}
  /// After the module's final ".".
  virtual void CloseModule() {}

  // ---- declarations ----
  /// A constant, enumeration constant or variable has just been named, entered
  /// or not.
  virtual int DataName(std::string_view /*name*/) { return 0; }
  /// After a constant's value x of type t; the constant has that type already.
  virtual int ConstDecl(std::string_view /*name*/, TypeHandle /*t*/, const Value& /*x*/) { return 0; }
  /// An enumeration constant of type t with its ordinal, after it is typed.
  virtual void EnumConst(std::string_view /*name*/, int /*ordinal*/, TypeHandle /*t*/) {}
  /// After the type t of a variable list, before DeclVars.
  virtual int VarType(TypeHandle /*t*/) { return 0; }
  /// The pending names of a variable list (SymTab::PendName) have type t; they
  /// are fixed right after.
  virtual void DeclVars(TypeHandle /*t*/) {}
  /// After the "[" of a subrange type, before its bounds.
  virtual void BoundsBegin() {}
  /// After the "]" of a subrange type.
  virtual void BoundsEnd() {}
  /// The subrange type t has been made from the bound values lo and hi.
  virtual int SubrangeMade(TypeHandle /*t*/, const Value& /*lo*/, const Value& /*hi*/) { return 0; }
  /// One index type of the array type being read, in order.
  virtual void ArrayIndex(TypeHandle /*index*/) {}
  /// The array type t has been made over the last `indexes` index types given.
  virtual int ArrayMade(TypeHandle /*t*/, int /*indexes*/) { return 0; }
  /// A field name has been added to the record type r.
  virtual void FieldNamed(TypeHandle /*r*/, std::string_view /*name*/) {}
  /// The set type t has been made.
  virtual int SetMade(TypeHandle /*t*/) { return 0; }

  // ---- expressions: x is the value being built, y a right operand ----
  /// A literal of token kind sym (number, real, string), its whole spelling
  /// and type t; sets x.
  virtual int Literal(int /*sym*/, std::string_view /*spelling*/, TypeHandle /*t*/, Value& /*x*/) { return 0; }
  /// A factor is missing (its syntax error is raised); sets x.
  virtual void NoValue(Value& /*x*/) {}
  /// After the "{" of a set literal, before its elements.
  virtual void SetOpen() {}
  /// One element of the open set literal: lo of type t, or the range lo..hi.
  virtual int SetElem(TypeHandle /*t*/, const Value& /*lo*/, bool /*range*/, const Value& /*hi*/) { return 0; }
  /// After a set literal "{...}"; sets x.
  virtual int SetLiteral(Value& /*x*/) { return 0; }
  /// NOT or "~" applied to in; result is BOOLEAN, or -1 after an error; sets x.
  virtual void Not(TypeHandle /*result*/, const Value& /*in*/, Value& /*x*/) {}
  /// A leading "-" applied to the first term x, of type term; may rewrite x.
  virtual void Negate(TypeHandle /*term*/, Value& /*x*/) {}
  /// x := x op y, op a multiplying operator's token (Tok::andKw also for "&"),
  /// result the checked type or -1.
  virtual void MulOp(int /*op*/, TypeHandle /*result*/, Value& /*x*/, const Value& /*y*/) {}
  /// x := x op y, op an adding operator's token, result the checked type or -1.
  virtual void AddOp(int /*op*/, TypeHandle /*result*/, Value& /*x*/, const Value& /*y*/) {}
  /// x := x rel y, rel a relation's token, between operands of types left and
  /// right; ok tells whether its check passed.
  virtual int Relation(int /*rel*/, TypeHandle /*left*/, TypeHandle /*right*/, bool /*ok*/, Value& /*x*/,
                       const Value& /*y*/) {
    return 0;
  }
  /// The first identifier of a designator, found or not, of kind and type t
  /// (-1 when not found); sets x and may retype t.
  virtual int DesignName(std::string_view /*name*/, bool /*found*/, std::int32_t /*kind*/, TypeHandle& /*t*/,
                         Value& /*x*/) {
    return 0;
  }
  /// After a selector ("." field, "[" first index, "^"); ok tells whether its
  /// step succeeded; may rewrite x.
  virtual int Selector(bool /*ok*/, Value& /*x*/) { return 0; }
  /// Before Selector, after a successful "." step from the record type r.
  virtual int FieldSelect(TypeHandle /*r*/, std::string_view /*field*/, Value& /*x*/) { return 0; }
  /// After the k-th index i (of type index) of a bracket whose step from the
  /// array type a succeeded; the first one before Selector.
  virtual int IndexSelect(TypeHandle /*a*/, int /*k*/, TypeHandle /*index*/, const Value& /*i*/, Value& /*x*/) {
    return 0;
  }
  /// After the "]" of that bracket, which held count indexes.
  virtual int IndexesEnd(TypeHandle /*a*/, int /*count*/, Value& /*x*/) { return 0; }
  /// Before Selector, after a successful "^" step.
  virtual int Deref(Value& /*x*/) { return 0; }
  /// A designator of type t, with all its selectors, is complete where it
  /// stands (use); may rewrite x.
  virtual void DesignEnd(DesignUse /*use*/, TypeHandle /*t*/, Value& /*x*/) {}

  // ---- statements ----
  /// After an assignment's checks: the target's first name, whether it has
  /// selectors, its kind, the target and source types and the source value.
  virtual int Assignment(std::string_view /*name*/, bool /*selector*/, std::int32_t /*kind*/, TypeHandle /*target*/,
                         TypeHandle /*source*/, const Value& /*value*/) {
    return 0;
  }
  /// After Assignment: the target designator's value x, as DesignEnd left it,
  /// receives the value v of type s.
  virtual int Store(const Value& /*x*/, TypeHandle /*target*/, TypeHandle /*source*/, const Value& /*v*/) {
    return 0;
  }
  /// IF: after the first condition; opens the state that IfEnd ends.
  virtual FlowState* IfThen(const Value& /*cond*/) { return nullptr; }
  /// After ELSIF, before its condition.
  virtual void IfElsif(FlowState*) {}
  /// After an ELSIF's condition.
  virtual void ElsifThen(FlowState*, const Value& /*cond*/) {}
  /// After ELSE.
  virtual void IfElse(FlowState*) {}
  /// After the IF's END; ends its state.
  virtual void IfEnd(FlowState*, bool /*hadElse*/) {}
  /// WHILE: before the condition; opens the state that WhileEnd ends.
  virtual FlowState* WhileHead() { return nullptr; }
  /// After the condition, before DO.
  virtual void WhileDo(FlowState*, const Value& /*cond*/) {}
  /// After the END; ends the state.
  virtual void WhileEnd(FlowState*) {}
  /// REPEAT: before the body; opens the state that RepeatUntil ends.
  virtual FlowState* RepeatHead() { return nullptr; }
  /// After the condition behind UNTIL; ends the state.
  virtual void RepeatUntil(FlowState*, const Value& /*cond*/) {}
  /// LOOP: before the body; opens the state that LoopEnd ends.
  virtual FlowState* LoopHead() { return nullptr; }
  /// After the END; ends the state.
  virtual void LoopEnd(FlowState*) {}
  /// After EXIT.
  virtual int Exit() { return 0; }
  /// FOR: after the start value, before TO; opens the state that ForEnd ends.
  virtual FlowState* ForStart(std::string_view /*var*/, TypeHandle /*start*/, const Value& /*value*/) {
    return nullptr;
  }
  /// After the limit and the BY part, before DO; step is set only with BY.
  virtual int ForStep(FlowState*, bool /*hasBy*/, const Value& /*step*/) { return 0; }
  /// After DO, before the body.
  virtual void ForBody(FlowState*) {}
  /// After the END; ends the state.
  virtual void ForEnd(FlowState*, std::string_view /*var*/, const Value& /*limit*/) {}
  /// CASE: after the selector sel of type t, before OF.
  virtual int CaseSelector(TypeHandle /*t*/, const Value& /*sel*/) { return 0; }
  /// CASE: after OF; opens the statement's state that CaseEnd ends.
  virtual FlowState* CaseHead() { return nullptr; }
  /// Before an arm's first label; opens the arm's state that CaseArmEnd ends.
  virtual FlowState* CaseArm() { return nullptr; }
  /// After one label or label range of the arm; sel is the selector's value.
  virtual void CaseLabel(FlowState* /*arm*/, const Value& /*sel*/, TypeHandle /*selType*/, TypeHandle /*labelType*/,
                         const Value& /*lo*/, bool /*range*/, const Value& /*hi*/) {}
  /// After the arm's ":", before its statements.
  virtual void CaseMatch(FlowState* /*arm*/) {}
  /// After the arm's statements; ends the arm's state.
  virtual void CaseArmEnd(FlowState* /*stat*/, FlowState* /*arm*/) {}
  /// After the CASE's END; ends its state.
  virtual void CaseEnd(FlowState*) {}
  /// After WITH's designator, before DO; scopeOpened: its record's fields are
  /// visible in the body.
  virtual int WithOpen(bool /*scopeOpened*/) { return 0; }
  /// After the END, once the record's scope is closed.
  virtual void WithClose(bool /*scopeOpened*/) {}
};

}  // namespace Parser
