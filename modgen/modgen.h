// Modgen: brenic's back end. Its text of the module writes the module back
// (through Modgen::Writer), piece by piece, at the points where the grammar
// consumes each token; it translates nothing.
#pragma once

namespace Modgen {

/// Program start: the source writer without a file, at level 0.
void Init();
/// brenic's entry into the grammar: the parse with the regenerated text and
/// no translation.
void Parse();

}  // namespace Modgen
