// Parser: the frame of the recursive-descent parser shared by both compilers:
// one token of look-ahead, the error distance that damps cascades and the
// entry that runs the grammar with a compiler's text of the module and its
// translation. Errors go to the error store only.
#pragma once

#include <span>
#include <string_view>

#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/scanner.h"

namespace Parser {

/// Start-up: error distance 2.
void Init();
/// Resets the scanner, reads the first token and runs the module production,
/// handing the module's text to text and its meaning to translation at the
/// grammar's fixed points. The parse runs to the module's final "." whatever
/// the errors; nothing after the token behind it is read.
void Parse(SourceText& text, Translation& translation);
/// A syntax error at the look-ahead token.
void SynError(int n);
/// A semantic error at the token accepted last.
void SemError(int n);
/// SemError(n) about the identifier accepted last: its culprit names it, and
/// for an undeclared one, a declared name it may have been meant to be.
void NameError(int n);
/// The culprit of the error raised last, phrased as about; nullptr when that
/// error was damped.
Errors::Culprit* Blame(Errors::About about);
/// The error raised last is about types left and right that do not go
/// together with the operator op (Tok::becomes for an assignment, -1 for none).
/// at: where the message points (the operator), nullptr for the marked token.
void BlameTypes(int op, TypeHandle left, TypeHandle right, const Scanner::Token* at = nullptr);
/// The error raised last is about a value of the type found.
void BlameFound(TypeHandle found);
/// The name at token at, just read, is called (followed by "(", or a
/// statement of its own). The error raised at the name, or else the next one,
/// is about the call, and its followers up to the statement's end are not.
void Called(const Scanner::Token& at);
/// The extent of a token.
Errors::Extent ExtentOf(const Scanner::Token& t);
/// s := the text of the token accepted last (quotes of strings included),
/// cut to s's size minus one.
void LexString(std::span<char> s);
/// The whole spelling of the token accepted last, however long, as it stands
/// in the loaded source.
inline std::string_view LexSpelling() { return Scanner::Spelling(); }

}  // namespace Parser
