// SymTab: the one store of names and types of a compilation. A fixed table of
// symbol entries (declared, imported, predefined names and the fields opened by
// WITH) searched newest first; scope marks for WITH, as many as it nests; the pending list that gives
// a variable list its type; the type descriptors with record fields; and the
// compatibility checks. Nothing here reports errors: failures are FALSE, -1
// handles and -1 kinds, which the grammar turns into error numbers. A full
// table answers exactly like a refused entry.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "fileio/text.h"

namespace SymTab {

using TypeHandle = std::int32_t;  ///< index of a type descriptor, -1 = no type

// Symbol kinds.
enum : std::int32_t { ConstSym = 0, TypeSym = 1, VarSym = 2, ImportSym = 3, ModuleSym = 4, PredefSym = 5, FieldSym = 6 };

// Type forms.
enum : std::int32_t {
  AliasForm = 1, SubrangeForm = 2, EnumForm = 3, ArrayForm = 4, RecordForm = 5, SetForm = 6,
  PointerForm = 7, StringForm = 8, IntForm = 9, RealForm = 10, CharForm = 11, BoolForm = 12
};

// Type classes.
enum : std::int32_t {
  NoClass = 0, IntClass = 1, RealClass = 2, CharClass = 3, BoolClass = 4, EnumClass = 5,
  ArrayClass = 6, RecordClass = 7, SetClass = 8, PointerClass = 9, StringClass = 10
};

constexpr std::uint32_t MaxSyms = 256;    ///< symbol entries
constexpr std::uint32_t MaxPend = 64;     ///< pending variable names
constexpr std::uint32_t MaxTypes = 256;   ///< type descriptors
constexpr std::uint32_t MaxFields = 512;  ///< record fields
constexpr std::uint32_t MaxPendF = 64;    ///< pending fields
constexpr int MaxAliasSteps = 64;         ///< alias links followed when resolving

// ---- symbols --------------------------------------------------------------

/// Empties every table and enters the predefined names (rows 0..10).
void Init();
/// A new entry (type -1, current level); FALSE for a duplicate in the current level or a full table.
[[nodiscard]] bool Enter(std::string_view name, std::int32_t kind);
/// As Enter; a new entry also joins the pending list while it has room.
[[nodiscard]] bool EnterPending(std::string_view name, std::int32_t kind);
/// Gives every pending entry the type t and empties the list.
void FixPending(TypeHandle t);
std::uint32_t PendCount();
/// Name of the i-th pending entry; "" when i is not below the count.
void PendName(std::uint32_t i, Ident& name);
/// Row of the newest entry with this name (no level test), -1 when there is
/// none. A row stays valid until the scope that holds it is closed.
std::int32_t Find(std::string_view name);
/// Kind of the entry in row; -1 for a row Find did not give.
std::int32_t KindOf(std::int32_t row);
/// Type of the entry in row; -1 for a row Find did not give.
TypeHandle TypeOf(std::int32_t row);
/// Name of the entry in row as stored; empty for a row Find did not give.
std::string_view NameOf(std::int32_t row);
/// The name is in the table (newest entry first, no level test).
bool Lookup(std::string_view name);
TypeHandle SymType(std::string_view name);
void SetSymType(std::string_view name, TypeHandle t);
std::int32_t SymKind(std::string_view name);
/// Exact, case-sensitive comparison up to the first NUL.
bool Equal(std::string_view a, std::string_view b);
/// Opens a scope; scopes nest to any depth.
void PushScope();
/// Closes the innermost scope and forgets its entries.
void PopScope();
/// Writes the dump of the table to standard output.
void PrintTable();
/// out := a name in the table, other than name, that differs from it only by
/// the case of letters, or (both at least three characters long) by one letter
/// added, dropped, replaced or two neighbours swapped; the oldest such entry,
/// a difference of case first. FALSE (out empty) when there is none.
bool Similar(std::string_view name, Ident& out);
/// a and b differ by one letter added, dropped or replaced, or two neighbours swapped.
bool OneLetterApart(std::string_view a, std::string_view b);
/// out := how a message names type t: the first declared or predefined type
/// name that stands for t itself, else its kind (INTEGER, REAL, CHAR, BOOLEAN
/// for a subrange or an unnamed basic type; ARRAY, RECORD, SET, POINTER,
/// enumeration, string); empty for -1 and a type of no class.
void TypeName(TypeHandle t, Text<48>& out);

// ---- type descriptors and fields ------------------------------------------

TypeHandle NewAlias();
TypeHandle NewSub(TypeHandle base);
TypeHandle NewEnum();
TypeHandle NewArray(TypeHandle elem);
TypeHandle NewRecord();
TypeHandle NewSet(TypeHandle base);
TypeHandle NewPtr(TypeHandle target);
TypeHandle NewStr();
/// Sets an existing alias's target; anything else is left alone.
void SetTarget(TypeHandle alias, TypeHandle target);
TypeHandle IntType();
TypeHandle RealType();
TypeHandle CharType();
TypeHandle BoolType();
std::int32_t ClassOf(TypeHandle t);
bool IsIntFamily(TypeHandle t);
/// Adds a field named name to record r; FALSE for a repeated name or a full table.
[[nodiscard]] bool FieldPending(TypeHandle r, std::string_view name);
/// Gives every pending field of r the type t and takes it off the list.
void FixPendingF(TypeHandle r, TypeHandle t);
/// Opens the fields of record type t as a new scope; FALSE (no scope) if t is no record.
[[nodiscard]] bool PushRecord(TypeHandle t);
bool FieldExists(TypeHandle t, std::string_view name);
TypeHandle FieldType(TypeHandle t, std::string_view name);
TypeHandle ArrayElem(TypeHandle t);
TypeHandle PtrBase(TypeHandle t);
/// t with its aliases followed (at most MaxAliasSteps links); -1 when that
/// ends at no descriptor.
TypeHandle Resolved(TypeHandle t);
/// The form of descriptor t itself (not resolved); 0 for no descriptor.
std::int32_t FormOf(TypeHandle t);
/// The reference of descriptor t itself (not resolved); -1 for no descriptor.
TypeHandle Reference(TypeHandle t);

// ---- compatibility checks (a -1 argument is always accepted) ---------------

bool SameType(TypeHandle a, TypeHandle b);
bool Assignable(TypeHandle source, TypeHandle target);
/// result is set in every case: -1 unless a rule gives a type.
bool ArithCheck(TypeHandle a, TypeHandle b, bool intOnly, TypeHandle& result);
bool UnaryCheck(TypeHandle a, TypeHandle& result);
bool BoolCheck(TypeHandle a);
/// rel is the token of the relation (Tok::eql .. Tok::geq, Tok::in).
bool RelCheck(TypeHandle a, TypeHandle b, int rel);
bool EqCheck(TypeHandle a, TypeHandle b);
bool InCheck(TypeHandle elem, TypeHandle set);
bool SetElemCheck(TypeHandle a, TypeHandle b);
/// A new set descriptor whose base is t resolved (INTEGER when that is -1).
TypeHandle SetFor(TypeHandle t);
/// Characters before the first NUL, at most the array's size minus one.
std::uint32_t StrLen(std::span<const char> s);

// ---- introspection for tests ------------------------------------------------

std::uint32_t SymCount();
std::uint32_t TypeCount();
std::uint32_t FieldCount();

}  // namespace SymTab
