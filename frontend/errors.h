// Errors: the one place where an error of a run is marked, kept and listed.
// Every error, lexical, syntactic or semantic, reaches the store through Mark
// and is kept in the order of marking; the count is the size of the store.
// After the parse, PrintListing writes the numbered source lines, a marker and
// message under each line for each of its errors, and the error count, to the
// listing channel. The message table by number lives here too: the tokens'
// messages and the table below.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/fileio.h"
#include "frontend/tokens.h"

// The errors beyond "<token> expected", written once: each row gives an
// error's name, its number and its message. 67 to 74 name an invalid
// construct, 200 and up a semantic error; 230 is tolvar's alone (its scalar
// subset), and brenic's message table has no entry for it.
// X(name, number, message), one row per error in the order of the numbers.
#define KIT_ERRORS(X)                                                          \
  X(invalidMulOp, 67, "invalid MulOp")                                         \
  X(invalidFactor, 68, "invalid Fact")                                         \
  X(invalidAddOp, 69, "invalid AddOp")                                         \
  X(invalidRelation, 70, "invalid Rel")                                        \
  X(invalidSimpleType, 71, "invalid SimpleType")                               \
  X(invalidType, 72, "invalid Type")                                           \
  X(invalidDeclaration, 73, "invalid Declaration")                             \
  X(invalidImport, 74, "invalid Import")                                       \
  X(duplicateIdentifier, 200, "duplicate identifier")                          \
  X(undeclaredIdentifier, 201, "undeclared identifier")                        \
  X(moduleNameMismatch, 202, "module name mismatch")                           \
  X(incompatibleAssignment, 210, "incompatible assignment")                    \
  X(numericOperandRequired, 211, "arithmetic operand must be numeric")         \
  X(booleanOperandRequired, 212, "boolean operand required")                   \
  X(incompatibleComparison, 213, "incompatible comparison")                    \
  X(booleanConditionRequired, 214, "BOOLEAN condition required")               \
  X(notRecordType, 215, "not a RECORD type")                                   \
  X(unknownField, 216, "unknown field")                                        \
  X(notArrayType, 217, "not an ARRAY type")                                    \
  X(integerIndexRequired, 218, "array index must be integer")                  \
  X(notPointerType, 219, "not a POINTER type")                                 \
  X(forNeedsIntegers, 220, "FOR needs integer variable and bounds")            \
  X(notTypeName, 221, "not a type name")                                       \
  X(setOperandMismatch, 222, "set operand mismatch")                           \
  X(cyclicalType, 223, "cyclical type definition")                             \
  X(ordinalTypeRequired, 224, "ordinal type required")                         \
  X(notInScalarSubset, 230, "qbe backend: construct not supported in scalar subset")

/// The error numbers by name. An error number below Tok::Count is a token's
/// code: that token was expected there.
namespace Err {

enum : int {
#define X(name, number, message) name = number,
  KIT_ERRORS(X)
#undef X
};

}  // namespace Err

namespace Errors {

extern FileIO::File lst;  ///< the listing channel, set by the driver

/// Start of a run: the store is empty. withQbe: the message table knows
/// Err::notInScalarSubset (tolvar's table; brenic's has no entry for it).
void Init(bool withQbe);
/// Stores error nr at the token in line, col (the scanner's column rule).
void Mark(std::int32_t nr, std::int32_t line, std::int32_t col);
/// The number of errors stored since Init.
std::int32_t Count();
/// The i-th stored error (0 <= i < Count()) in the order of marking: its
/// number, line and column as marked (nr -1 for any other i).
void Stored(std::int32_t i, std::int32_t& nr, std::int32_t& line, std::int32_t& col);
/// The message of error number nr, empty when the table has none; withQbe as
/// for Init.
std::string_view Message(std::int32_t nr, bool withQbe);
/// Writes the listing of the loaded source with every stored error to lst.
void PrintListing();

}  // namespace Errors
