// Private helpers shared by the three sources of SymTab. symtab.cc owns the
// symbol entries, scopes and the pending list; types.cc owns the descriptors,
// the record fields and the pending fields. Each file keeps its tables in its
// own unnamed namespace; the others reach them only through these functions.
#pragma once

#include <cstdint>
#include <string_view>

#include "symtab/symtab.h"

namespace SymTab::detail {

// Handles of the predefined descriptors, made in this order by ResetTypes.
constexpr TypeHandle dInt = 0, dCard = 1, dReal = 2, dChar = 3, dBool = 4;

/// The name as stored in a table: cut at its first NUL and to 63 characters.
std::string_view Key(std::string_view name);

/// Empties descriptors, fields and pending fields and makes the five predefined descriptors.
void ResetTypes();
/// Follows at most MaxAliasSteps alias links; -1 when the end is no existing descriptor.
TypeHandle Resolve(TypeHandle t);
/// t is an existing descriptor of that form (t itself, not resolved).
bool IsForm(TypeHandle t, std::int32_t form);
/// The reference of an existing descriptor, -1 for any other handle.
TypeHandle RefOf(TypeHandle t);

}  // namespace SymTab::detail
