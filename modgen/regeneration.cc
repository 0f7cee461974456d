// brenic's text of the module: each piece the grammar consumes, each name and
// literal is written back through the writer in the fixed layout.
#include "modgen/modgen.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "frontend/actions.h"
#include "frontend/parser.h"
#include "modgen/writer.h"

namespace Modgen {

namespace {

using Parser::Piece;

// The layout steps of a piece: [dedent] [break] text [indent] [break].
// DedBefore, BrkBefore: dedent, break before the text; IndAfter, BrkAfter:
// indent, break after it.
// ApartAfterPoint: a blank first when the text written last is a literal
// ending in "." (see Regenerate::Put).
enum : std::uint8_t { DedBefore = 1, BrkBefore = 2, IndAfter = 4, BrkAfter = 8, ApartAfterPoint = 16 };

// A layout's text is padded to Writer::PadSize bytes, so that the writer
// copies it in one move of a fixed size (Writer::EmitPadded: 2.20 M
// instructions of brenic's 43.8 M, 5.7%, on the 510 KiB benchmark module).
struct Layout {
  char text[Writer::PadSize];
  std::uint8_t len;
  std::uint8_t steps;
};

// Each piece's text in brenic's layout and its steps around the text, one row
// per piece of the grammar.
struct Row {
  Piece piece;
  std::string_view text;
  int steps;
};
constexpr Row rows[] = {
    {Piece::HeadSemi, ";", BrkAfter},
    {Piece::From, "FROM ", 0},
    {Piece::FromImport, " IMPORT ", 0},
    {Piece::Import, "IMPORT ", 0},
    {Piece::ImportSemi, ";", BrkAfter},
    {Piece::Begin, "BEGIN", IndAfter | BrkAfter},
    {Piece::ModuleEnd, "END ", DedBefore | BrkBefore},
    {Piece::Period, ".", 0},
    {Piece::Const, "CONST", IndAfter},
    {Piece::Type, "TYPE", IndAfter},
    {Piece::Var, "VAR", IndAfter},
    {Piece::DeclBreak, "", BrkBefore},
    {Piece::Semi, ";", 0},
    {Piece::SectionEnd, "", DedBefore | BrkBefore},
    {Piece::DeclEq, " = ", 0},
    {Piece::Colon, " : ", 0},
    {Piece::Comma, ", ", 0},
    {Piece::Dot, ".", 0},
    {Piece::LBrack, "[", 0},
    {Piece::Range, "..", ApartAfterPoint},
    {Piece::RBrack, "]", 0},
    {Piece::LParen, "(", 0},
    {Piece::RParen, ")", 0},
    {Piece::LBrace, "{", 0},
    {Piece::RBrace, "}", 0},
    {Piece::Caret, "^", 0},
    {Piece::Array, "ARRAY ", 0},
    {Piece::ArrayOf, " OF ", 0},
    {Piece::Record, "RECORD", IndAfter | BrkAfter},
    {Piece::FieldSemi, ";", BrkAfter},
    {Piece::RecordEnd, "END", DedBefore | BrkBefore},
    {Piece::Set, "SET ", 0},
    {Piece::SetOf, "OF ", 0},
    {Piece::Pointer, "POINTER ", 0},
    {Piece::PointerTo, "TO ", 0},
    {Piece::SignPlus, "+", 0},
    {Piece::SignMinus, "-", 0},
    {Piece::Not, "NOT ", 0},
    {Piece::Tilde, "~", 0},
    {Piece::Times, " * ", 0},
    {Piece::Slash, " / ", 0},
    {Piece::Div, " DIV ", 0},
    {Piece::Mod, " MOD ", 0},
    {Piece::And, " AND ", 0},
    {Piece::Amp, " & ", 0},
    {Piece::Plus, " + ", 0},
    {Piece::Minus, " - ", 0},
    {Piece::Or, " OR ", 0},
    {Piece::Eql, " = ", 0},
    {Piece::Hash, " # ", 0},
    {Piece::Neq, " <> ", 0},
    {Piece::Lss, " < ", 0},
    {Piece::Leq, " <= ", 0},
    {Piece::Gtr, " > ", 0},
    {Piece::Geq, " >= ", 0},
    {Piece::In, " IN ", 0},
    {Piece::StatSemi, ";", BrkAfter},
    {Piece::Becomes, " := ", 0},
    {Piece::Exit, "EXIT", 0},
    {Piece::If, "IF ", 0},
    {Piece::Then, " THEN", IndAfter | BrkAfter},
    {Piece::Elsif, "ELSIF ", DedBefore | BrkBefore},
    {Piece::Else, "ELSE", DedBefore | BrkBefore | IndAfter | BrkAfter},
    {Piece::End, "END", DedBefore | BrkBefore},
    {Piece::Case, "CASE ", 0},
    {Piece::CaseOf, " OF", IndAfter | BrkAfter},
    {Piece::Bar, "| ", BrkBefore},
    {Piece::CaseElse, "ELSE ", DedBefore | BrkBefore | IndAfter | BrkAfter},
    {Piece::While, "WHILE ", 0},
    {Piece::Do, " DO", IndAfter | BrkAfter},
    {Piece::Repeat, "REPEAT", IndAfter | BrkAfter},
    {Piece::Until, "UNTIL ", DedBefore | BrkBefore},
    {Piece::Loop, "LOOP", IndAfter | BrkAfter},
    {Piece::For, "FOR ", 0},
    {Piece::To, " TO ", 0},
    {Piece::By, " BY ", 0},
    {Piece::With, "WITH ", 0},
};

// The layouts by piece, from the rows; every piece has exactly one row.
consteval std::array<Layout, static_cast<std::size_t>(Piece::Count)> BuildLayout() {
  std::array<Layout, static_cast<std::size_t>(Piece::Count)> t{};
  std::array<bool, static_cast<std::size_t>(Piece::Count)> seen{};
  for (const Row& r : rows) {
    auto i = static_cast<std::size_t>(r.piece);
    if (seen[i]) throw "a piece has two layout rows";
    if (r.text.size() > Writer::PadSize) throw "a layout text is longer than a padded text";
    seen[i] = true;
    for (std::size_t k = 0; k < r.text.size(); ++k) t[i].text[k] = r.text[k];
    t[i].len = static_cast<std::uint8_t>(r.text.size());
    t[i].steps = static_cast<std::uint8_t>(r.steps);
  }
  for (bool b : seen)
    if (!b) throw "a piece has no layout row";
  return t;
}

constexpr std::array<Layout, static_cast<std::size_t>(Piece::Count)> layout = BuildLayout();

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
    if (l.steps == 0) return Writer::EmitPadded(l.text, l.len);  // most pieces: the text alone
    if (apart) Writer::Emit(" ");
    if (l.steps & DedBefore) Writer::Ded();
    if (l.steps & BrkBefore) Writer::Brk();
    Writer::EmitPadded(l.text, l.len);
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
