// brenic's text of the module: each piece the grammar consumes, each name and
// literal is written back through the writer in the fixed layout.
#include "modgen/modgen.h"

#include <cstdint>
#include <string_view>

#include "frontend/actions.h"
#include "frontend/parser.h"
#include "frontend/pieces.h"
#include "modgen/writer.h"

namespace Modgen {

namespace {

using Parser::Piece;

// The layout of a piece: [dedent] [break] text [indent] [break].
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

  consteval Layout(std::string_view t, std::uint8_t s) : text{}, len(static_cast<std::uint8_t>(t.size())), steps(s) {
    if (t.size() > Writer::PadSize) throw "a layout text is longer than a padded text";
    for (std::size_t i = 0; i < t.size(); ++i) text[i] = t[i];
  }
};

constexpr Layout layout[] = {
#define X(name, text, steps) {text, steps},
    KIT_PIECES(X)
#undef X
};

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
