// Errors: the one place where an error of a run is marked, kept and listed.
// Every error, lexical, syntactic or semantic, reaches the store through Mark
// and is kept in the order of marking; the count is the size of the store.
// After the parse, PrintListing writes the numbered source lines, a marker and
// message under each line for each of its errors, and the error count, to the
// listing channel. The message table by number lives here too.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/fileio.h"

namespace Errors {

extern FileIO::File lst;  ///< the listing channel, set by the driver

/// Start of a run: the store is empty. withQbe: the message table knows the
/// scalar-subset error 230 (tolvar's table; brenic's has no entry for it).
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
