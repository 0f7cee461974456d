// tolvar's translation: the grammar's hooks write the module as QBE IL through
// the writer while it is parsed, and every construct outside the scalar subset
// is reported with Err::notInScalarSubset.
#include "qbe/qbe.h"

#include "frontend/parser.h"
#include "qbe/translate.h"

namespace Qbe {

void Init() { Writer::Init(); }

void SetFolder(std::string_view folder) { Writer::SetFolder(folder); }

void Parse() {
  Parser::SourceText noText;  // tolvar writes no text of the module
  Parse(noText);
}

void Parse(Parser::SourceText& text) {
  Scalar::Translate translation;
  Parser::Parse(text, translation);
}

}  // namespace Qbe
