// ListHandler: the error store and the source listing. Every error of a run
// arrives through StoreError (the scanner's error hook) and is kept in the
// order of reporting; after the parse, PrintListing writes the numbered source
// lines, a marker and message under each line for each of its errors, and the
// error count, to the scanner's listing channel.
#pragma once

#include <cstdint>
#include <string_view>

namespace ListHandler {

/// Start of a run: the store is empty. withQbe: the message table knows the
/// scalar-subset error 230 (tolvar's table; brenic's has no entry for it).
void Init(bool withQbe);
/// The message of error number nr, empty when the table has none; withQbe as
/// for Init.
std::string_view Message(std::int32_t nr, bool withQbe);
void StoreError(std::int32_t nr, std::int32_t line, std::int32_t col, std::int32_t pos);
void PrintListing();

}  // namespace ListHandler
