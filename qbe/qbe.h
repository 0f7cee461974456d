// Qbe: tolvar's back end. Its translation turns the module into QBE IL while
// the grammar parses it (through Qbe::Writer) and reports every construct
// outside the scalar subset with Err::notInScalarSubset (230).
#pragma once

namespace Parser {
class SourceText;
}

namespace Qbe {

/// Program start: the IL writer's file closed, its counters and stores reset.
void Init();
/// tolvar's entry into the grammar: the parse with the translation into IL
/// and no text of the module.
void Parse();
/// The same parse with the module's text handed to text (a tool that
/// indexes the module's names while it is checked).
void Parse(Parser::SourceText& text);

}  // namespace Qbe
