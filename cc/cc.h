// Cc: tolvar-cc, a driver in the manner of cc. It compiles one module with
// tolvar's front and back end into a private temporary folder, then turns the
// IL into a program with QBE and the C compiler, started without a shell.
// Errors of the source go to standard error in the form editors and make
// read (FILE:LINE:COL: error: MESSAGE, the line, a caret), with the culprit
// named where the stored error and the source tell it.
#pragma once

#include <cstdint>
#include <string_view>

namespace Cc {

/// Writes every error stored by the parse of the loaded source to standard
/// error, each as "file:LINE:COL: error: MESSAGE" with its source line and a
/// caret (and a note where a missing ";" is the likely cause), then
/// "N errors generated." At most maxErrors errors are printed (0: all), then
/// one line with the number of the others. Reads the symbol table as the parse left it and
/// scans the loaded source again, so it runs after the parse.
void ReportErrors(std::string_view file, std::int32_t maxErrors);

/// The program: options, the compilation and the tools. Returns the status.
int Main(int argc, char** argv);

}  // namespace Cc
