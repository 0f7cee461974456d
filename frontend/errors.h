// Errors: the one place where an error of a run is marked, kept and listed.
// Every error, lexical, syntactic or semantic, reaches the store through Mark
// and is kept in the order of marking; the count is the size of the store.
// After the parse, PrintListing writes the numbered source lines, a marker and
// message under each line for each of its errors, and the error count, to the
// listing channel. The message table by number lives here too: the tokens'
// messages and the table below.
// Beside its number and position, a stored error keeps its culprit: what the
// production that raised it knew it to be about at that moment (the name, the
// types on both sides, the construct, the token's extent). The listing never
// reads it; tolvar-cc and the language server print their messages from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/fileio.h"
#include "fileio/text.h"
#include "frontend/tokens.h"

// The errors beyond "<token> expected", written once: each row gives an
// error's name, its number and its message. 67 to 74 name an invalid
// construct, 200 and up a semantic error; 230 is tolvar's alone (its scalar
// subset), 231 and up tolvar-cc's (what its whole-language translation cannot
// mean), and brenic's message table has no entry for them.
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
  X(notInScalarSubset, 230, "qbe backend: construct not supported in scalar subset") \
  X(indexOutOfRange, 231, "constant index outside the index range")             \
  X(stringTooLong, 232, "string longer than the array")                        \
  X(elementOutOfRange, 233, "constant outside the base range of the set")      \
  X(tooFewIndexes, 234, "fewer indexes than the array has index types")       \
  X(setTooLarge, 235, "set base range too large")                              \
  X(exitOutsideLoop, 236, "EXIT outside LOOP")                                 \
  X(importedNameUsed, 237, "imported name used in a statement")               \
  X(notConstant, 238, "value not known at compile time")                       \
  X(tooManyIndexes, 239, "more indexes than the array has index types")       \
  X(typeTooLarge, 240, "type too large")                                       \
  X(mainClash, 241, "the name 'main' is the program's entry")                  \
  X(notCharArray, 242, "string assigned to an array that is not one ARRAY OF CHAR") \
  X(emptyRange, 243, "empty range")                                            \
  X(notTranslated, 244, "construct not translated")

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

/// A stretch of the loaded source: its first byte, its length in bytes, and
/// the line and the 1-based byte column of its first byte (a line ends at CR,
/// LF or CR LF; a tab is one column). pos -1: no extent.
struct Extent {
  std::int32_t pos = -1, len = 0, line = 0, col = 0;
};

/// How a culprit's message is phrased. Each value names the fields it reads.
enum class About : std::uint8_t {
  Table,      ///< the table's message, followed by 'name' when name is set
  Target,     ///< an assignment to a name that is no variable: name, word ("constant", "type", "module")
  Mismatch,   ///< two types that do not go together: op, left, right (an assignment: op Tok::becomes,
              ///< left the target's type, right the source's)
  Found,      ///< a value of the wrong type: the table's message, then right (the type found)
  Call,       ///< a procedure call or a standard procedure: name; form, the statement that does it
  Comment,    ///< a comment never closed: at its "(*"
  String,     ///< a string never closed: at its quote; word holds the quote
};

/// The culprit of a stored error. A producer fills what it knows; every field
/// may stay empty.
struct Culprit {
  About about = About::Table;
  Extent at;                  ///< where the message points; pos -1: at the marked token
  Ident name;                 ///< the name the error is about
  Text<24> word;              ///< a word of the phrase (see About)
  Text<48> left, right;       ///< types, by name ("INTEGER", "Color") or kind ("ARRAY")
  int op = -1;                ///< About::Mismatch: the operator's or relation's token
  Text<96> form;              ///< About::Call: the statement of the language that does the same
  Ident suggestion;           ///< a note: a declared name that differs from name by case or one letter
  int keyword = -1;           ///< a note: a token is this keyword written in small letters
  Extent noteAt;              ///< the token that note and suggestion are about, when the message points elsewhere
  Extent semicolon;           ///< a note: a ";" is probably missing behind this token
  Extent openString;          ///< a note: the string at this quote runs over a line end
  Extent previous;            ///< a note: the earlier declaration of name
  bool heads = false;         ///< the errors marked after it before the next Boundary follow from it
  bool repeat = false;        ///< a repeat of the error before it, about the same culprit: not printed
};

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

// ---- culprits: filled by the productions, read by the printers ----

/// Stores error nr at line, col (as Mark) standing at the token at: the
/// extent of that token in the loaded source is kept with it. Takes the
/// culprit that Expect left, if any.
void MarkAt(std::int32_t nr, std::int32_t line, std::int32_t col, std::int32_t pos, std::int32_t len);
/// An error was raised and not stored (damped): Blame has nothing to fill.
void Damped();
/// The culprit of the error raised last, if it was stored; nullptr when it
/// was damped or none was raised since the last Boundary. The producer fills
/// the fields it knows.
Culprit* Blame();
/// The culprit of the i-th stored error (0 <= i < Count()), made empty when
/// it has none; nullptr for any other i.
Culprit* BlameAt(std::int32_t i);
/// c becomes the culprit of the next error stored before the next Boundary:
/// for a construct that is seen before the error it causes is raised.
void Expect(const Culprit& c);
/// The grammar has passed a statement's or declaration's end: errors marked
/// later follow from no error marked before.
void Boundary();
/// The culprit of the i-th stored error; an empty one for any other i.
const Culprit& CulpritOf(std::int32_t i);
/// Where the i-th stored error points: its culprit's extent, else the extent
/// of the token it was marked at (len 0 at the end of the source or where no
/// token is known).
Extent Where(std::int32_t i);
/// The boundaries passed before the i-th stored error was marked.
std::int32_t Segment(std::int32_t i);
/// The point (length 0) at line and col as Mark takes them (the scanner's
/// column rule), cut to the source.
Extent ExtentAt(std::int32_t line, std::int32_t col);
/// The extent of the source bytes pos .. pos+len-1 (cut to the source).
Extent ExtentOf(std::int32_t pos, std::int32_t len);
/// The text of the source line that holds e (without its line end); empty
/// for no extent.
std::string_view LineText(const Extent& e);

}  // namespace Errors
