// Compatibility checks over type handles. Every check accepts a -1 handle
// first, so one fault in the source yields one error.
#include "symtab/symtab.h"
#include "frontend/tokens.h"
#include "symtab/symtab_internal.h"

namespace SymTab {

namespace {

using detail::Resolve;

bool BothClass(TypeHandle a, TypeHandle b, std::int32_t cls) { return ClassOf(a) == cls && ClassOf(b) == cls; }

bool BothInt(TypeHandle a, TypeHandle b) { return BothClass(a, b, IntClass); }

/// The base types of two sets fit together.
bool SetBasesFit(TypeHandle x, TypeHandle y) {
  // SameType also accepts a base of -1, so a set whose base is already in error fits every other
  // set.
  return SameType(x, y) || BothInt(x, y) || BothClass(x, y, CharClass);
}

/// Both handles resolve to sets; their bases then go to x and y.
bool BothSets(TypeHandle a, TypeHandle b, TypeHandle& x, TypeHandle& y) {
  // x and y are written only on success, so a caller may read them only after a true result.
  TypeHandle ra = Resolve(a), rb = Resolve(b);
  if (!detail::IsForm(ra, SetForm) || !detail::IsForm(rb, SetForm)) return false;
  x = detail::RefOf(ra);
  y = detail::RefOf(rb);
  return true;
}

// Integers, reals and characters are ordered within their own class, while two enumeration
// operands must also resolve to the same type. Mixed classes such as integer against real are
// refused, and so are booleans, strings and sets.
bool OrderCheck(TypeHandle a, TypeHandle b) {
  if (a == -1 || b == -1) return true;
  std::int32_t ca = ClassOf(a), cb = ClassOf(b);
  if (ca == cb && (ca == IntClass || ca == RealClass || ca == CharClass)) return true;
  return ca == EnumClass && SameType(a, b);
}

}  // namespace

bool SameType(TypeHandle a, TypeHandle b) { return a == -1 || b == -1 || Resolve(a) == Resolve(b); }

// The order of the arguments matters: an integer source fits a real target, but a real source does
// not fit an integer one.
bool Assignable(TypeHandle source, TypeHandle target) {
  if (source == -1 || target == -1) return true;
  TypeHandle rs = Resolve(source), rt = Resolve(target);
  // A handle other than -1 can still resolve to -1, and such a type is accepted as well.
  if (rs == rt || rs == -1 || rt == -1) return true;
  TypeHandle x, y;
  if (BothSets(source, target, x, y)) return SetBasesFit(x, y);
  std::int32_t cs = ClassOf(source), ct = ClassOf(target);
  if (cs == IntClass && (ct == IntClass || ct == RealClass)) return true;
  return cs == StringClass && ct == ArrayClass;
}

// A true return does not promise a usable type: with a -1 operand the result stays -1, which later
// checks accept in turn, so the error is not repeated.
bool ArithCheck(TypeHandle a, TypeHandle b, bool intOnly, TypeHandle& result) {
  result = -1;
  if (a == -1 || b == -1) return true;
  std::int32_t ca = ClassOf(a), cb = ClassOf(b);
  if (ca == IntClass && cb == IntClass) {
    result = detail::dInt;
    return true;
  }
  // Integer and real operands do not mix here, although Assignable lets an integer go to a real.
  if (!intOnly && ca == RealClass && cb == RealClass) {
    result = detail::dReal;
    return true;
  }
  return false;
}

bool UnaryCheck(TypeHandle a, TypeHandle& result) {
  result = -1;
  if (a == -1) return true;
  if (IsIntFamily(a)) {
    result = detail::dInt;
    return true;
  }
  if (ClassOf(a) == RealClass) {
    result = detail::dReal;
    return true;
  }
  return false;
}

bool BoolCheck(TypeHandle a) { return a == -1 || ClassOf(a) == BoolClass; }

// For the membership test a is the element and b the set, so the operands must not be swapped.
bool RelCheck(TypeHandle a, TypeHandle b, int rel) {
  if (a == -1 || b == -1) return true;
  if (rel == Tok::in) return InCheck(a, b);
  if (rel == Tok::eql || rel == Tok::hash || rel == Tok::neq) return EqCheck(a, b);
  return OrderCheck(a, b);
}

bool EqCheck(TypeHandle a, TypeHandle b) {
  if (a == -1 || b == -1) return true;
  if (SameType(a, b)) return true;
  std::int32_t ca = ClassOf(a), cb = ClassOf(b);
  if (ca == cb && (ca == IntClass || ca == RealClass || ca == CharClass || ca == BoolClass || ca == StringClass))
    return true;
  if (Resolve(a) == -1 || Resolve(b) == -1) return true;
  TypeHandle x, y;
  // BothSets has to run first, as it fills the x and y that SetBasesFit reads.
  return BothSets(a, b, x, y) && SetBasesFit(x, y);
}

bool InCheck(TypeHandle elem, TypeHandle set) {
  if (elem == -1 || set == -1) return true;
  TypeHandle rs = Resolve(set);
  if (!detail::IsForm(rs, SetForm)) return false;
  return SetBasesFit(elem, detail::RefOf(rs));  // the element fits the base as two set bases do
}

// Stricter than SetBasesFit: two character operands pass only if they resolve to the same type.
bool SetElemCheck(TypeHandle a, TypeHandle b) {
  if (a == -1 || b == -1) return true;
  return SameType(a, b) || BothInt(a, b);
}

TypeHandle SetFor(TypeHandle t) {
  TypeHandle base = Resolve(t);
  return NewSet(base == -1 ? detail::dInt : base);
}

std::uint32_t StrLen(std::span<const char> s) {
  if (s.empty()) return 0;
  // The last character of the span is never counted: four characters without a NUL give 3. An
  // empty span has to return earlier, since its size minus one would wrap around.
  std::size_t n = strnlen(s.data(), s.size() - 1);
  return static_cast<std::uint32_t>(n);
}

}  // namespace SymTab
