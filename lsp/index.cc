// The check of a document from memory and its index, filled through the
// grammar's hooks for the text of the module: every identifier is handed to
// Name with the scanner's token accepted last standing on it, and resolved at
// that moment through the symbol table as the grammar sees it.
#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>

#include "cc/cc.h"
#include "drivers/run.h"
#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
#include "frontend/stack_guard.h"
#include "frontend/tokens.h"
#include "lsp/lsp.h"
#include "qbe/qbe.h"
#include "qbe/writer.h"
#include "symtab/symtab.h"

namespace Lsp {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The token t is an identifier: it starts with a letter and is no keyword.
// Keywords are upper case, so a name with a small first letter is none.
bool IsName(const Scanner::Token& t) {
  if (t.len == 0 || !IsLetter(Scanner::text[t.pos])) return false;
  if (Scanner::text[t.pos] > 'Z') return true;
  std::string_view s = Scanner::Slice(t.pos, t.len);
  for (int c = 0; c < Tok::Count; ++c)
    if (Tok::IsKeyword(c) && Tok::spelling[c] == s) return false;
  return true;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// s with every run of blanks made one blank and none at either end, cut to MaxDeclText.
std::string Squeezed(std::string_view s) {
  std::string r;
  bool blank = false;
  for (char c : s) {
    if (IsBlank(c)) {
      blank = !r.empty();
      continue;
    }
    if (blank) r += ' ';
    blank = false;
    r += c;
    if (r.size() >= MaxDeclText) {
      r += "...";
      break;
    }
  }
  return r;
}

std::int32_t EndOf(const Scanner::Token& t) { return t.pos + t.len; }

// The index as the grammar's hooks fill it. Declarations of one list (a
// constant, type, variable list or field list) form a group from their first
// name to DeclEnd; groups nest as records do.
class Recorder final : public Parser::SourceText {
 public:
  explicit Recorder(Index& ix) : ix_(ix) {}

  void OpenModule(std::string_view name, std::string_view) override {
    if (!IsName(Scanner::last)) return;
    Add({Scanner::last.pos, Scanner::last.len, -1});
    Declare(name, SymTab::ModuleSym, -1);
  }
  void Name(std::string_view spelling) override {
    named_ = false;
    const Scanner::Token& t = Scanner::last;
    // A missing identifier stands for the token accepted last: not a name.
    if (!IsName(t) || (!ix_.uses.empty() && ix_.uses.back().pos == t.pos)) return;
    named_ = true;
    Add({t.pos, t.len, Resolve(spelling)});
  }
  void Put(Parser::Piece p) override {
    if (p != Parser::Piece::Colon && p != Parser::Piece::DeclEq) return;
    // The type or value of the open group starts behind its ":" or "=".
    if (groups_.empty() || groups_.back().typed) return;
    Group& g = groups_.back();
    g.typed = true;
    g.from = EndOf(Scanner::last);
  }
  void Declares(std::int32_t kind, Parser::TypeHandle owner) override {
    if (!named_) return;
    std::string_view name = Scanner::Spelling();
    bool list = kind == SymTab::VarSym || kind == SymTab::FieldSym;
    bool enumConst = kind == SymTab::ConstSym && owner != -1;
    // The declaration around: the first of the open group.
    std::int32_t parent = groups_.empty() ? -1 : groups_.back().decls.front();
    if (enumConst) {
      std::int32_t d = Declare(name, kind, parent);
      ix_.decls[static_cast<std::size_t>(d)].enumConst = true;
      enumOwner_.push_back({owner, d});
      return;
    }
    if (kind == SymTab::ImportSym) {
      Declare(name, kind, -1);
      return;
    }
    if (list && !groups_.empty() && groups_.back().kind == kind && !groups_.back().typed) {
      // The next name of the list: it belongs where the list's first does.
      parent = ix_.decls[static_cast<std::size_t>(parent)].parent;
    } else {
      groups_.push_back({kind, {}, false, -1});
    }
    if (kind == SymTab::FieldSym) fieldOwner_.push_back({owner, static_cast<std::int32_t>(ix_.decls.size())});
    std::int32_t d = Declare(name, kind, kind == SymTab::FieldSym ? parent : -1);
    groups_.back().decls.push_back(d);
  }
  void DeclEnd() override {
    if (groups_.empty()) return;
    Close(groups_.back(), EndOf(Scanner::last));
    groups_.pop_back();
  }
  void SelectsField(Parser::TypeHandle t) override {
    if (!named_) return;
    ix_.uses.back().decl = t == -1 ? -1 : FieldOf(t, Scanner::Spelling());
  }
  void OpensRecord(Parser::TypeHandle t) override {
    WithScope w{EndOf(Scanner::last), -1, {}};
    for (const auto& [r, d] : fieldOwner_)
      if (SymTab::SameType(r, t) && r != -1) w.fields.push_back(d);
    open_.push_back(ix_.withs.size());
    ix_.withs.push_back(std::move(w));
  }
  void ClosesRecord() override {
    if (open_.empty()) return;
    ix_.withs[open_.back()].to = EndOf(Scanner::last);
    open_.pop_back();
  }

  // After the parse: groups left open end where their last token does, and
  // WITH scopes at the end of the source.
  void Finish() {
    while (!groups_.empty()) {
      Close(groups_.back(), Scanner::InputLen());
      groups_.pop_back();
    }
    for (std::size_t w : open_) ix_.withs[w].to = Scanner::InputLen();
    open_.clear();
  }

 private:
  struct Group {
    std::int32_t kind;
    std::vector<std::int32_t> decls;
    bool typed;
    std::int32_t from;
  };

  void Add(Use u) { ix_.uses.push_back(u); }

  std::int32_t Declare(std::string_view name, std::int32_t kind, std::int32_t parent) {
    auto d = static_cast<std::int32_t>(ix_.decls.size());
    const Use& u = ix_.uses.back();
    ix_.decls.push_back({std::string(name), kind, false, u.pos, u.len, EndOf(Scanner::last), {}, parent});
    ix_.uses.back().decl = d;
    if (kind != SymTab::FieldSym) {
      // The first declaration of a name is the one entered: later ones are duplicates.
      byName_.try_emplace(std::string(name), d);
    }
    return d;
  }

  void Close(const Group& g, std::int32_t end) {
    std::string text;
    if (g.typed && end > g.from) text = Squeezed(Scanner::Slice(g.from, end - g.from));
    for (std::int32_t d : g.decls) {
      Decl& x = ix_.decls[static_cast<std::size_t>(d)];
      x.end = end;
      x.text = text;
    }
  }

  // The declaration an identifier names as the symbol table finds it now.
  std::int32_t Resolve(std::string_view spelling) {
    std::int32_t row = SymTab::Find(spelling);
    if (row < 0) return -1;
    std::int32_t kind = SymTab::KindOf(row);
    if (kind == SymTab::FieldSym) {
      for (std::size_t i = open_.size(); i-- > 0;)
        for (std::int32_t d : ix_.withs[open_[i]].fields)
          if (ix_.decls[static_cast<std::size_t>(d)].name == spelling) return d;
      return -1;
    }
    if (kind == SymTab::PredefSym || row < predefRows_) return Predefined(row);
    auto it = byName_.find(std::string(spelling));
    return it == byName_.end() ? -1 : it->second;
  }

  std::int32_t Predefined(std::int32_t row) {
    std::string name(SymTab::NameOf(row));
    auto it = predef_.find(name);
    if (it != predef_.end()) return it->second;
    auto d = static_cast<std::int32_t>(ix_.decls.size());
    ix_.decls.push_back({name, SymTab::KindOf(row), false, -1, 0, -1, {}, -1});
    predef_.emplace(name, d);
    return d;
  }

  std::int32_t FieldOf(Parser::TypeHandle t, std::string_view name) {
    for (const auto& [r, d] : fieldOwner_)
      if (r != -1 && SymTab::SameType(r, t) && ix_.decls[static_cast<std::size_t>(d)].name == name) return d;
    return -1;
  }

 public:
  std::int32_t predefRows_ = 0;

 private:
  Index& ix_;
  bool named_ = false;  // the last Name call recorded a use
  std::vector<Group> groups_;
  std::vector<std::pair<Parser::TypeHandle, std::int32_t>> fieldOwner_, enumOwner_;
  std::vector<std::size_t> open_;  // the WITH scopes open now
  std::unordered_map<std::string, std::int32_t> byName_, predef_;
};

void CheckWork(void* rec) { Cc::Check(*static_cast<Recorder*>(rec)); }

}  // namespace

// ---- lines -------------------------------------------------------------------

Lines::Lines(std::string_view text) : text_(text) {
  starts_.push_back(0);
  auto n = static_cast<std::int32_t>(text.size());
  for (std::int32_t p = 0; p < n; ++p)
    if (Scanner::EndsLine(text.data(), p)) starts_.push_back(Scanner::AfterLineEnd(text.data(), p, n));
}

std::int32_t Lines::Start(std::int32_t l) const {
  if (l < 0) return 0;
  if (static_cast<std::size_t>(l) >= starts_.size()) return static_cast<std::int32_t>(text_.size());
  return starts_[static_cast<std::size_t>(l)];
}

Position Lines::At(std::int32_t p) const {
  auto n = static_cast<std::int32_t>(text_.size());
  if (p < 0) p = 0;
  if (p > n) p = n;
  auto it = std::upper_bound(starts_.begin(), starts_.end(), p);
  auto line = static_cast<std::int32_t>(it - starts_.begin()) - 1;
  std::int32_t units = 0;
  for (std::int32_t i = starts_[static_cast<std::size_t>(line)]; i < p; ++i) {
    auto c = static_cast<unsigned char>(text_[static_cast<std::size_t>(i)]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four bytes are a surrogate pair
  }
  return {line, units};
}

std::int32_t Lines::ByteOf(Position at) const {
  if (at.line < 0) return 0;
  if (static_cast<std::size_t>(at.line) >= starts_.size()) return static_cast<std::int32_t>(text_.size());
  std::int32_t p = Start(at.line), end = Start(at.line + 1);
  // The line's own end: before its CR or LF.
  while (end > p && (text_[static_cast<std::size_t>(end - 1)] == '\n' || text_[static_cast<std::size_t>(end - 1)] == '\r')) --end;
  std::int32_t units = 0;
  while (p < end && units < at.character) {
    auto c = static_cast<unsigned char>(text_[static_cast<std::size_t>(p)]);
    units += c >= 0xF0 ? 2 : 1;
    ++p;
    while (p < end && (static_cast<unsigned char>(text_[static_cast<std::size_t>(p)]) & 0xC0) == 0x80) ++p;
  }
  return p;
}

// ---- the check ------------------------------------------------------------------

void Analyse(std::string_view text, Index& ix) {
  ix = Index{};
  Lines lines(text);
  auto say = [&](Position at, std::string message) { ix.messages.push_back({at, at, 1, std::move(message)}); };
  Scanner::Init();
  if (!Scanner::LoadText(text)) {
    say({0, 0}, "source file too large (over " + std::to_string(Scanner::MaxSource) + " bytes)");
    return;
  }
  Qbe::Init();
  Qbe::Writer::SetFolder({});  // no IL: the check only
  Parser::Init();
  SymTab::Init();
  Recorder rec(ix);
  rec.predefRows_ = static_cast<std::int32_t>(SymTab::SymCount());
  try {
    Driver::OnParseStack(CheckWork, &rec);
  } catch (const StackGuard::Exhausted& e) {
    say({e.line - 1, 0}, e.what());
    return;
  } catch (const std::exception& e) {
    say({0, 0}, std::string("run-time error: ") + e.what());
    return;
  }
  rec.Finish();
  for (Cc::Diagnostic& d : Cc::Diagnose()) {
    Position from = lines.At(d.pos), to = lines.At(d.pos + d.len);
    // The line as tolvar-cc gives it, the column counted from that line's start.
    if (d.line - 1 != from.line && d.line >= 1) {
      from = {d.line - 1, 0};
      to = from;
    }
    int severity = d.kind == "error" ? 1 : d.kind == "warning" ? 2 : 3;
    ix.messages.push_back({from, to, severity, std::move(d.message)});
  }
}

}  // namespace Lsp
