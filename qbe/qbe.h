// Qbe: tolvar's back end. Its translation turns the module into QBE IL while
// the grammar parses it (through Qbe::Writer) and reports every construct
// outside the scalar subset with Err::notInScalarSubset (230).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Parser {
class SourceText;
}

namespace Qbe {

/// The status with which a program built from the whole language stops at a
/// run-time error (an index or set element outside its range, a NIL pointer
/// dereferenced).
inline constexpr int RunTimeStatus = 70;

/// A remark of the whole-language translation at a token: an error's culprit
/// (nr its number) or a warning (nr 0).
struct Note {
  int nr;
  std::int32_t line, col;
  std::string text;
};

/// The characters of a path of the IL's file, its NUL included.
inline constexpr std::size_t PathSize = 128;

/// Program start: the IL writer's file closed, its counters and stores reset;
/// the IL folder is gen_qbe.
void Init();
/// The IL goes to folder/<Module>.ssa from now on (folder without its final
/// "/"; cut to PathSize with the rest of the path); an empty folder: no file,
/// the translation only checks.
void SetFolder(std::string_view folder);
/// tolvar's entry into the grammar: the parse with the translation into IL
/// and no text of the module.
void Parse();
/// The same parse with the module's text handed to text (a tool that
/// indexes the module's names while it is checked).
void Parse(Parser::SourceText& text);
/// tolvar-cc's entry into the grammar: the parse with the translation of the
/// whole language into IL, the module's text handed to text; source names
/// the module in run-time messages.
void ParseWhole(std::string_view source, Parser::SourceText& text);
/// What the whole-language translation said of error nr at line and col,
/// empty when nothing.
std::string Detail(int nr, std::int32_t line, std::int32_t col);
/// The warnings of the last ParseWhole, in the order of the source.
const std::vector<Note>& Warnings();

}  // namespace Qbe
