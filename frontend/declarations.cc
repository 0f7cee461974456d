// The module frame, imports, declarations and type constructors.
#include "frontend/grammar.h"
#include "frontend/parser.h"
#include "frontend/stack_guard.h"
#include "symtab/symtab.h"

namespace Parser {

namespace {

bool Ordinal(TypeHandle t) {
  std::int32_t c = SymTab::ClassOf(t);
  return c == SymTab::IntClass || c == SymTab::CharClass || c == SymTab::EnumClass;
}

// A bound or index type that is not ordinal: Err::ordinalTypeRequired at its last token.
void CheckOrdinal(TypeHandle t) {
  if (t != -1 && !Ordinal(t)) {
    SemError(Err::ordinalTypeRequired);
    BlameFound(t);
  }
}

// Where each entry of the symbol table was declared, by its row: the first
// byte and length of its name (len 0 for the predefined names). An extent is
// made of it only for a duplicate: made for every declaration, the line index
// it needs cost 5 M instructions (9%) on the 510 KiB bench module.
struct DeclaredName {
  std::int32_t pos = 0, len = 0;
};
DeclaredName declaredAt[SymTab::MaxSyms];

// The name just read has been entered, or refused as a duplicate: then the
// error's culprit names it and the entry declared before.
void Declared(bool entered, std::string_view name) {
  if (entered) {
    std::uint32_t row = SymTab::SymCount() - 1;  // the new entry is the newest
    if (row < SymTab::MaxSyms) declaredAt[row] = {Scanner::last.pos, Scanner::last.len};
    return;
  }
  NameError(Err::duplicateIdentifier);
  std::int32_t row = SymTab::Find(name);
  Errors::Culprit* c = Errors::Blame();
  if (c == nullptr || row < 0 || static_cast<std::uint32_t>(row) >= SymTab::MaxSyms) return;
  const DeclaredName& d = declaredAt[row];
  if (d.len > 0 && d.pos < Scanner::last.pos) c->previous = Errors::ExtentOf(d.pos, d.len);
}

void Block();
void Declaration();
void ConstDecl();
void TypeDecl();
void VarDecl();
void SimpleType(TypeHandle& t);

// ImportList = ident { "," ident } .
void ImportList() {
  Ident name;
  GetIdent(name);
  sink->Declares(SymTab::ImportSym, -1);
    sink->Declares(SymTab::ImportSym, -1);
  Declared(SymTab::Enter(name.View(), SymTab::ImportSym), name.View());
  while (sym == Tok::comma) {
    Pass(Piece::Comma);
    GetIdent(name);
    Declared(SymTab::Enter(name.View(), SymTab::ImportSym), name.View());
  }
}

// Import = "FROM" ident "IMPORT" ImportList ";" | "IMPORT" ImportList ";" .
void Import() {
  if (sym == Tok::from) {
    Pass(Piece::From);
    Ident name;
    GetIdent(name);
    sink->Declares(SymTab::ImportSym, -1);
    Declared(SymTab::Enter(name.View(), SymTab::ImportSym), name.View());
    Take(Tok::import, Piece::FromImport);
  } else if (sym == Tok::import) {
    Pass(Piece::Import);
  } else {
    SynError(Err::invalidImport);
    return;
  }
  ImportList();
  Take(Tok::semicolon, Piece::ImportSemi);
}

// Block = { Declaration } [ "BEGIN" StatSeq ] "END" .
void Block() {
  while (sym == Tok::constKw || sym == Tok::typeKw || sym == Tok::var) Declaration();
  if (sym == Tok::begin) {
    Pass(Piece::Begin);
    tr->BeginBody();
    StatSeq();
  }
  Take(Tok::end, Piece::ModuleEnd);
}

// Declaration = "CONST" { ConstDecl ";" } | "TYPE" { TypeDecl ";" } | "VAR" { VarDecl ";" } .
void Declaration() {
  void (*decl)() = nullptr;
  Piece keyword = Piece::Const;
  switch (sym) {
    case Tok::constKw: decl = ConstDecl; keyword = Piece::Const; break;
    case Tok::typeKw: decl = TypeDecl; keyword = Piece::Type; break;
    case Tok::var: decl = VarDecl; keyword = Piece::Var; break;
    default: SynError(Err::invalidDeclaration); return;
  }
  Get();
  sink->Put(keyword);
  while (sym == Tok::ident) {
    sink->Put(Piece::DeclBreak);
    decl();
    sink->DeclEnd();
    Take(Tok::semicolon, Piece::Semi);
    Errors::Boundary();
  }
  sink->Put(Piece::SectionEnd);
}

// ConstDecl = ident "=" ConstExpr .
void ConstDecl() {
  Ident name;
  GetIdent(name);
  sink->Declares(SymTab::ConstSym, -1);
  Declared(SymTab::Enter(name.View(), SymTab::ConstSym), name.View());
  if (int e = tr->DataName(name.View())) SemError(e);
  Take(Tok::eql, Piece::DeclEq);
  TypeHandle t;
  Value x;
  ConstExpr(t, x);
  SymTab::SetSymType(name.View(), t);
  if (int e = tr->ConstDecl(name.View(), t, x)) SemError(e);
}

// TypeDecl = ident "=" Type .
void TypeDecl() {
  Ident name;
  GetIdent(name);
  sink->Declares(SymTab::TypeSym, -1);
  Declared(SymTab::Enter(name.View(), SymTab::TypeSym), name.View());
  TypeHandle a = SymTab::NewAlias();
  SymTab::SetSymType(name.View(), a);
  Take(Tok::eql, Piece::DeclEq);
  TypeHandle t;
  Type(t);
  // With a full descriptor table both are -1: that is no self-reference.
  if (t == a && a != -1) {
    SemError(Err::cyclicalType);
    SymTab::SetTarget(a, -1);
  } else {
    SymTab::SetTarget(a, t);
  }
}

// VarIdents = ident { "," ident } .
void VarIdents() {
  Ident name;
  for (;;) {
    GetIdent(name);
    sink->Declares(SymTab::VarSym, -1);
    Declared(SymTab::EnterPending(name.View(), SymTab::VarSym), name.View());
    if (int e = tr->DataName(name.View())) SemError(e);
    if (sym != Tok::comma) break;
    Pass(Piece::Comma);
  }
}

// VarDecl = VarIdents ":" Type .
void VarDecl() {
  VarIdents();
  Take(Tok::colon, Piece::Colon);
  TypeHandle t;
  Type(t);
  if (int e = tr->VarType(t)) SemError(e);
  tr->DeclVars(t);
  SymTab::FixPending(t);
}

// QualIdent = ident { "." ident } .
void QualIdent(TypeHandle& t) {
  Ident name;
  GetIdent(name);
  t = -1;
  std::int32_t row = SymTab::Find(name.View());
  if (row < 0) {
    NameError(Err::undeclaredIdentifier);
  } else {
    std::int32_t k = SymTab::KindOf(row);
    if (k == SymTab::TypeSym || k == SymTab::PredefSym || k == SymTab::ImportSym)
      t = SymTab::TypeOf(row);
    else
      NameError(Err::notTypeName);
  }
  while (sym == Tok::period) {
    Pass(Piece::Dot);
    t = -1;
    GetIdent(name);
  }
}

// "[" ConstExpr ".." ConstExpr "]", the look-ahead being "[".
void Subrange(TypeHandle& t) {
  Pass(Piece::LBrack);
  tr->BoundsBegin();
  TypeHandle lo, hi;
  Value x, y;
  ConstExpr(lo, x);
  CheckOrdinal(lo);
  Take(Tok::upto, Piece::Range);
  ConstExpr(hi, y);
  CheckOrdinal(hi);
  Take(Tok::rbrack, Piece::RBrack);
  tr->BoundsEnd();
  t = SymTab::NewSub(lo);
  if (int e = tr->SubrangeMade(t, x, y)) SemError(e);
}

// Enum = "(" ident { "," ident } ")" .
void Enum(TypeHandle& t) {
  Take(Tok::lparen, Piece::LParen);
  t = SymTab::NewEnum();
  Ident name;
  for (int ordinal = 0;; ++ordinal) {
    GetIdent(name);
    sink->Declares(SymTab::ConstSym, t);
    Declared(SymTab::Enter(name.View(), SymTab::ConstSym), name.View());
    if (int e = tr->DataName(name.View())) SemError(e);
    SymTab::SetSymType(name.View(), t);
    tr->EnumConst(name.View(), ordinal, t);
    if (sym != Tok::comma) break;
    Pass(Piece::Comma);
  }
  Take(Tok::rparen, Piece::RParen);
}

// SimpleType = QualIdent [ "[" ConstExpr ".." ConstExpr "]" ] | "[" ConstExpr ".." ConstExpr "]" | Enum .
void SimpleType(TypeHandle& t) {
  if (sym == Tok::ident) {
    QualIdent(t);
    if (sym == Tok::lbrack) Subrange(t);
  } else if (sym == Tok::lbrack) {
    Subrange(t);
  } else if (sym == Tok::lparen) {
    Enum(t);
  } else {
    SynError(Err::invalidSimpleType);
    t = -1;
  }
}

// ArrayType = "ARRAY" SimpleType { "," SimpleType } "OF" Type .
void ArrayType(TypeHandle& t) {
  Take(Tok::array, Piece::Array);
  TypeHandle index;
  SimpleType(index);
  CheckOrdinal(index);
  tr->ArrayIndex(index);
  int indexes = 1;
  while (sym == Tok::comma) {
    Pass(Piece::Comma);
    SimpleType(index);
    CheckOrdinal(index);
    tr->ArrayIndex(index);
    ++indexes;
  }
  Take(Tok::of, Piece::ArrayOf);
  TypeHandle elem;
  Type(elem);
  t = SymTab::NewArray(elem);
  if (int e = tr->ArrayMade(t, indexes)) SemError(e);
}

// FieldIdents = ident { "," ident } .
void FieldIdents(TypeHandle r) {
  Ident name;
  for (;;) {
    GetIdent(name);
    sink->Declares(SymTab::FieldSym, r);
    if (SymTab::FieldPending(r, name.View()))
      tr->FieldNamed(r, name.View());
    else
      NameError(Err::duplicateIdentifier);
    if (sym != Tok::comma) break;
    Pass(Piece::Comma);
  }
}

// Field = [ FieldIdents ":" Type ] .
void Field(TypeHandle r) {
  if (sym != Tok::ident) return;
  FieldIdents(r);
  Take(Tok::colon, Piece::Colon);
  TypeHandle t;
  Type(t);
  sink->DeclEnd();
  SymTab::FixPendingF(r, t);
}

// RecordType = "RECORD" FieldSeq "END" .   FieldSeq = Field { ";" Field } .
void RecordType(TypeHandle& t) {
  Take(Tok::record, Piece::Record);
  TypeHandle r = SymTab::NewRecord();
  Field(r);
  while (sym == Tok::semicolon) {
    Pass(Piece::FieldSemi);
    Field(r);
  }
  Take(Tok::end, Piece::RecordEnd);
  t = r;
}

// SetType = "SET" "OF" SimpleType .
void SetType(TypeHandle& t) {
  Take(Tok::set, Piece::Set);
  Take(Tok::of, Piece::SetOf);
  TypeHandle base;
  SimpleType(base);
  CheckOrdinal(base);
  t = SymTab::NewSet(base);
  if (int e = tr->SetMade(t)) SemError(e);
}

// PointerType = "POINTER" "TO" Type .
void PointerType(TypeHandle& t) {
  Take(Tok::pointer, Piece::Pointer);
  Take(Tok::to, Piece::PointerTo);
  TypeHandle base;
  Type(base);
  t = SymTab::NewPtr(base);
}

}  // namespace

void ReadIdent(Ident& name) {
  Expect(Tok::ident);
  LexString(name.Span());
}

// The text gets the identifier's whole spelling, however long.
void GetIdent(Ident& name) {
  ReadIdent(name);
  sink->Name(LexSpelling());
}

// ReadIdent copies the spelling of the token accepted last cut as an Ident
// cuts it, and stops at a NUL or the byte 26; no token holds either (every
// scanning loop ends on them). So that spelling, cut to an Ident's length, is
// the text ReadIdent copies, whether the identifier was read or is missing.
std::string_view GetName() {
  Expect(Tok::ident);
  std::string_view spelling = LexSpelling();
  sink->Name(spelling);
  return spelling.substr(0, sizeof(Ident::s) - 1);
}

// Type = SimpleType | ArrayType | RecordType | SetType | PointerType .
void Type(TypeHandle& t) {
  StackGuard::Level level;
  switch (sym) {
    case Tok::ident:
    case Tok::lbrack:
    case Tok::lparen: SimpleType(t); break;
    case Tok::array: ArrayType(t); break;
    case Tok::record: RecordType(t); break;
    case Tok::set: SetType(t); break;
    case Tok::pointer: PointerType(t); break;
    default:
      SynError(Err::invalidType);
      t = -1;
  }
}

// Module = "MODULE" ident ";" { Import } Block ident "." .
void Module() {
  for (DeclaredName& d : declaredAt) d = {};
  Expect(Tok::module);
  Ident name;
  ReadIdent(name);
  sink->OpenModule(name.View(), LexSpelling());
  tr->OpenModule(name.View());
  Declared(SymTab::Enter(name.View(), SymTab::ModuleSym), name.View());
  Take(Tok::semicolon, Piece::HeadSemi);
  while (sym == Tok::from || sym == Tok::import) Import();
  Block();
  Ident closing;
  GetIdent(closing);
  if (!SymTab::Equal(name.View(), closing.View())) {
    NameError(Err::moduleNameMismatch);
    if (Errors::Culprit* c = Errors::Blame()) Assign(name.View(), c->suggestion);
  }
  Take(Tok::period, Piece::Period);
  tr->CloseModule();
  sink->CloseModule();
}

}  // namespace Parser
