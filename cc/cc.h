// Cc: tolvar-cc, a driver in the manner of cc. It compiles one module with
// tolvar's front and back end into a private temporary folder, then turns the
// IL into a program with QBE and the C compiler, started without a shell.
// Errors of the source go to standard error in the form editors and make
// read (FILE:LINE:COL: error: MESSAGE, the line, a caret), with the culprit
// named as the production that raised the error recorded it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Parser {
class SourceText;
}

namespace Cc {

/// One message about the loaded source: the line as the error store has it,
/// the position and length in the source of the token it stands at (length 0
/// where none stands there), its kind ("error" or "note") and its text.
struct Diagnostic {
  std::int32_t line, pos, len;
  std::string_view kind;
  std::string message;
};

/// The parse of the loaded source as tolvar-cc runs it: a fresh error store
/// and symbol table, the translation of the whole language with its IL into
/// the IL writer's folder (none when that is empty), the module's text handed
/// to text; source names the module in the program's run-time messages.
void Check(Parser::SourceText& text, std::string_view source = {});
/// Every error stored by the parse of the loaded source, in the order of
/// marking, each followed by its notes; errors that follow from one before
/// them (a cascade, a repeat about the same culprit) are left out. Made from
/// the error store alone: the culprits the grammar recorded, and the line an
/// error stands on; then the warnings of the translation.
std::vector<Diagnostic> Diagnose();
/// Writes Diagnose()'s messages to standard error, each as
/// "file:LINE:COL: KIND: MESSAGE" with its source line and a caret, then
/// "N errors generated." At most maxErrors errors are printed (0: all), then
/// one line with the number of the others.
void ReportErrors(std::string_view file, std::int32_t maxErrors);

/// Writes the warnings of the parse of the loaded source to standard error,
/// each as "file:LINE:COL: warning: MESSAGE" with its source line and a caret.
void ReportWarnings(std::string_view file);

/// The program: options, the compilation and the tools. Returns the status.
int Main(int argc, char** argv);

}  // namespace Cc
