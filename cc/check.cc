// The parse of a module as tolvar-cc runs it, shared with the language server.
#include "cc/cc.h"
#include "frontend/actions.h"
#include "frontend/errors.h"
#include "qbe/qbe.h"
#include "symtab/symtab.h"

namespace Cc {

void Check(Parser::SourceText& text, std::string_view source) {
  Errors::Init(true);
  SymTab::Init();
  Qbe::ParseWhole(source, text);
}

}  // namespace Cc
