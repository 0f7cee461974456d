// brenic's text of the module: each piece the grammar consumes, each name and
// literal is written back through the writer in the fixed layout.
#include "modgen/modgen.h"

#include <cstdint>
#include <string_view>

#include "frontend/actions.h"
#include "frontend/parser.h"
#include "modgen/writer.h"

namespace Modgen {

namespace {

using Parser::Piece;

// The layout of a piece: [dedent] [break] text [indent] [break].
// ApartAfterPoint: a blank first when the text written last is a literal
// ending in "." (see Regenerate::Put).
enum : std::uint8_t { DedBefore = 1, BrkBefore = 2, IndAfter = 4, BrkAfter = 8, ApartAfterPoint = 16 };

struct Layout {
  std::string_view text;
  std::uint8_t steps;
};

constexpr Layout layout[] = {
    /* HeadSemi   */ {";", BrkAfter},
    /* From       */ {"FROM ", 0},
    /* FromImport */ {" IMPORT ", 0},
    /* Import     */ {"IMPORT ", 0},
    /* ImportSemi */ {";", BrkAfter},
    /* Begin      */ {"BEGIN", IndAfter | BrkAfter},
    /* ModuleEnd  */ {"END ", DedBefore | BrkBefore},
    /* Period     */ {".", 0},
    /* Const      */ {"CONST", IndAfter},
    /* Type       */ {"TYPE", IndAfter},
    /* Var        */ {"VAR", IndAfter},
    /* DeclBreak  */ {"", BrkBefore},
    /* Semi       */ {";", 0},
    /* SectionEnd */ {"", DedBefore | BrkBefore},
    /* DeclEq     */ {" = ", 0},
    /* Colon      */ {" : ", 0},
    /* Comma      */ {", ", 0},
    /* Dot        */ {".", 0},
    /* LBrack     */ {"[", 0},
    /* Range      */ {"..", ApartAfterPoint},
    /* RBrack     */ {"]", 0},
    /* LParen     */ {"(", 0},
    /* RParen     */ {")", 0},
    /* LBrace     */ {"{", 0},
    /* RBrace     */ {"}", 0},
    /* Caret      */ {"^", 0},
    /* Array      */ {"ARRAY ", 0},
    /* ArrayOf    */ {" OF ", 0},
    /* Record     */ {"RECORD", IndAfter | BrkAfter},
    /* FieldSemi  */ {";", BrkAfter},
    /* RecordEnd  */ {"END", DedBefore | BrkBefore},
    /* Set        */ {"SET ", 0},
    /* SetOf      */ {"OF ", 0},
    /* Pointer    */ {"POINTER ", 0},
    /* PointerTo  */ {"TO ", 0},
    /* SignPlus   */ {"+", 0},
    /* SignMinus  */ {"-", 0},
    /* Not        */ {"NOT ", 0},
    /* Tilde      */ {"~", 0},
    /* Times      */ {" * ", 0},
    /* Slash      */ {" / ", 0},
    /* Div        */ {" DIV ", 0},
    /* Mod        */ {" MOD ", 0},
    /* And        */ {" AND ", 0},
    /* Amp        */ {" & ", 0},
    /* Plus       */ {" + ", 0},
    /* Minus      */ {" - ", 0},
    /* Or         */ {" OR ", 0},
    /* Eql        */ {" = ", 0},
    /* Hash       */ {" # ", 0},
    /* Neq        */ {" <> ", 0},
    /* Lss        */ {" < ", 0},
    /* Leq        */ {" <= ", 0},
    /* Gtr        */ {" > ", 0},
    /* Geq        */ {" >= ", 0},
    /* In         */ {" IN ", 0},
    /* StatSemi   */ {";", BrkAfter},
    /* Becomes    */ {" := ", 0},
    /* Exit       */ {"EXIT", 0},
    /* If         */ {"IF ", 0},
    /* Then       */ {" THEN", IndAfter | BrkAfter},
    /* Elsif      */ {"ELSIF ", DedBefore | BrkBefore},
    /* Else       */ {"ELSE", DedBefore | BrkBefore | IndAfter | BrkAfter},
    /* End        */ {"END", DedBefore | BrkBefore},
    /* Case       */ {"CASE ", 0},
    /* CaseOf     */ {" OF", IndAfter | BrkAfter},
    /* Bar        */ {"| ", BrkBefore},
    /* CaseElse   */ {"ELSE ", DedBefore | BrkBefore | IndAfter | BrkAfter},
    /* While      */ {"WHILE ", 0},
    /* Do         */ {" DO", IndAfter | BrkAfter},
    /* Repeat     */ {"REPEAT", IndAfter | BrkAfter},
    /* Until      */ {"UNTIL ", DedBefore | BrkBefore},
    /* Loop       */ {"LOOP", IndAfter | BrkAfter},
    /* For        */ {"FOR ", 0},
    /* To         */ {" TO ", 0},
    /* By         */ {" BY ", 0},
    /* With       */ {"WITH ", 0},
};
static_assert(sizeof layout / sizeof layout[0] == static_cast<std::size_t>(Piece::Count),
              "one layout per piece");

class Regenerate final : public Parser::SourceText {
 public:
  void OpenModule(std::string_view name, std::string_view spelling) override {
    Writer::OpenModule(name);
    Writer::Emit("MODULE ");
    Writer::Emit(spelling);
  }
  void CloseModule() override { Writer::Close(); }
  void Put(Piece p) override {
    const Layout& l = layout[static_cast<std::size_t>(p)];
    // A real such as 1. directly before ".." would scan as 1 and "..." when
    // read again; a blank keeps the two tokens apart.
    bool apart = (l.steps & ApartAfterPoint) && pointEnd;
    pointEnd = false;
    if (l.steps == 0) return Writer::Emit(l.text);  // most pieces: the text alone
    if (apart) Writer::Emit(" ");
    if (l.steps & DedBefore) Writer::Ded();
    if (l.steps & BrkBefore) Writer::Brk();
    Writer::Emit(l.text);
    if (l.steps & IndAfter) Writer::Ind();
    if (l.steps & BrkAfter) Writer::Brk();
  }
  void Name(std::string_view s) override {
    pointEnd = false;
    Writer::Emit(s);
  }
  void Literal(std::string_view text) override {
    pointEnd = !text.empty() && text.back() == '.';
    Writer::Emit(text);
  }

 private:
  bool pointEnd = false;  // the text written last is a literal ending in "."
};

}  // namespace

void Init() { Writer::Init(); }

void Parse() {
  Regenerate text;
  Parser::Translation noTranslation;  // brenic checks the module and translates nothing
  Parser::Parse(text, noTranslation);
}

}  // namespace Modgen
