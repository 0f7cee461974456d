// tolvar's actions in the shared grammar: the module is translated into QBE IL
// while it is parsed, and every construct outside the scalar subset is
// reported with error 230.
#pragma once

namespace TolvarP {

/// tolvar's entry into the grammar.
void Parse();

}  // namespace TolvarP
