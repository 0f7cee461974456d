// Type descriptors, resolving, classes, record fields and the WITH scope.
#include "symtab/symtab.h"
#include "symtab/symtab_internal.h"

#include <array>

namespace SymTab {

namespace {

// Subrange-to-base hops followed by ClassOf; only a subrange whose base leads
// back to itself (TYPE T = [T .. T]) ever needs more.
constexpr int MaxSubrangeSteps = 64;

struct Field {
  Ident name;
  TypeHandle type;
  TypeHandle owner;
  std::int32_t next;
};

constinit std::int32_t tform[MaxTypes] = {};
constinit TypeHandle tref[MaxTypes] = {};
constinit std::uint32_t nTypes = 0;
constinit Field fields[MaxFields] = {};
constinit std::uint32_t nFields = 0;
constinit std::uint32_t pendF[MaxPendF] = {};
constinit std::uint32_t nPendF = 0;

bool Exists(TypeHandle t) { return t >= 0 && static_cast<std::uint32_t>(t) < nTypes; }

TypeHandle Make(std::int32_t form, TypeHandle ref) {
  if (nTypes == MaxTypes) return -1;
  tform[nTypes] = form;
  tref[nTypes] = ref;
  return static_cast<TypeHandle>(nTypes++);
}

/// Row of the field of record r (not resolved) with this key, -1 when none.
std::int32_t FindField(TypeHandle r, std::string_view key) {
  if (!detail::IsForm(r, RecordForm)) return -1;
  for (std::int32_t f = tref[r]; f >= 0; f = fields[f].next) {
    if (fields[f].name.View() == key) return f;
  }
  return -1;
}

}  // namespace

void detail::ResetTypes() {
  nTypes = 0;
  nFields = 0;
  nPendF = 0;
  Make(IntForm, -1);   // dInt
  Make(IntForm, -1);   // dCard
  Make(RealForm, -1);  // dReal
  Make(CharForm, -1);  // dChar
  Make(BoolForm, -1);  // dBool
}

TypeHandle detail::Resolve(TypeHandle t) {
  for (int i = 0; i < MaxAliasSteps && IsForm(t, AliasForm); ++i) t = tref[t];
  return Exists(t) ? t : -1;
}

bool detail::IsForm(TypeHandle t, std::int32_t form) { return Exists(t) && tform[t] == form; }

TypeHandle detail::RefOf(TypeHandle t) { return Exists(t) ? tref[t] : -1; }

TypeHandle Resolved(TypeHandle t) { return detail::Resolve(t); }
std::int32_t FormOf(TypeHandle t) { return Exists(t) ? tform[t] : 0; }
TypeHandle Reference(TypeHandle t) { return detail::RefOf(t); }

TypeHandle NewAlias() { return Make(AliasForm, -1); }
TypeHandle NewSub(TypeHandle base) { return Make(SubrangeForm, base); }
TypeHandle NewEnum() { return Make(EnumForm, -1); }
TypeHandle NewArray(TypeHandle elem) { return Make(ArrayForm, elem); }
TypeHandle NewRecord() { return Make(RecordForm, -1); }
TypeHandle NewSet(TypeHandle base) { return Make(SetForm, base); }
TypeHandle NewPtr(TypeHandle target) { return Make(PointerForm, target); }
TypeHandle NewStr() { return Make(StringForm, -1); }

void SetTarget(TypeHandle alias, TypeHandle target) {
  if (detail::IsForm(alias, AliasForm)) tref[alias] = target;
}

TypeHandle IntType() { return detail::dInt; }
TypeHandle RealType() { return detail::dReal; }
TypeHandle CharType() { return detail::dChar; }
TypeHandle BoolType() { return detail::dBool; }

namespace {

// Marks a form whose class lies behind a link: an alias or a subrange.
constexpr std::int8_t Linked = -1;

// The class of a descriptor of each form, indexed by the form. An alias or a
// subrange has the class of what it leads to; an alias met once aliases and
// subranges are followed is one left by the step limit and has no class.
constexpr auto formClass = [] {
  std::array<std::int8_t, BoolForm + 1> a{};  // NoClass where no form is (BoolForm is the last)
  a[AliasForm] = Linked;
  a[SubrangeForm] = Linked;
  a[IntForm] = IntClass;
  a[RealForm] = RealClass;
  a[CharForm] = CharClass;
  a[BoolForm] = BoolClass;
  a[EnumForm] = EnumClass;
  a[ArrayForm] = ArrayClass;
  a[RecordForm] = RecordClass;
  a[SetForm] = SetClass;
  a[PointerForm] = PointerClass;
  a[StringForm] = StringClass;
  return a;
}();

}  // namespace

std::int32_t ClassOf(TypeHandle t) {
  // Most handles name a descriptor that is neither alias nor subrange: one
  // look into the table gives the class. Every descriptor has one of the
  // forms above, since Make is only called with them.
  if (Exists(t)) {
    if (std::int8_t c = formClass[static_cast<std::size_t>(tform[t])]; c != Linked) return c;
  }
  t = detail::Resolve(t);
  for (int hops = 0; t >= 0 && tform[t] == SubrangeForm; ++hops) {
    if (hops == MaxSubrangeSteps) return NoClass;
    t = detail::Resolve(tref[t]);
  }
  if (t < 0 || tform[t] == AliasForm) return NoClass;
  return formClass[static_cast<std::size_t>(tform[t])];
}

bool IsIntFamily(TypeHandle t) { return ClassOf(t) == IntClass; }

// A handle that is no record (-1 after a full descriptor table) has nowhere
// to keep fields: the name is accepted and nothing is stored, so the full
// table causes no error of its own.
bool FieldPending(TypeHandle r, std::string_view name) {
  if (!detail::IsForm(r, RecordForm)) return true;
  std::string_view key = detail::Key(name);
  if (FindField(r, key) >= 0 || nFields == MaxFields) return false;
  Field& f = fields[nFields];
  Assign(key, f.name);
  f.type = -1;
  f.owner = r;
  f.next = tref[r];
  tref[r] = static_cast<std::int32_t>(nFields);
  if (nPendF < MaxPendF) pendF[nPendF++] = nFields;
  ++nFields;
  return true;
}

void FixPendingF(TypeHandle r, TypeHandle t) {
  std::uint32_t i = 0;
  while (i < nPendF) {
    if (fields[pendF[i]].owner == r) {
      fields[pendF[i]].type = t;
      pendF[i] = pendF[--nPendF];
    } else {
      ++i;
    }
  }
}

bool PushRecord(TypeHandle t) {
  t = detail::Resolve(t);
  if (!detail::IsForm(t, RecordForm)) return false;
  PushScope();
  for (std::int32_t f = tref[t]; f >= 0; f = fields[f].next) {
    if (Enter(fields[f].name.View(), FieldSym)) SetSymType(fields[f].name.View(), fields[f].type);
  }
  return true;
}

bool FieldExists(TypeHandle t, std::string_view name) {
  return FindField(detail::Resolve(t), detail::Key(name)) >= 0;
}

TypeHandle FieldType(TypeHandle t, std::string_view name) {
  std::int32_t f = FindField(detail::Resolve(t), detail::Key(name));
  return f < 0 ? -1 : fields[f].type;
}

TypeHandle ArrayElem(TypeHandle t) {
  t = detail::Resolve(t);
  return detail::IsForm(t, ArrayForm) ? tref[t] : -1;
}

TypeHandle PtrBase(TypeHandle t) {
  t = detail::Resolve(t);
  return detail::IsForm(t, PointerForm) ? tref[t] : -1;
}

std::uint32_t TypeCount() { return nTypes; }
std::uint32_t FieldCount() { return nFields; }

}  // namespace SymTab
