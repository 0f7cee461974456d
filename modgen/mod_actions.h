// brenic's actions in the shared grammar: the module is written back as text,
// piece by piece, at the points where the parser consumes each token.
#pragma once

namespace BrenicP {

/// brenic's entry into the grammar.
void Parse();

}  // namespace BrenicP
