// tolvar-cc's translation of the whole language. It extends the scalar
// translation: every scalar construct is handed to it unchanged, so a module
// of the scalar subset gives the same IL, and arrays, records, WITH, sets,
// strings, pointers and constant expressions are translated here. Beside the
// type descriptors it keeps what the layout needs (bounds, index types, field
// names; sizes and offsets computed from them) and the folded value of every
// constant expression. Values that are not scalars travel as temporaries with
// a note kept here: the address of a designated object, a string, a set
// literal's elements. Memory is checked where the program could leave its
// data: an index outside its range, a set element outside its base range and
// the dereference of a pointer stop the program with a message and status
// RunTimeStatus.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/errors.h"
#include "frontend/parser.h"
#include "frontend/scanner.h"
#include "qbe/qbe.h"
#include "qbe/translate.h"

namespace Qbe {

namespace {

using Parser::DesignUse;
using Parser::FlowState;
using Scalar::IsScalar;
using Scalar::IsReal;
using Scalar::Zero;
using Writer::Operand;
using SymTab::TypeHandle;

constexpr std::int64_t MaxSetElements = 65536;
constexpr std::int64_t MaxObject = 0x7fffffff;  // bytes of one type
constexpr std::int64_t CopyLoopFrom = 256;      // bytes from which a copy is a loop
constexpr std::size_t MaxPairs = 4096;          // element pairs of two set literals compared

std::string sourceName;
std::vector<Note> details, warnings;

// Error nr with the words that name its culprit, kept for the diagnostics at
// the token accepted last, where the grammar stores the error.
int Refuse(int nr, const std::string& text) {
  details.push_back({nr, Scanner::last.line, Scanner::last.col, text});
  return nr;
}

void Warn(const std::string& text) { warnings.push_back({0, Scanner::last.line, Scanner::last.col, text}); }

std::string Num(std::int64_t v) { return std::to_string(v); }
std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }

// ---- folded constants ------------------------------------------------------

struct Const {
  bool real = false;
  std::int32_t i = 0;
  double d = 0;
};

std::int32_t Wrap(std::uint64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// The value of an immediate operand, as QBE reads it.
bool ImmValue(std::string_view s, Const& c) {
  if (!Writer::IsImm(s)) return false;
  if (s.starts_with("d_")) {
    std::string t(s.substr(2));
    char* end = nullptr;
    c.real = true;
    c.d = std::strtod(t.c_str(), &end);
    return end != t.c_str() && std::isfinite(c.d);
  }
  bool neg = !s.empty() && s[0] == '-';
  if (neg) s.remove_prefix(1);
  std::uint64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  c.real = false;
  c.i = Wrap(neg ? 0 - v : v);
  return true;
}

void ImmText(const Const& c, Operand& x) {
  if (!c.real) {
    Writer::IntStr(c.i, x);
    return;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "d_%.17g", c.d);
  Assign(buf, x);
}

// ---- notes on temporaries ----------------------------------------------------

enum class Kind : std::uint8_t { Const, Addr, Str, Set };

struct Info {
  Kind kind = Kind::Const;
  Const c;
  TypeHandle t = -1;           // Addr: the object's type
  std::int32_t from = 0, to = 0;  // Addr: the designator's text in the source
  std::size_t index = 0;       // Str: strings; Set: literals
};

struct Element {
  Operand lo, hi;
  bool range = false;
};

// The notes by temporary number: an index into noteStore, -1 for none. The
// store never moves a note, so a note read stays where it is.
std::vector<std::int32_t> noteAt;
std::deque<Info> noteStore;
std::vector<std::string> strings;               // the characters between the quotes
std::vector<std::vector<Element>> literals;     // the elements of each set literal
std::vector<std::vector<Element>> openLiterals;  // literals being read, innermost last

// The designator's text as written, quoted, on one line and cut to 60 characters.
std::string Written(const Info& i) {
  constexpr std::size_t Max = 60;
  std::string t(Scanner::Slice(i.from, i.to - i.from));
  for (char& ch : t)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  if (t.size() > Max) t = t.substr(0, Max) + "...";
  return Quote(t);
}

bool TempNumber(const Operand& x, std::uint32_t& n) {
  std::string_view s = x.View();
  if (s.size() < 3 || s[0] != '%' || s[1] != 't') return false;
  n = 0;
  for (char ch : s.substr(2)) n = n * 10 + static_cast<std::uint32_t>(ch - '0');
  return true;
}

const Info* NoteOf(const Operand& x) {
  std::uint32_t n;
  if (!TempNumber(x, n)) return nullptr;
  if (n >= noteAt.size() || noteAt[n] < 0) return nullptr;
  return &noteStore[static_cast<std::size_t>(noteAt[n])];
}

void SetNote(const Operand& x, const Info& i) {
  std::uint32_t n;
  if (!TempNumber(x, n)) return;
  if (n >= noteAt.size()) noteAt.resize(std::max<std::size_t>(n + 1, 2 * noteAt.size()), -1);
  if (noteAt[n] >= 0) {
    noteStore[static_cast<std::size_t>(noteAt[n])] = i;
    return;
  }
  noteAt[n] = static_cast<std::int32_t>(noteStore.size());
  noteStore.push_back(i);
}

bool ConstOf(const Operand& x, Const& c) {
  if (const Info* i = NoteOf(x)) {
    if (i->kind != Kind::Const) return false;
    c = i->c;
    return true;
  }
  return ImmValue(x.View(), c);
}

void NoteConst(const Operand& x, const Const& c) {
  Info i;
  i.c = c;
  SetNote(x, i);
}

// The class of the value x of type t. A string or a set literal that the
// full descriptor table left without a type (-1) is known by its note.
std::int32_t ClassOf(TypeHandle t, const Operand& x) {
  const Info* i = t == -1 ? NoteOf(x) : nullptr;
  if (i != nullptr && i->kind == Kind::Str) return SymTab::StringClass;
  if (i != nullptr && i->kind == Kind::Set) return SymTab::SetClass;
  return SymTab::ClassOf(t);
}

const Info* AddrOf(const Operand& x) {
  const Info* i = NoteOf(x);
  return i != nullptr && i->kind == Kind::Addr ? i : nullptr;
}

// The operand that stands for x in an instruction: a constant's immediate
// (its temporary may lie among the declarations, where no instruction is).
Operand Use(const Operand& x) {
  Const c;
  if (!Writer::IsImm(x.View()) && ConstOf(x, c)) {
    Operand r;
    ImmText(c, r);
    return r;
  }
  return x;
}

// ---- instructions --------------------------------------------------------------

std::string Op(const Operand& x) { return std::string(x.View()); }

// A new temporary t := rhs of type ty ('w', 'l', 'd').
void Def(Operand& t, char ty, const std::string& rhs) {
  Writer::NewTemp(t);
  Writer::Raw(Op(t) + " =" + ty + " " + rhs);
}

void Label(Operand& l) { Writer::NewLabel(l); }

// A data object's bytes as QBE data items: printable runs quoted, the rest as numbers.
std::string Bytes(std::string_view s) {
  std::string items, run;
  auto flush = [&] {
    if (!run.empty()) items += (items.empty() ? "b \"" : ", b \"") + run + "\"";
    run.clear();
  };
  for (unsigned char ch : s) {
    if (ch >= 32 && ch < 127 && ch != '"' && ch != '\\') {
      run += static_cast<char>(ch);
    } else {
      flush();
      items += (items.empty() ? "b " : ", b ") + std::to_string(ch);
    }
  }
  flush();
  return items;
}

std::uint32_t nData = 0;

// The name of the next data object written after $main.
std::string NewDataName() { return "$__tolvar_d" + std::to_string(nData++); }

// A new data object after $main holding text and a NUL; its name.
std::string TextData(std::string_view text) {
  std::string name = NewDataName();
  std::string items = Bytes(text);
  Writer::DataAfter("data " + name + " = { " + (items.empty() ? "" : items + ", ") + "b 0 }");
  return name;
}

// A new zeroed data object after $main of size bytes; its name.
std::string ScratchData(std::int64_t size) {
  std::string name = NewDataName();
  Writer::DataAfter("data " + name + " = align 8 { z " + Num(size < 1 ? 1 : size) + " }");
  return name;
}

std::string Escaped(std::string_view s) {
  std::string r;
  for (char ch : s) {
    r += ch;
    if (ch == '%') r += '%';
  }
  return r;
}

// When cond is not 0 the program stops: "SOURCE:LINE: run-time error: what"
// on standard error, the value v written where what holds %d, and status
// RunTimeStatus.
void Check(const Operand& cond, const std::string& what, const Operand* v) {
  Operand bad, good;
  Label(bad);
  Label(good);
  Writer::Jnz(cond, bad, good);
  Writer::EmitLabel(bad);
  std::string fmt = Escaped(sourceName) + ":" + Num(Scanner::last.line) + ": run-time error: " + what + "\n";
  // glibc's checked dprintf (flag 1) and _exit: names that no module can
  // declare, as identifiers hold no '_', so no data of the module hides them.
  std::string args = "w 2, w 1, l " + TextData(fmt) + ", ...";
  if (v != nullptr) args += ", w " + Op(*v);
  Writer::Raw("call $__dprintf_chk(" + args + ")");
  Writer::Raw("call $_exit(w " + Num(RunTimeStatus) + ")");
  Writer::Raw("hlt");
  Writer::EmitLabel(good);
}

// n bytes from src to dst (both addresses).
void Copy(const std::string& dst, const std::string& src, std::int64_t n) {
  std::int64_t words = n >= CopyLoopFrom ? n / 8 : 0;
  if (words > 0) {
    Operand k, head, end, p, q, w, c;
    Writer::NewTemp(k);
    Label(head);
    Label(end);
    Writer::Raw(Op(k) + " =l copy 0");
    Writer::EmitLabel(head);
    Def(p, 'l', "add " + src + ", " + Op(k));
    Def(q, 'l', "add " + dst + ", " + Op(k));
    Def(w, 'l', "loadl " + Op(p));
    Writer::Raw("storel " + Op(w) + ", " + Op(q));
    Writer::Raw(Op(k) + " =l add " + Op(k) + ", 8");
    Def(c, 'w', "csltl " + Op(k) + ", " + Num(words * 8));
    Writer::Jnz(c, head, end);
    Writer::EmitLabel(end);
  }
  std::int64_t rest = n - words * 8;
  if (rest == 0) return;
  std::string from = src, to = dst;
  if (words > 0) {
    Operand a, b;
    Def(a, 'l', "add " + src + ", " + Num(words * 8));
    Def(b, 'l', "add " + dst + ", " + Num(words * 8));
    from = Op(a);
    to = Op(b);
  }
  Writer::Raw("blit " + from + ", " + to + ", " + Num(rest));
}

// ---- layout ------------------------------------------------------------------

struct Layout {
  bool bounded = false;  // a subrange with constant bounds
  std::int64_t lo = 0, hi = 0;
  std::int32_t enumCount = 0;
  std::vector<TypeHandle> indexes;  // an array's index types
  std::vector<std::string> fields;  // a record's field names, in order
  std::vector<std::int64_t> offsets;
  int state = 0;  // 0 not computed, 1 being computed, 2 done, 3 impossible
  std::int64_t size = 0, align = 1;
  std::string why;  // state 3: what makes it impossible
};

std::vector<Layout> layouts(SymTab::MaxTypes);
std::vector<TypeHandle> indexStack;

Layout* LayoutOf(TypeHandle t) {
  t = SymTab::Resolved(t);
  return t < 0 || static_cast<std::size_t>(t) >= layouts.size() ? nullptr : &layouts[static_cast<std::size_t>(t)];
}

// The values of an ordinal type: lo..hi. FALSE when they are not known.
bool Range(TypeHandle t, std::int64_t& lo, std::int64_t& hi) {
  TypeHandle r = SymTab::Resolved(t);
  switch (SymTab::FormOf(r)) {
    case SymTab::SubrangeForm: {
      const Layout* l = LayoutOf(r);
      if (l == nullptr || !l->bounded) return false;
      lo = l->lo;
      hi = l->hi;
      return true;
    }
    case SymTab::CharForm: lo = 0; hi = 255; return true;
    case SymTab::BoolForm: lo = 0; hi = 1; return true;
    case SymTab::EnumForm: lo = 0; hi = LayoutOf(r)->enumCount - 1; return true;
    case SymTab::IntForm: lo = INT32_MIN; hi = INT32_MAX; return true;
    default: return false;
  }
}

// How a value of type t lies in memory: 'b' a byte (CHAR, BOOLEAN), 'w' a
// word (whole numbers, enumerations), 'd' a real, 'l' a pointer; 0 for an
// aggregate.
char Mem(TypeHandle t) {
  switch (SymTab::ClassOf(t)) {
    case SymTab::CharClass:
    case SymTab::BoolClass: return 'b';
    case SymTab::IntClass:
    case SymTab::EnumClass: return 'w';
    case SymTab::RealClass: return 'd';
    case SymTab::PointerClass: return 'l';
    default: return 0;
  }
}

std::int64_t AlignUp(std::int64_t n, std::int64_t a) { return (n + a - 1) / a * a; }

std::int64_t Elements(std::int64_t lo, std::int64_t hi) { return hi < lo ? 0 : hi - lo + 1; }

// Size and alignment of type t; FALSE (why set) when it has none.
bool SizeOf(TypeHandle t, std::int64_t& size, std::int64_t& align, std::string& why) {
  switch (Mem(t)) {
    case 'b': size = align = 1; return true;
    case 'w': size = align = 4; return true;
    case 'd':
    case 'l': size = align = 8; return true;
    default: break;
  }
  Layout* l = LayoutOf(t);
  if (l == nullptr) {
    why = "a type that is not known";
    return false;
  }
  if (l->state == 2) {
    size = l->size;
    align = l->align;
    return true;
  }
  if (l->state == 1) {
    why = "a type that contains itself";
    return false;
  }
  if (l->state == 3) {
    why = l->why;
    return false;
  }
  l->state = 1;
  TypeHandle r = SymTab::Resolved(t);
  bool ok = true;
  std::int64_t s = 0, a = 1;
  switch (SymTab::FormOf(r)) {
    case SymTab::ArrayForm: {
      std::int64_t es, ea;
      ok = SizeOf(SymTab::Reference(r), es, ea, why);
      std::int64_t count = 1;
      for (TypeHandle ix : l->indexes) {
        std::int64_t lo, hi;
        if (!Range(ix, lo, hi)) {
          why = "an index type whose range is not known";
          ok = false;
          break;
        }
        count *= Elements(lo, hi);
        if (count > MaxObject) break;
      }
      if (ok) {
        s = count * es;
        a = ea;
        if (count > MaxObject || s > MaxObject) {
          why = "an array of more than " + Num(MaxObject) + " bytes";
          ok = false;
        }
      }
      break;
    }
    case SymTab::RecordForm: {
      l->offsets.clear();
      for (const std::string& f : l->fields) {
        std::int64_t fs, fa;
        if (!SizeOf(SymTab::FieldType(r, f), fs, fa, why)) {
          ok = false;
          break;
        }
        s = AlignUp(s, fa);
        l->offsets.push_back(s);
        s += fs;
        if (fa > a) a = fa;
        if (s > MaxObject) {
          why = "a record of more than " + Num(MaxObject) + " bytes";
          ok = false;
          break;
        }
      }
      s = AlignUp(s, a);
      break;
    }
    case SymTab::SetForm: {
      std::int64_t lo, hi;
      if (!Range(SymTab::Reference(r), lo, hi)) {
        why = "a set whose base range is not known";
        ok = false;
      } else if (Elements(lo, hi) > MaxSetElements) {
        why = "a set of " + Num(Elements(lo, hi)) + " elements (at most " + Num(MaxSetElements) + ")";
        ok = false;
      } else {
        s = 4 * ((Elements(lo, hi) + 31) / 32);
        a = 4;
      }
      break;
    }
    default:
      why = "a type without a layout";
      ok = false;
  }
  l->state = ok ? 2 : 3;
  if (!ok) {
    l->why = why;
    return false;
  }
  l->size = size = s;
  l->align = align = a;
  return true;
}

std::int64_t SizeOf(TypeHandle t) {
  std::int64_t s = 0, a = 1;
  std::string why;
  return SizeOf(t, s, a, why) ? s : 0;
}

// The offset of field f in record type r (its layout computed).
std::int64_t OffsetOf(TypeHandle r, std::string_view f) {
  Layout* l = LayoutOf(r);
  if (l == nullptr || SizeOf(r) < 0) return 0;
  for (std::size_t k = 0; k < l->fields.size() && k < l->offsets.size(); ++k)
    if (l->fields[k] == f) return l->offsets[k];
  return 0;
}

// The base range of set type t.
bool SetRange(TypeHandle t, std::int64_t& lo, std::int64_t& hi) {
  TypeHandle r = SymTab::Resolved(t);
  return SymTab::FormOf(r) == SymTab::SetForm && Range(SymTab::Reference(r), lo, hi) &&
         Elements(lo, hi) <= MaxSetElements;
}

std::string LoadOp(char m) { return m == 'b' ? "loadub" : m == 'w' ? "loadw" : m == 'd' ? "loadd" : "loadl"; }
std::string StoreOp(char m) { return m == 'b' ? "storeb" : m == 'w' ? "storew" : m == 'd' ? "stored" : "storel"; }
char RegType(char m) { return m == 'b' ? 'w' : m; }

// ---- the translation -------------------------------------------------------------

struct Named {
  Info info;
  bool isConst = false;
};

struct WithScope {
  TypeHandle record;
  Operand addr;
};

class Whole final : public Scalar::Translate {
 public:
  void OpenModule(std::string_view name) override {
    consts.clear();
    withs.clear();
    noteAt.clear();
    noteStore.clear();
    strings.clear();
    literals.clear();
    openLiterals.clear();
    indexStack.clear();
    layouts.assign(SymTab::MaxTypes, Layout());
    nData = 0;
    Translate::OpenModule(name);
  }

  int DataName(std::string_view name) override {
    return name == "main" ? Refuse(Err::mainClash, "a constant or variable cannot be named 'main'") : 0;
  }

  int ConstDecl(std::string_view name, TypeHandle t, const Operand& x) override {
    std::int32_t c = ClassOf(t, x);
    if (c == SymTab::StringClass || c == SymTab::SetClass) {
      const Info* i = NoteOf(x);
      if (i == nullptr || i->kind != (c == SymTab::SetClass ? Kind::Set : Kind::Str)) return 0;
      if (c == SymTab::SetClass && !ConstantSet(literals[i->index]))
        return Refuse(Err::notConstant, "the elements of constant " + Quote(name));
      Named n;
      n.info = *i;
      consts[std::string(name)] = n;
      return 0;
    }
    if (t == -1 || Writer::IsImm(x.View())) {
      Const v;
      if (ConstOf(x, v)) Remember(name, v);
      Writer::DeclConst(name, x.View(), t);
      return 0;
    }
    Const v;
    if (!IsScalar(t) || !ConstOf(x, v)) {
      Writer::DeclConst(name, "0", t);
      return Refuse(Err::notConstant, "the value of constant " + Quote(name));
    }
    Operand imm;
    ImmText(v, imm);
    Writer::DeclConst(name, imm.View(), t);
    Remember(name, v);
    return 0;
  }

  void EnumConst(std::string_view name, int ordinal, TypeHandle t) override {
    Translate::EnumConst(name, ordinal, t);
    Const v;
    v.i = ordinal;
    Remember(name, v);
    if (Layout* l = LayoutOf(t)) l->enumCount = ordinal + 1;
  }

  int VarType(TypeHandle t) override {
    // A full descriptor table leaves a type without a descriptor (-1) and
    // reports nothing: such a variable has no layout to translate its uses by.
    bool full = SymTab::TypeCount() >= SymTab::MaxTypes;
    if (full && (t == -1 || SymTab::Resolved(t) == -1))
      return Refuse(Err::notTranslated,
                    "a type left without a descriptor: a module has room for " + Num(SymTab::MaxTypes) + " types");
    // No type and no other error before: an imported or qualified type name,
    // whose -1 every check lets pass. After an error nothing is built anyway.
    if (t == -1 && Errors::Count() != untypedVars) return 0;
    if (t != -1 && IsScalar(t)) return 0;
    if (t == -1 || SymTab::Resolved(t) == -1) {
      if (t == -1) ++untypedVars;
      return Refuse(Err::notTranslated, "a type that nothing here defines (a qualified or imported name)");
    }
    std::int64_t s, a;
    std::string why;
    if (!SizeOf(t, s, a, why)) return Refuse(Err::typeTooLarge, "no variable can hold " + why);
    return 0;
  }

  void DeclVars(TypeHandle t) override {
    if (t == -1 || IsScalar(t)) {
      Translate::DeclVars(t);
      return;
    }
    std::int64_t s = 0, a = 1;
    std::string why;
    if (!SizeOf(t, s, a, why)) s = 0;
    Ident name;
    for (std::uint32_t i = 0; i < SymTab::PendCount(); ++i) {
      SymTab::PendName(i, name);
      Writer::DataNow("data $" + std::string(name.View()) + " = align " + Num(a) + " { z " + Num(s < 1 ? 1 : s) +
                      " }");
    }
  }

  int SubrangeMade(TypeHandle t, const Operand& lo, const Operand& hi) override {
    Const a, b;
    if (!ConstOf(lo, a) || !ConstOf(hi, b) || a.real || b.real)
      return Refuse(Err::notConstant, "the bounds of a subrange");
    if (a.i > b.i) return Refuse(Err::emptyRange, "the subrange " + Num(a.i) + ".." + Num(b.i) + " has no values");
    if (Layout* l = LayoutOf(t)) {
      l->bounded = true;
      l->lo = a.i;
      l->hi = b.i;
    }
    return 0;
  }
  void ArrayIndex(TypeHandle index) override { indexStack.push_back(index); }
  int ArrayMade(TypeHandle t, int n) override {
    std::vector<TypeHandle> ix;
    for (int k = 0; k < n && !indexStack.empty(); ++k) {
      ix.insert(ix.begin(), indexStack.back());
      indexStack.pop_back();
    }
    if (t >= 0) layouts[static_cast<std::size_t>(t)].indexes = ix;
    return 0;
  }
  void FieldNamed(TypeHandle r, std::string_view name) override {
    if (r >= 0) layouts[static_cast<std::size_t>(r)].fields.emplace_back(name);
  }
  int SetMade(TypeHandle t) override {
    std::int64_t lo, hi;
    TypeHandle base = SymTab::Reference(t);
    if (t >= 0 && Range(base, lo, hi) && Elements(lo, hi) > MaxSetElements)
      return Refuse(Err::setTooLarge, "a base range of " + Num(Elements(lo, hi)) + " elements; a set holds at most " +
                                          Num(MaxSetElements));
    return 0;
  }

  int Literal(int sym, std::string_view text, TypeHandle t, Operand& x) override {
    if (sym != Tok::string || text.size() <= 3) {
      Translate::Literal(sym, text, t, x);
      return 0;
    }
    Writer::NewTemp(x);
    Info i;
    i.kind = Kind::Str;
    i.index = strings.size();
    strings.emplace_back(text.substr(1, text.size() - 2));
    SetNote(x, i);
    return 0;
  }

  void SetOpen() override { openLiterals.emplace_back(); }
  int SetElem(TypeHandle, const Operand& lo, bool range, const Operand& hi) override {
    if (openLiterals.empty()) return 0;
    Element e;
    e.lo = Use(lo);
    e.range = range;
    if (range) e.hi = Use(hi);
    openLiterals.back().push_back(e);
    return 0;
  }
  int SetLiteral(Operand& x) override {
    Writer::NewTemp(x);
    Info i;
    i.kind = Kind::Set;
    i.index = literals.size();
    literals.emplace_back();
    if (!openLiterals.empty()) {
      literals.back() = std::move(openLiterals.back());
      openLiterals.pop_back();
    }
    SetNote(x, i);
    return 0;
  }

  void Not(TypeHandle result, const Operand& in, Operand& x) override {
    Const c;
    bool k = result != -1 && ConstOf(in, c);
    Translate::Not(result, in, x);
    if (k) {
      c.i ^= 1;
      NoteConst(x, c);
    }
  }
  void Negate(TypeHandle term, Operand& x) override {
    Const c;
    bool k = ConstOf(x, c) && !Writer::IsImm(x.View());
    Translate::Negate(term, x);
    if (k) {
      if (c.real)
        c.d = -c.d;
      else
        c.i = Wrap(0 - static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.i)));
      NoteConst(x, c);
    }
  }
  void MulOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Folded(op, result, x, y); }
  void AddOp(int op, TypeHandle result, Operand& x, const Operand& y) override { Folded(op, result, x, y); }

  int Relation(int rel, TypeHandle left, TypeHandle right, bool ok, Operand& x, const Operand& y) override {
    if (!ok) {
      Zero(x);
      return 0;
    }
    if (rel == Tok::in) return In(left, right, x, y);
    std::int32_t a = ClassOf(left, x), b = ClassOf(right, y);
    auto scalar = [](TypeHandle t, std::int32_t c) {
      return IsScalar(t) || (t == -1 && c != SymTab::StringClass && c != SymTab::SetClass);
    };
    if (scalar(left, a) && scalar(right, b)) {
      Const p, q;
      bool k = ConstOf(x, p) && ConstOf(y, q);
      Translate::Relation(rel, left, right, ok, x, y);
      if (k) NoteConst(x, Compare(rel, p, q));
      return 0;
    }
    bool equal = rel == Tok::eql;
    if (a == SymTab::PointerClass || b == SymTab::PointerClass) {
      Operand r;
      Def(r, 'w', std::string(equal ? "ceql " : "cnel ") + Op(Use(x)) + ", " + Op(Use(y)));
      x = r;
      return 0;
    }
    if (a == SymTab::StringClass && b == SymTab::StringClass) {
      const Info* i = NoteOf(x);
      const Info* j = NoteOf(y);
      bool same = i != nullptr && j != nullptr && i->kind == Kind::Str && j->kind == Kind::Str &&
                  strings[i->index] == strings[j->index];
      Scalar::Digit(same == equal ? '1' : '0', x);
      return 0;
    }
    if (a == SymTab::SetClass && b == SymTab::SetClass) return SetEqual(equal, left, right, x, y);
    // Two arrays or two records of one type: the same bytes (padding is
    // always zero, since only whole copies write it).
    if (AddrOf(x) == nullptr || AddrOf(y) == nullptr) {
      Zero(x);
      return 0;
    }
    Operand r;
    SameBytes(Op(x), Op(y), SizeOf(left), r);
    Answer(equal, r, x);
    return 0;
  }

  int DesignName(std::string_view name, bool found, std::int32_t kind, TypeHandle& t, Operand& x) override {
    if (!found) {
      Zero(x);
      return 0;
    }
    switch (kind) {
      case SymTab::ConstSym: {
        auto it = consts.find(std::string(name));
        if (it != consts.end() && it->second.isConst == false) {  // a string or a set
          Writer::NewTemp(x);
          SetNote(x, it->second.info);
          return 0;
        }
        Translate::DesignName(name, found, kind, t, x);
        if (it != consts.end() && !Writer::IsImm(x.View())) NoteConst(x, it->second.info.c);
        return 0;
      }
      case SymTab::VarSym:
        if (IsScalar(t)) return Translate::DesignName(name, found, kind, t, x);
        Def(x, 'l', "copy $" + std::string(name));
        NoteAddr(x, t, Scanner::last.pos);
        return 0;
      case SymTab::FieldSym:
        if (FieldAddress(name, x))
          NoteAddr(x, t, Scanner::last.pos);
        else
          Zero(x);
        return 0;
      case SymTab::ImportSym:
        Zero(x);
        return Refuse(Err::importedNameUsed, Quote(name) + " is imported, and no module defines it here");
      case SymTab::TypeSym:
      case SymTab::PredefSym:
        Zero(x);
        return Refuse(Err::notTranslated, Quote(name) + " names a type, not a value");
      default: return Translate::DesignName(name, found, kind, t, x);
    }
  }
  int Selector(bool, Operand&) override { return 0; }
  int FieldSelect(TypeHandle r, std::string_view field, Operand& x) override {
    const Info* a = AddrOf(x);
    if (a == nullptr) return 0;
    Info i = *a;
    Operand y;
    Def(y, 'l', "add " + Op(x) + ", " + Num(OffsetOf(r, field)));
    i.t = SymTab::FieldType(r, field);
    i.to = Scanner::last.pos + Scanner::last.len;
    SetNote(y, i);
    x = y;
    return 0;
  }
  int IndexSelect(TypeHandle a, int k, TypeHandle, const Operand& index, Operand& x) override {
    const Info* at = AddrOf(x);
    Layout* l = LayoutOf(a);
    std::int64_t size, align;
    std::string why;
    // An array without a layout has had its error where it was declared.
    if (at == nullptr || l == nullptr || !SizeOf(a, size, align, why)) return 0;
    Info info = *at;
    std::string what = Written(info);
    auto n = static_cast<int>(l->indexes.size());
    if (k >= n) {
      return k == n ? Refuse(Err::tooManyIndexes, what + " has " + Num(n) + " index type" + (n == 1 ? "" : "s"))
                    : 0;
    }
    std::int64_t lo, hi;
    if (!Range(l->indexes[static_cast<std::size_t>(k)], lo, hi)) return 0;
    std::int64_t stride = SizeOf(SymTab::ArrayElem(a));
    for (std::size_t j = static_cast<std::size_t>(k) + 1; j < l->indexes.size(); ++j) {
      std::int64_t l2, h2;
      if (Range(l->indexes[j], l2, h2)) stride *= Elements(l2, h2);
    }
    std::string bounds = Num(lo) + ".." + Num(hi);
    Const c;
    Operand y;
    if (ConstOf(index, c)) {
      if (c.i < lo || c.i > hi)
        return Refuse(Err::indexOutOfRange, "index " + Num(c.i) + " outside " + bounds + " of " + what);
      Def(y, 'l', "add " + Op(x) + ", " + Num((c.i - lo) * stride));
    } else {
      Operand d = index, off, e, cond;
      if (lo != 0) Def(d, 'w', "sub " + Op(index) + ", " + Num(lo));
      Def(cond, 'w', "cugtw " + Op(d) + ", " + Num(static_cast<std::uint32_t>(hi - lo)));
      Check(cond, "index %d outside " + Escaped(bounds) + " of " + Escaped(what), &index);
      Def(e, 'l', "extuw " + Op(d));
      Def(off, 'l', "mul " + Op(e) + ", " + Num(stride));
      Def(y, 'l', "add " + Op(x) + ", " + Op(off));
    }
    SetNote(y, info);
    x = y;
    return 0;
  }
  int IndexesEnd(TypeHandle a, int count, Operand& x) override {
    const Info* at = AddrOf(x);
    Layout* l = LayoutOf(a);
    if (at == nullptr || l == nullptr) return 0;
    Info info = *at;
    info.t = SymTab::ArrayElem(a);
    info.to = Scanner::last.pos + Scanner::last.len;
    SetNote(x, info);
    auto n = static_cast<int>(l->indexes.size());
    if (count < n)
      return Refuse(Err::tooFewIndexes, Written(info) + " has " + Num(count) +
                                            " of " + Num(n) + " indexes");
    return 0;
  }
  int Deref(Operand& x) override {
    const Info* at = AddrOf(x);
    if (at == nullptr) return 0;
    Info info = *at;
    std::string what = Written(info);
    Operand p, c;
    Def(p, 'l', "loadl " + Op(x));
    Def(c, 'w', "ceql " + Op(p) + ", 0");
    Check(c, "dereference of NIL pointer " + Escaped(what), nullptr);
    info.t = SymTab::PtrBase(info.t);
    info.to = Scanner::last.pos + Scanner::last.len;
    SetNote(p, info);
    x = p;
    return 0;
  }
  void DesignEnd(DesignUse use, TypeHandle t, Operand& x) override {
    const Info* a = AddrOf(x);
    if (use == DesignUse::With) {
      pendingWith = {t, x};
      return;
    }
    if (a == nullptr || use != DesignUse::Value) return;
    char m = Mem(t);
    if (m == 0) return;
    Operand v;
    Def(v, RegType(m), LoadOp(m) + " " + Op(x));
    x = v;
  }

  int Assignment(std::string_view name, bool selector, std::int32_t kind, TypeHandle d, TypeHandle s,
                 const Operand& v) override {
    if (kind == SymTab::ImportSym || selector || kind != SymTab::VarSym || (d != -1 && !IsScalar(d))) return 0;
    WarnRange(d, v, [name] { return Quote(name); });
    return Translate::Assignment(name, selector, kind, d, s, v);
  }
  int Store(const Operand& x, TypeHandle d, TypeHandle s, const Operand& v) override {
    const Info* a = AddrOf(x);
    if (a == nullptr) return 0;
    Info target = *a;
    std::string what = Written(target);
    if (char m = Mem(d)) {
      Operand val = Use(v);
      if (m == 'd' && SymTab::IsIntFamily(s)) {
        Operand c;
        Writer::ConvIR(val, c);
        val = c;
      }
      WarnRange(d, v, [&what] { return what; });
      Writer::Raw(StoreOp(m) + " " + Op(val) + ", " + Op(x));
      return 0;
    }
    const Info* src = NoteOf(v);
    std::int32_t c = SymTab::ClassOf(d);
    if (src != nullptr && src->kind == Kind::Str) return StoreString(x, d, strings[src->index], what);
    if (c == SymTab::SetClass) {
      std::int64_t lo, hi;
      if (!SetRange(d, lo, hi)) return 0;
      if (src != nullptr && src->kind == Kind::Set) return Fill(Op(x), literals[src->index], lo, hi, what);
      if (src != nullptr && src->kind == Kind::Addr) {
        std::int64_t l2, h2;
        if (!SetRange(src->t, l2, h2)) return 0;
        if (l2 == lo && h2 == hi)
          Copy(Op(x), Op(v), SizeOf(d));
        else
          Convert(Op(x), lo, hi, Op(v), l2, h2, what);
      }
      return 0;
    }
    if (src != nullptr && src->kind == Kind::Addr) Copy(Op(x), Op(v), SizeOf(d));
    return 0;
  }

  int Exit() override {
    return Translate::Exit() != 0 ? Refuse(Err::exitOutsideLoop, "no LOOP encloses it")
                                  : 0;
  }
  int ForStep(FlowState* f, bool hasBy, const Operand& step) override {
    Const c;
    if (!hasBy || Writer::IsImm(step.View())) return Translate::ForStep(f, hasBy, step);
    if (!ConstOf(step, c)) {
      Translate::ForStep(f, false, step);
      return Refuse(Err::notConstant, "the step of FOR");
    }
    Operand imm;
    ImmText(c, imm);
    return Translate::ForStep(f, hasBy, imm);
  }

  int CaseSelector(TypeHandle t, const Operand& x) override {
    std::int32_t c = ClassOf(t, x);
    if (IsScalar(t) || c == SymTab::PointerClass || (t == -1 && c != SymTab::StringClass && c != SymTab::SetClass))
      return 0;
    return Refuse(Err::notTranslated, "CASE over a string, set, array or record");
  }

  int WithOpen(bool scope) override {
    if (scope) withs.push_back(pendingWith);
    return 0;
  }
  void WithClose(bool scope) override {
    if (scope && !withs.empty()) withs.pop_back();
  }

 protected:
  // A control variable that is a field of a WITH's record lies in that record.
  void ControlLoad(std::string_view v, Operand& t) override {
    Operand a;
    if (!FieldAddress(v, a)) return Translate::ControlLoad(v, t);
    Def(t, 'w', "loadw " + Op(a));
  }
  void ControlStore(std::string_view v, const Operand& x) override {
    Operand a;
    if (!FieldAddress(v, a)) return Translate::ControlStore(v, x);
    Writer::Raw("storew " + Op(Use(x)) + ", " + Op(a));
  }

 private:
  // a := the address of field name of the innermost WITH whose record has it;
  // FALSE when name is no field there.
  bool FieldAddress(std::string_view name, Operand& a) const {
    std::int32_t row = SymTab::Find(name);
    if (row < 0 || SymTab::KindOf(row) != SymTab::FieldSym) return false;
    for (std::size_t k = withs.size(); k-- > 0;) {
      if (!SymTab::FieldExists(withs[k].record, name)) continue;
      Def(a, 'l', "add " + Op(withs[k].addr) + ", " + Num(OffsetOf(withs[k].record, name)));
      return true;
    }
    return false;
  }
  void Remember(std::string_view name, const Const& v) {
    Named n;
    n.isConst = true;
    n.info.c = v;
    consts[std::string(name)] = n;
  }
  static void NoteAddr(const Operand& x, TypeHandle t, std::int32_t from) {
    Info i;
    i.kind = Kind::Addr;
    i.t = t;
    i.from = from;
    i.to = Scanner::last.pos + Scanner::last.len;
    SetNote(x, i);
  }
  static bool ConstantSet(const std::vector<Element>& elems) {
    Const c;
    for (const Element& e : elems)
      if (!ConstOf(e.lo, c) || (e.range && !ConstOf(e.hi, c))) return false;
    return true;
  }

  // x := x op y as the scalar translation writes it, and its value when both are constants.
  void Folded(int op, TypeHandle result, Operand& x, const Operand& y) {
    Const a, b, r;
    bool k = result != -1 && ConstOf(x, a) && ConstOf(y, b) && Fold(op, a, b, r);
    Binary(op, result, x, y);
    if (k) NoteConst(x, r);
  }
  static bool Fold(int op, const Const& a, const Const& b, Const& r) {
    r.real = a.real;
    if (a.real != b.real) return false;
    if (a.real) {
      switch (op) {
        case Tok::times: r.d = a.d * b.d; break;
        case Tok::slash: r.d = a.d / b.d; break;
        case Tok::plus: r.d = a.d + b.d; break;
        case Tok::minus: r.d = a.d - b.d; break;
        default: return false;
      }
      return std::isfinite(r.d);
    }
    auto ua = static_cast<std::uint32_t>(a.i), ub = static_cast<std::uint32_t>(b.i);
    switch (op) {
      case Tok::times: r.i = Wrap(std::uint64_t{ua} * ub); return true;
      case Tok::plus: r.i = Wrap(std::uint64_t{ua} + ub); return true;
      case Tok::minus: r.i = Wrap(std::uint64_t{ua} - ub); return true;
      case Tok::andKw: r.i = a.i & b.i; return true;
      case Tok::orKw: r.i = a.i | b.i; return true;
      case Tok::slash:
      case Tok::div:
      case Tok::mod:
        if (b.i == 0) return false;
        if (b.i == -1) {
          r.i = op == Tok::mod ? 0 : Wrap(0 - std::uint64_t{ua});
          return true;
        }
        r.i = op == Tok::mod ? a.i % b.i : a.i / b.i;
        return true;
      default: return false;
    }
  }
  static Const Compare(int rel, const Const& a, const Const& b) {
    int order;
    if (a.real || b.real)
      order = a.d < b.d ? -1 : a.d > b.d ? 1 : 0;
    else
      order = a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
    bool v;
    switch (rel) {
      case Tok::eql: v = order == 0; break;
      case Tok::hash:
      case Tok::neq: v = order != 0; break;
      case Tok::lss: v = order < 0; break;
      case Tok::leq: v = order <= 0; break;
      case Tok::gtr: v = order > 0; break;
      default: v = order >= 0; break;
    }
    Const r;
    r.i = v ? 1 : 0;
    return r;
  }

  // A constant v stored into a subrange type d: a warning when it lies outside.
  template <typename What>
  static void WarnRange(TypeHandle d, const Operand& v, What what) {
    Const c;
    std::int64_t lo, hi;
    if (SymTab::FormOf(SymTab::Resolved(d)) != SymTab::SubrangeForm || !ConstOf(v, c) || c.real || !Range(d, lo, hi))
      return;
    if (c.i < lo || c.i > hi) Warn("constant " + Num(c.i) + " outside " + Num(lo) + ".." + Num(hi) + " of " + what());
  }

  int StoreString(const Operand& x, TypeHandle d, const std::string& text, const std::string& what) {
    Layout* l = LayoutOf(d);
    std::int64_t lo, hi;
    if (l == nullptr || SymTab::FormOf(SymTab::Resolved(d)) != SymTab::ArrayForm || l->indexes.size() != 1 ||
        Mem(SymTab::ArrayElem(d)) != 'b' || SymTab::ClassOf(SymTab::ArrayElem(d)) != SymTab::CharClass ||
        !Range(l->indexes[0], lo, hi))
      return Refuse(Err::notCharArray, what + " is not an ARRAY [lo..hi] OF CHAR");
    std::int64_t n = Elements(lo, hi);
    if (static_cast<std::int64_t>(text.size()) > n)
      return Refuse(Err::stringTooLong, "'" + text + "' has " + Num(static_cast<std::int64_t>(text.size())) +
                                            " characters, " + what + " holds " + Num(n));
    auto len = static_cast<std::int64_t>(text.size());
    if (len > 0) Copy(Op(x), TextData(text), len);
    ZeroFill(Op(x), len, n - len);
    return 0;
  }
  // n bytes from offset from of the object at dst := 0.
  static void ZeroFill(const std::string& dst, std::int64_t from, std::int64_t n) {
    if (n <= 0) return;
    Operand start;
    Def(start, 'l', "add " + dst + ", " + Num(from));
    std::int64_t words = n / 8;
    if (words > 8) {
      Operand k, head, end, p, more;
      Writer::NewTemp(k);
      Label(head);
      Label(end);
      Writer::Raw(Op(k) + " =l copy 0");
      Writer::EmitLabel(head);
      Def(p, 'l', "add " + Op(start) + ", " + Op(k));
      Writer::Raw("storel 0, " + Op(p));
      Writer::Raw(Op(k) + " =l add " + Op(k) + ", 8");
      Def(more, 'w', "csltl " + Op(k) + ", " + Num(words * 8));
      Writer::Jnz(more, head, end);
      Writer::EmitLabel(end);
    } else {
      for (std::int64_t w = 0; w < words; ++w) {
        Operand p;
        Def(p, 'l', "add " + Op(start) + ", " + Num(8 * w));
        Writer::Raw("storel 0, " + Op(p));
      }
    }
    for (std::int64_t i = words * 8; i < n; ++i) {
      Operand p;
      Def(p, 'l', "add " + Op(start) + ", " + Num(i));
      Writer::Raw("storeb 0, " + Op(p));
    }
  }

  // The set at dst (base range lo..hi) := the literal's elements.
  int Fill(const std::string& dst, const std::vector<Element>& elems, std::int64_t lo, std::int64_t hi,
           const std::string& what) {
    std::int64_t n = Elements(lo, hi), words = (n + 31) / 32;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(words), 0);
    std::string bounds = Num(lo) + ".." + Num(hi);
    // The bits of from..to (inside lo..hi), a word at a time where whole words are covered.
    auto setRange = [&](std::int64_t from, std::int64_t to) {
      for (std::int64_t b = from - lo; b <= to - lo;) {
        if (b % 32 == 0 && b + 31 <= to - lo) {
          bits[static_cast<std::size_t>(b / 32)] = ~0u;
          b += 32;
        } else {
          bits[static_cast<std::size_t>(b / 32)] |= 1u << (b % 32);
          ++b;
        }
      }
    };
    for (const Element& e : elems) {
      Const a, b;
      if (!ConstOf(e.lo, a) || (e.range && !ConstOf(e.hi, b))) continue;
      std::int64_t from = a.i, to = e.range ? b.i : a.i;
      if (from > to) continue;
      for (std::int64_t v : {from, to})
        if (v < lo || v > hi)
          return Refuse(Err::elementOutOfRange, "element " + Num(v) + " outside " + bounds + " of " + what);
      setRange(from, to);
    }
    for (std::int64_t w = 0; w < words; ++w) {
      Operand p;
      Def(p, 'l', "add " + dst + ", " + Num(4 * w));
      Writer::Raw("storew " + Num(static_cast<std::int32_t>(bits[static_cast<std::size_t>(w)])) + ", " + Op(p));
    }
    std::string check = "set element %d outside " + Escaped(bounds) + " of " + Escaped(what);
    for (const Element& e : elems) {
      Const a, b;
      bool ka = ConstOf(e.lo, a), kb = e.range && ConstOf(e.hi, b);
      if (ka && (!e.range || kb)) continue;
      if (!e.range) {
        SetBit(dst, e.lo, lo, hi, check);
        continue;
      }
      // lo..hi with a bound that is not constant: every element from lo to hi.
      ForRange(e.lo, e.hi, [&](const Operand& k) { SetBit(dst, k, lo, hi, check); });
    }
    return 0;
  }
  // Whether v is one of the elements of a literal whose elements are constants.
  static bool Member(std::int32_t v, const std::vector<Element>& elems) {
    for (const Element& el : elems) {
      Const a, b;
      ConstOf(el.lo, a);
      if (el.range ? ConstOf(el.hi, b) && a.i <= v && v <= b.i : a.i == v) return true;
    }
    return false;
  }
  // x := e IN the literal's elements, by comparisons.
  static void InLiteral(const Operand& e, const std::vector<Element>& elems, Operand& x) {
    Operand acc;
    Scalar::Zero(acc);
    for (const Element& el : elems) {
      Operand c;
      if (el.range) {
        Operand a, b;
        Def(a, 'w', "csgew " + Op(e) + ", " + Op(el.lo));
        Def(b, 'w', "cslew " + Op(e) + ", " + Op(el.hi));
        Def(c, 'w', "and " + Op(a) + ", " + Op(b));
      } else {
        Def(c, 'w', "ceqw " + Op(e) + ", " + Op(el.lo));
      }
      Operand r;
      Def(r, 'w', "or " + Op(acc) + ", " + Op(c));
      acc = r;
    }
    x = acc;
  }
  // acc := acc AND (every element of a is in b), two literals.
  static void Within(const std::vector<Element>& a, const std::vector<Element>& b, const Operand& acc) {
    for (const Element& el : a) {
      Operand in;
      if (!el.range) {
        InLiteral(el.lo, b, in);
        Writer::Raw(Op(acc) + " =w and " + Op(acc) + ", " + Op(in));
        continue;
      }
      ForRange(el.lo, el.hi, [&](const Operand& k) {
        InLiteral(k, b, in);
        Writer::Raw(Op(acc) + " =w and " + Op(acc) + ", " + Op(in));
      });
    }
  }

  // r := the bit of element e in the set at addr (base range lo..hi); 0 when
  // e lies outside, without a look at the set.
  static void Bit(const std::string& addr, std::int64_t lo, std::int64_t hi, const Operand& e, Operand& r) {
    Operand d = e, cond, yes, no, ix, word, off, p, w, bit, sh;
    Writer::NewTemp(r);
    Writer::Raw(Op(r) + " =w copy 0");
    if (lo != 0) Def(d, 'w', "sub " + Op(e) + ", " + Num(lo));
    Def(cond, 'w', "culew " + Op(d) + ", " + Num(static_cast<std::uint32_t>(hi - lo)));
    Label(yes);
    Label(no);
    Writer::Jnz(cond, yes, no);
    Writer::EmitLabel(yes);
    Def(ix, 'w', "shr " + Op(d) + ", 5");
    Def(word, 'l', "extuw " + Op(ix));
    Def(off, 'l', "mul " + Op(word) + ", 4");
    Def(p, 'l', "add " + addr + ", " + Op(off));
    Def(w, 'w', "loadw " + Op(p));
    Def(bit, 'w', "and " + Op(d) + ", 31");  // an assembler takes no constant count above 255
    Def(sh, 'w', "shr " + Op(w) + ", " + Op(bit));
    Writer::Raw(Op(r) + " =w and " + Op(sh) + ", 1");
    Writer::EmitLabel(no);
  }
  // body(k) for every element k from lo to hi (none when lo > hi), in a
  // loop of the program.
  template <typename Body>
  static void ForRange(const Operand& lo, const Operand& hi, Body body) {
    Operand k, cond, head, end, more;
    Writer::NewTemp(k);
    Label(head);
    Label(end);
    Writer::Raw(Op(k) + " =w copy " + Op(lo));
    Def(cond, 'w', "cslew " + Op(k) + ", " + Op(hi));
    Writer::Jnz(cond, head, end);
    Writer::EmitLabel(head);
    body(k);
    // Tested before the step, which wraps after the most positive INTEGER.
    Def(more, 'w', "csltw " + Op(k) + ", " + Op(hi));
    Writer::Raw(Op(k) + " =w add " + Op(k) + ", 1");
    Writer::Jnz(more, head, end);
    Writer::EmitLabel(end);
  }
  template <typename Body>
  static void ForEach(std::int64_t lo, std::int64_t hi, Body body) {
    if (hi < lo) return;
    Operand a, b;
    Assign(Num(lo), a);
    Assign(Num(hi), b);
    ForRange(a, b, body);
  }
  // The set at dst (base range lo..hi) := the set at src (base range l2..h2),
  // element by element, each checked against lo..hi.
  static void Convert(const std::string& dst, std::int64_t lo, std::int64_t hi, const std::string& src,
                      std::int64_t l2, std::int64_t h2, const std::string& what) {
    std::int64_t words = (Elements(lo, hi) + 31) / 32;
    for (std::int64_t w = 0; w < words; ++w) {
      Operand p;
      Def(p, 'l', "add " + dst + ", " + Num(4 * w));
      Writer::Raw("storew 0, " + Op(p));
    }
    std::string check = "set element %d outside " + Escaped(Num(lo) + ".." + Num(hi)) + " of " + Escaped(what);
    ForEach(l2, h2, [&](const Operand& k) {
      Operand b, yes, no;
      Bit(src, l2, h2, k, b);
      Label(yes);
      Label(no);
      Writer::Jnz(b, yes, no);
      Writer::EmitLabel(yes);
      SetBit(dst, k, lo, hi, check);
      Writer::EmitLabel(no);
    });
  }
  // acc := 1 when the n bytes at a and b are the same, else 0.
  static void SameBytes(const std::string& a, const std::string& b, std::int64_t n, Operand& acc) {
    Writer::NewTemp(acc);
    Writer::Raw(Op(acc) + " =w copy 1");
    auto compare = [&](const std::string& off, char ty) {
      Operand p, q, u, v, c;
      Def(p, 'l', "add " + a + ", " + off);
      Def(q, 'l', "add " + b + ", " + off);
      Def(u, ty == 'l' ? 'l' : 'w', (ty == 'l' ? "loadl " : "loadub ") + Op(p));
      Def(v, ty == 'l' ? 'l' : 'w', (ty == 'l' ? "loadl " : "loadub ") + Op(q));
      Def(c, 'w', (ty == 'l' ? "ceql " : "ceqw ") + Op(u) + ", " + Op(v));
      Writer::Raw(Op(acc) + " =w and " + Op(acc) + ", " + Op(c));
    };
    std::int64_t words = n / 8;
    if (words > 8) {
      Operand k, head, end, more;
      Writer::NewTemp(k);
      Label(head);
      Label(end);
      Writer::Raw(Op(k) + " =l copy 0");
      Writer::EmitLabel(head);
      compare(Op(k), 'l');
      Writer::Raw(Op(k) + " =l add " + Op(k) + ", 8");
      Def(more, 'w', "csltl " + Op(k) + ", " + Num(words * 8));
      Writer::Jnz(more, head, end);
      Writer::EmitLabel(end);
    } else {
      for (std::int64_t w = 0; w < words; ++w) compare(Num(8 * w), 'l');
    }
    for (std::int64_t i = words * 8; i < n; ++i) compare(Num(i), 'b');
  }

  // The bit of element e in the set at dst, checked against lo..hi.
  static void SetBit(const std::string& dst, const Operand& e, std::int64_t lo, std::int64_t hi,
                     const std::string& check) {
    Operand d = e, cond, ix, word, off, p, old, bit, mask, neu;
    if (lo != 0) Def(d, 'w', "sub " + Op(e) + ", " + Num(lo));
    Def(cond, 'w', "cugtw " + Op(d) + ", " + Num(static_cast<std::uint32_t>(hi - lo)));
    Check(cond, check, &e);
    Def(ix, 'w', "shr " + Op(d) + ", 5");
    Def(word, 'l', "extuw " + Op(ix));
    Def(off, 'l', "mul " + Op(word) + ", 4");
    Def(p, 'l', "add " + dst + ", " + Op(off));
    Def(old, 'w', "loadw " + Op(p));
    Def(bit, 'w', "and " + Op(d) + ", 31");
    Def(mask, 'w', "shl 1, " + Op(bit));
    Def(neu, 'w', "or " + Op(old) + ", " + Op(mask));
    Writer::Raw("storew " + Op(neu) + ", " + Op(p));
  }

  // x := x IN y.
  int In(TypeHandle, TypeHandle set, Operand& x, const Operand& y) {
    Operand e = Use(x);
    const Info* s = NoteOf(y);
    if (s != nullptr && s->kind == Kind::Set) {
      const std::vector<Element>& elems = literals[s->index];
      Const c;
      if (ConstOf(e, c) && !c.real && ConstantSet(elems)) {  // a constant, as CONST B = 3 IN {1..5} needs
        Scalar::Digit(Member(c.i, elems) ? '1' : '0', x);
        return 0;
      }
      InLiteral(e, elems, x);
      return 0;
    }
    std::int64_t lo, hi;
    if (s == nullptr || s->kind != Kind::Addr || !SetRange(set, lo, hi)) {
      Zero(x);
      return 0;
    }
    Bit(Op(y), lo, hi, e, x);
    return 0;
  }

  // The values of a literal whose elements are constants, into values;
  // FALSE when one is not constant or a range has more than MaxSetElements.
  static bool LiteralValues(const std::vector<Element>& elems, std::vector<std::int64_t>& values) {
    for (const Element& e : elems) {
      Const a, b;
      if (!ConstOf(e.lo, a) || (e.range && !ConstOf(e.hi, b))) return false;
      std::int64_t from = a.i, to = e.range ? b.i : a.i;
      if (Elements(from, to) > MaxSetElements - static_cast<std::int64_t>(values.size())) return false;
      for (std::int64_t v = from; v <= to; ++v) values.push_back(v);
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return true;
  }

  // x := (x = y) or (x # y) for two sets.
  int SetEqual(bool equal, TypeHandle left, TypeHandle right, Operand& x, const Operand& y) {
    const Info* a = NoteOf(x);
    const Info* b = NoteOf(y);
    auto isSet = [](const Info* i) { return i != nullptr && (i->kind == Kind::Set || i->kind == Kind::Addr); };
    if (!isSet(a) || !isSet(b)) {
      Zero(x);
      return 0;
    }
    Operand r;
    if (a->kind == Kind::Set && b->kind == Kind::Set) {
      std::vector<std::int64_t> u, v;
      if (LiteralValues(literals[a->index], u) && LiteralValues(literals[b->index], v)) {
        Scalar::Digit((u == v) == equal ? '1' : '0', x);
        return 0;
      }
      // Each within the other, element by element: a comparison per pair.
      if (literals[a->index].size() * literals[b->index].size() > MaxPairs) {
        Zero(x);
        return Refuse(Err::notTranslated, "two set literals of more than " + Num(MaxPairs) +
                                              " pairs of elements compared");
      }
      Writer::NewTemp(r);
      Writer::Raw(Op(r) + " =w copy 1");
      Within(literals[a->index], literals[b->index], r);
      Within(literals[b->index], literals[a->index], r);
      Answer(equal, r, x);
      return 0;
    }
    TypeHandle layoutType = a->kind == Kind::Addr ? left : right;
    std::int64_t lo, hi, l2, h2;
    if (!SetRange(layoutType, lo, hi)) {
      Zero(x);
      return 0;
    }
    if (a->kind == Kind::Addr && b->kind == Kind::Addr) {
      if (!SetRange(right, l2, h2)) {
        Zero(x);
        return 0;
      }
      if (l2 == lo && h2 == hi) {
        SameBytes(Op(x), Op(y), SizeOf(left), r);
      } else {
        // Element by element over both base ranges.
        Writer::NewTemp(r);
        Writer::Raw(Op(r) + " =w copy 1");
        std::string pa = Op(x), pb = Op(y);
        ForEach(std::min(lo, l2), std::max(hi, h2), [&](const Operand& k) {
          Operand p, q, c;
          Bit(pa, lo, hi, k, p);
          Bit(pb, l2, h2, k, q);
          Def(c, 'w', "ceqw " + Op(p) + ", " + Op(q));
          Writer::Raw(Op(r) + " =w and " + Op(r) + ", " + Op(c));
        });
      }
    } else {
      // A literal takes the layout of the set beside it, in a scratch copy.
      const Info* lit = a->kind == Kind::Set ? a : b;
      std::string scratch = ScratchData(SizeOf(layoutType));
      if (int e = Fill(scratch, literals[lit->index], lo, hi, "a set literal")) {
        Zero(x);
        return e;
      }
      SameBytes(scratch, Op(a->kind == Kind::Addr ? x : y), SizeOf(layoutType), r);
    }
    Answer(equal, r, x);
    return 0;
  }

  // x := same for "=", its negation for "#".
  static void Answer(bool equal, const Operand& same, Operand& x) {
    if (equal) {
      x = same;
      return;
    }
    Def(x, 'w', "xor " + Op(same) + ", 1");
  }

  std::unordered_map<std::string, Named> consts;
  std::int32_t untypedVars = 0;  // variables refused for a type of -1
  std::vector<WithScope> withs;
  WithScope pendingWith{-1, Operand()};
};

}  // namespace

void ParseWhole(std::string_view source, Parser::SourceText& text) {
  sourceName = source;
  details.clear();
  warnings.clear();
  Whole translation;
  Parser::Parse(text, translation);
}

std::string Detail(int nr, std::int32_t line, std::int32_t col) {
  for (const Note& n : details)
    if (n.nr == nr && n.line == line && n.col == col) return n.text;
  return {};
}

const std::vector<Note>& Warnings() { return warnings; }

}  // namespace Qbe
