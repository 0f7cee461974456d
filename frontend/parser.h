// Parser: the frame of the recursive-descent parser shared by both compilers
// (their TolvarP and BrenicP): one token of look-ahead, the error distance
// that damps cascades, the token sets, and the entry that runs the grammar
// with a compiler's back-end actions. Errors go to the scanner's hook only.
#pragma once

#include <span>
#include <string_view>

#include "frontend/actions.h"

namespace Parser {

/// Start-up: error distance 2, token sets built.
void Init();
/// Resets the scanner, reads the first token and runs the module production,
/// calling back at the grammar's fixed points. The parse runs to the module's
/// final "." whatever the errors; nothing after the token behind it is read.
void Parse(Actions& back);
/// No error was reported during the run.
bool Successful();
/// A syntax error at the look-ahead token.
void SynError(int n);
/// A semantic error at the token accepted last.
void SemError(int n);
/// The text of the token accepted last (quotes of strings included).
void LexString(std::span<char> s);
void LexName(std::span<char> s);
/// The whole spelling of the token accepted last, however long, as it stands
/// in the loaded source.
std::string_view LexSpelling();
void LookAheadString(std::span<char> s);
void LookAheadName(std::span<char> s);

}  // namespace Parser
