// The fixed pieces of the regenerated text: one per point where the grammar
// consumes a keyword, operator or delimiter (or requires one that is
// missing). Each row names a piece of the enum Parser::Piece; the grammar
// emits them, and brenic's writer (modgen/) gives each its text and layout in
// a table of its own, row for row. The enum and the test's names come from
// this list.
#pragma once

// X(name), one row per piece in enum order.
#define KIT_PIECES(X) \
  X(HeadSemi)          \
  X(From)              \
  X(FromImport)        \
  X(Import)            \
  X(ImportSemi)        \
  X(Begin)             \
  X(ModuleEnd)         \
  X(Period)            \
  X(Const)             \
  X(Type)              \
  X(Var)               \
  X(DeclBreak)         \
  X(Semi)              \
  X(SectionEnd)        \
  X(DeclEq)            \
  X(Colon)             \
  X(Comma)             \
  X(Dot)               \
  X(LBrack)            \
  X(Range)             \
  X(RBrack)            \
  X(LParen)            \
  X(RParen)            \
  X(LBrace)            \
  X(RBrace)            \
  X(Caret)             \
  X(Array)             \
  X(ArrayOf)           \
  X(Record)            \
  X(FieldSemi)         \
  X(RecordEnd)         \
  X(Set)               \
  X(SetOf)             \
  X(Pointer)           \
  X(PointerTo)         \
  X(SignPlus)          \
  X(SignMinus)         \
  X(Not)               \
  X(Tilde)             \
  X(Times)             \
  X(Slash)             \
  X(Div)               \
  X(Mod)               \
  X(And)               \
  X(Amp)               \
  X(Plus)              \
  X(Minus)             \
  X(Or)                \
  X(Eql)               \
  X(Hash)              \
  X(Neq)               \
  X(Lss)               \
  X(Leq)               \
  X(Gtr)               \
  X(Geq)               \
  X(In)                \
  X(StatSemi)          \
  X(Becomes)           \
  X(Exit)              \
  X(If)                \
  X(Then)              \
  X(Elsif)             \
  X(Else)              \
  X(End)               \
  X(Case)              \
  X(CaseOf)            \
  X(Bar)               \
  X(CaseElse)          \
  X(While)             \
  X(Do)                \
  X(Repeat)            \
  X(Until)             \
  X(Loop)              \
  X(For)               \
  X(To)                \
  X(By)                \
  X(With)             
