// The answers to the protocol's questions about one document, from its index.
#include <algorithm>
#include <string>
#include <unordered_set>

#include "frontend/tokens.h"
#include "lsp/lsp.h"
#include "symtab/symtab.h"

namespace Lsp {

namespace {

// The protocol's numbers for kinds of symbols and completion items.
namespace SymbolKind {
constexpr int Module = 2, Field = 8, Variable = 13, Constant = 14, EnumMember = 22, Struct = 23, TypeParameter = 26;
}
namespace ItemKind {
constexpr int Field = 5, Variable = 6, Module = 9, Keyword = 14, EnumMember = 20, Constant = 21, Struct = 22;
}

Json At(Position p) { return {{"line", p.line}, {"character", p.character}}; }
Json Span(Position from, Position to) { return {{"start", At(from)}, {"end", At(to)}}; }
Json Span(const Lines& lines, std::int32_t pos, std::int32_t len) { return Span(lines.At(pos), lines.At(pos + len)); }

const Decl* DeclAt(const Index& ix, std::int32_t d) {
  return d >= 0 && static_cast<std::size_t>(d) < ix.decls.size() ? &ix.decls[static_cast<std::size_t>(d)] : nullptr;
}

// The identifier at byte p, or the one that ends there.
const Use* UseAt(const Index& ix, std::int32_t p) {
  auto it = std::upper_bound(ix.uses.begin(), ix.uses.end(), p, [](std::int32_t q, const Use& u) { return q < u.pos; });
  if (it == ix.uses.begin()) return nullptr;
  const Use& u = *(it - 1);
  return p <= u.pos + u.len ? &u : nullptr;
}

// The declaration as it reads in the source, one line: "VAR count: INTEGER".
std::string Line(const Index& ix, const Decl& d) {
  const std::string& t = d.text;
  if (d.pos < 0) {  // a predefined name
    if (d.kind == SymTab::PredefSym) return "TYPE " + d.name;
    if (d.name == "NIL") return "CONST " + d.name;
    return "CONST " + d.name + ": BOOLEAN";
  }
  switch (d.kind) {
    case SymTab::ConstSym:
      if (d.enumConst) return "CONST " + d.name;
      return "CONST " + d.name + (t.empty() ? "" : " = " + t);
    case SymTab::TypeSym: return "TYPE " + d.name + (t.empty() ? "" : " = " + t);
    case SymTab::VarSym: return "VAR " + d.name + (t.empty() ? "" : ": " + t);
    case SymTab::FieldSym: {
      const Decl* p = DeclAt(ix, d.parent);
      return d.name + (t.empty() ? "" : ": " + t) + (p != nullptr ? "  (field of " + p->name + ")" : "");
    }
    case SymTab::ImportSym: return "IMPORT " + d.name;
    case SymTab::ModuleSym: return "MODULE " + d.name;
    default: return d.name;
  }
}

// The declaration of a type written as one name, when the module declares it.
const Decl* NamedType(const Index& ix, const std::string& text) {
  if (text.empty()) return nullptr;
  for (const Decl& d : ix.decls)
    if (d.kind == SymTab::TypeSym && d.name == text && d.pos >= 0) return &d;
  return nullptr;
}

// The hover's lines: the declaration, then what it refers to (the type it
// names, the declaration an enumeration constant or field stands in).
std::string HoverText(const Index& ix, const Decl& d) {
  std::string s = Line(ix, d);
  if (d.enumConst) {
    if (const Decl* p = DeclAt(ix, d.parent)) s += "\n" + Line(ix, *p);
  } else if (d.kind == SymTab::VarSym || d.kind == SymTab::FieldSym) {
    if (const Decl* t = NamedType(ix, d.text)) s += "\n" + Line(ix, *t);
  }
  return s;
}

bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The declaration whose fields are those of d's record: the type d names
// when it is written as a declared type's name, else d itself (a variable,
// field or type declared with its RECORD).
// Types named as another type's name are followed, at most MaxAliasSteps.
std::int32_t RecordOf(const Index& ix, const Decl& d) {
  const Decl* r = &d;
  for (int step = 0; step < SymTab::MaxAliasSteps; ++step) {
    const Decl* t = NamedType(ix, r->text);
    if (t == nullptr || t == r) break;
    r = t;
  }
  return static_cast<std::int32_t>(r - ix.decls.data());
}

int SymbolKindOf(const Decl& d) {
  if (d.enumConst) return SymbolKind::EnumMember;
  switch (d.kind) {
    case SymTab::ConstSym: return SymbolKind::Constant;
    case SymTab::TypeSym: return SymbolKind::Struct;
    case SymTab::VarSym: return SymbolKind::Variable;
    case SymTab::FieldSym: return SymbolKind::Field;
    case SymTab::ModuleSym: return SymbolKind::Module;
    default: return SymbolKind::TypeParameter;
  }
}

int ItemKindOf(const Decl& d) {
  if (d.enumConst) return ItemKind::EnumMember;
  switch (d.kind) {
    case SymTab::ConstSym: return ItemKind::Constant;
    case SymTab::TypeSym: case SymTab::PredefSym: return ItemKind::Struct;
    case SymTab::VarSym: return ItemKind::Variable;
    case SymTab::FieldSym: return ItemKind::Field;
    default: return ItemKind::Module;
  }
}

// The predefined names as the symbol table enters them, for completion.
const std::vector<std::pair<std::string, std::int32_t>>& PredefinedNames() {
  static const std::vector<std::pair<std::string, std::int32_t>> names = [] {
    std::vector<std::pair<std::string, std::int32_t>> v;
    SymTab::Init();
    for (std::uint32_t row = 0; row < SymTab::SymCount(); ++row) {
      auto r = static_cast<std::int32_t>(row);
      v.emplace_back(std::string(SymTab::NameOf(r)), SymTab::KindOf(r));
    }
    return v;
  }();
  return names;
}

}  // namespace

Json Diagnostics(const Index& ix) {
  Json list = Json::array();
  for (const Message& m : ix.messages) {
    list.push_back({{"range", Span(m.from, m.to)},
                    {"severity", m.severity},
                    {"source", "tolvar"},
                    {"message", m.text}});
  }
  return list;
}

Json Hover(const Index& ix, const Lines& lines, Position p) {
  const Use* u = UseAt(ix, lines.ByteOf(p));
  const Decl* d = u != nullptr ? DeclAt(ix, u->decl) : nullptr;
  if (d == nullptr) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", "```modula2\n" + HoverText(ix, *d) + "\n```"}}},
          {"range", Span(lines, u->pos, u->len)}};
}

Json Definition(const Index& ix, const Lines& lines, std::string_view uri, Position p) {
  const Use* u = UseAt(ix, lines.ByteOf(p));
  const Decl* d = u != nullptr ? DeclAt(ix, u->decl) : nullptr;
  if (d == nullptr || d->pos < 0) return nullptr;
  return {{"uri", uri}, {"range", Span(lines, d->pos, d->len)}};
}

Json Symbols(const Index& ix, const Lines& lines) {
  // Each declaration's symbol, then the children put into their parents'
  // from the last to the first, so that a child is complete before it moves.
  std::vector<Json> all(ix.decls.size());
  std::vector<bool> listed(ix.decls.size(), false);
  for (std::size_t i = 0; i < ix.decls.size(); ++i) {
    const Decl& d = ix.decls[i];
    if (d.pos < 0 || d.kind == SymTab::ImportSym || d.kind == SymTab::ModuleSym) continue;
    listed[i] = true;
    std::int32_t end = std::max(d.end, d.pos + d.len);
    all[i] = {{"name", d.name},
              {"kind", SymbolKindOf(d)},
              {"range", Span(lines, d.pos, end - d.pos)},
              {"selectionRange", Span(lines, d.pos, d.len)},
              {"children", Json::array()}};
    if (!d.text.empty()) all[i]["detail"] = d.text;
  }
  Json top = Json::array();
  for (std::size_t i = ix.decls.size(); i-- > 0;) {
    if (!listed[i]) continue;
    std::int32_t p = ix.decls[i].parent;
    if (p >= 0 && listed[static_cast<std::size_t>(p)]) {
      Json& children = all[static_cast<std::size_t>(p)]["children"];
      children.insert(children.begin(), std::move(all[i]));
    }
  }
  for (std::size_t i = 0; i < ix.decls.size(); ++i) {
    std::int32_t p = ix.decls[i].parent;
    if (listed[i] && !(p >= 0 && listed[static_cast<std::size_t>(p)])) top.push_back(std::move(all[i]));
  }
  return top;
}

Json Completion(const Index& ix, const Lines& lines, std::string_view text, Position p) {
  std::int32_t at = lines.ByteOf(p);
  Json items = Json::array();
  auto item = [&](const std::string& label, int kind, const std::string& detail) {
    Json i = {{"label", label}, {"kind", kind}};
    if (!detail.empty()) i["detail"] = detail;
    items.push_back(std::move(i));
  };
  // Behind "name." (and the part of a field's name typed): that record's fields.
  std::int32_t word = at;
  while (word > 0 && IsNameChar(text[static_cast<std::size_t>(word - 1)])) --word;
  if (word > 0 && text[static_cast<std::size_t>(word - 1)] == '.') {
    const Use* u = UseAt(ix, word - 1);
    const Decl* d = u != nullptr && u->pos + u->len == word - 1 ? DeclAt(ix, u->decl) : nullptr;
    if (d != nullptr) {
      std::int32_t record = RecordOf(ix, *d);
      for (const Decl& f : ix.decls)
        if (f.kind == SymTab::FieldSym && f.parent == record && record >= 0) item(f.name, ItemKind::Field, Line(ix, f));
      return {{"isIncomplete", false}, {"items", std::move(items)}};
    }
  }
  for (const auto& [name, kind] : PredefinedNames()) {
    Decl d{name, kind, false, -1, 0, -1, {}, -1};
    item(name, ItemKindOf(d), Line(ix, d));
  }
  // The module's names declared before the cursor (a name is known from its
  // declaration on), each once, and the fields of the WITHs around it.
  std::unordered_set<std::string_view> seen;
  for (const Decl& d : ix.decls) {
    if (d.pos < 0 || d.pos >= at || d.kind == SymTab::FieldSym) continue;
    if (!seen.insert(d.name).second) continue;
    item(d.name, ItemKindOf(d), Line(ix, d));
  }
  for (const WithScope& w : ix.withs) {
    if (at < w.from || at > w.to) continue;
    for (std::int32_t f : w.fields)
      if (const Decl* d = DeclAt(ix, f)) item(d->name, ItemKind::Field, Line(ix, *d));
  }
  for (int c = 0; c < Tok::Count; ++c)
    if (Tok::IsKeyword(c)) item(std::string(Tok::spelling[c]), ItemKind::Keyword, "");
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

}  // namespace Lsp
