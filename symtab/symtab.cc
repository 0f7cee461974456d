// Symbol entries, scope marks, the pending list, initialisation and the dump.
#include "symtab/symtab.h"

#include <cstring>
#include <new>
#include <utility>

#include "fileio/fileio.h"
#include "symtab/symtab_internal.h"

namespace SymTab {

namespace {

struct Sym {
  Ident name;
  std::uint32_t len;  // characters of name
  std::int32_t kind;
  TypeHandle type;
  std::uint32_t level;
};

constinit Sym syms[MaxSyms] = {};
constinit std::uint32_t nSyms = 0;
constinit std::uint32_t curLev = 0;
// The scope marks grow as needed, so that WITH nests without a limit of its
// own; their storage is kept from one module to the next.
constinit std::uint32_t* marks = nullptr;
constinit std::uint32_t mtop = 0;
constinit std::uint32_t mcap = 0;
constinit std::uint32_t pend[MaxPend] = {};
constinit std::uint32_t nPend = 0;

// An index over the rows by name: each bucket leads to its newest row, and
// each row to the next older row of its bucket, so a search still meets the
// newest entry of a name first. Rows are numbered from 1 here; 0 ends a chain.
constexpr std::uint32_t Buckets = 512;
constinit std::uint16_t head[Buckets] = {};
constinit std::uint16_t older[MaxSyms] = {};
constinit std::uint16_t bucket[MaxSyms] = {};

// A name as the table keys it: cut at its first NUL and to 63 characters,
// with the index bucket of what is left.
struct Keyed {
  std::string_view text;
  std::uint32_t bucket;
};

// The cut and the hash in one pass over the name.
Keyed KeyOf(std::string_view name) {
  constexpr std::size_t maxLen = sizeof(Ident{}.s) - 1;
  std::size_t n = name.size() < maxLen ? name.size() : maxLen;
  std::uint32_t h = 2166136261u;
  std::size_t i = 0;
  for (; i < n && name[i] != '\0'; ++i) h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return {name.substr(0, i), (h ^ (h >> 15)) & (Buckets - 1)};
}

// The n characters at a and b are the same. Names are short: a loop costs
// less than a call of memcmp (-0.74 M instructions, 1.6% of tolvar's, 1.9% of
// brenic's, on the 510 KiB bench module).
bool Same(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

/// Row of the newest entry with this key, -1 when there is none.
std::int32_t FindKey(const Keyed& key) {
  for (std::uint32_t r = head[key.bucket]; r != 0; r = older[r - 1]) {
    const Sym& s = syms[r - 1];
    if (s.len == key.text.size() && Same(s.name.s, key.text.data(), s.len)) return static_cast<std::int32_t>(r - 1);
  }
  return -1;
}

// Forgets the rows from nSyms down to row, newest first, and their index links.
void CutBack(std::uint32_t row) {
  while (nSyms > row) {
    --nSyms;
    head[bucket[nSyms]] = older[nSyms];
  }
}

// Rows are entered at the current level and forgotten newest first, so the
// levels never fall from older rows to newer ones: an entry of the current
// level with this key is the newest entry with this key.
bool DupInLevel(const Keyed& key) {
  std::int32_t row = FindKey(key);
  return row >= 0 && syms[row].level == curLev;
}

/// Row of the new entry, -1 for a duplicate in the current level or a full table.
std::int32_t NewEntry(std::string_view name, std::int32_t kind) {
  Keyed key = KeyOf(name);
  if (DupInLevel(key) || nSyms == MaxSyms) return -1;
  Sym& s = syms[nSyms];
  Assign(key.text, s.name);
  s.len = static_cast<std::uint32_t>(key.text.size());
  s.kind = kind;
  s.type = -1;
  s.level = curLev;
  std::uint32_t b = key.bucket;
  bucket[nSyms] = static_cast<std::uint16_t>(b);
  older[nSyms] = head[b];
  head[b] = static_cast<std::uint16_t>(nSyms + 1);
  return static_cast<std::int32_t>(nSyms++);
}

std::string_view KindWord(std::int32_t kind) {
  switch (kind) {
    case ConstSym: return "CONST";
    case TypeSym: return "TYPE";
    case VarSym: return "VAR";
    case ImportSym: return "IMPORT";
    case ModuleSym: return "MODULE";
    case PredefSym: return "PREDEF";
    case FieldSym: return "FIELD";
    default: return "???";
  }
}

struct Predef {
  std::string_view name;
  std::int32_t kind;
  TypeHandle type;
};

using detail::dBool, detail::dCard, detail::dChar, detail::dInt, detail::dReal;

constexpr Predef predefs[] = {
    {"INTEGER", PredefSym, dInt},  {"CARDINAL", PredefSym, dCard}, {"SHORTINT", PredefSym, dInt},
    {"LONGINT", PredefSym, dInt},  {"REAL", PredefSym, dReal},     {"LONGREAL", PredefSym, dReal},
    {"CHAR", PredefSym, dChar},    {"BOOLEAN", PredefSym, dBool},  {"TRUE", ConstSym, dBool},
    {"FALSE", ConstSym, dBool},    {"NIL", ConstSym, -1},
};

}  // namespace

std::string_view detail::Key(std::string_view name) {
  name = CutAtNul(name);
  constexpr std::size_t maxLen = sizeof(Ident{}.s) - 1;
  return name.size() > maxLen ? name.substr(0, maxLen) : name;
}

void Init() {
  nSyms = 0;
  std::memset(head, 0, sizeof head);
  curLev = 0;
  mtop = 0;
  nPend = 0;
  detail::ResetTypes();
  for (const Predef& p : predefs) {
    if (Enter(p.name, p.kind)) SetSymType(p.name, p.type);
  }
}

bool Enter(std::string_view name, std::int32_t kind) { return NewEntry(name, kind) >= 0; }

bool EnterPending(std::string_view name, std::int32_t kind) {
  std::int32_t row = NewEntry(name, kind);
  if (row < 0) return false;
  if (nPend < MaxPend) pend[nPend++] = static_cast<std::uint32_t>(row);
  return true;
}

void FixPending(TypeHandle t) {
  for (std::uint32_t i = 0; i < nPend; ++i) syms[pend[i]].type = t;
  nPend = 0;
}

std::uint32_t PendCount() { return nPend; }

void PendName(std::uint32_t i, Ident& name) {
  if (i < nPend) {
    name = syms[pend[i]].name;
  } else {
    name.s[0] = '\0';
  }
}

std::int32_t Find(std::string_view name) { return FindKey(KeyOf(name)); }

std::int32_t KindOf(std::int32_t row) {
  return row >= 0 && static_cast<std::uint32_t>(row) < nSyms ? syms[row].kind : -1;
}

TypeHandle TypeOf(std::int32_t row) {
  return row >= 0 && static_cast<std::uint32_t>(row) < nSyms ? syms[row].type : -1;
}

std::string_view NameOf(std::int32_t row) {
  if (row < 0 || static_cast<std::uint32_t>(row) >= nSyms) return {};
  return {syms[row].name.s, syms[row].len};
}

bool Lookup(std::string_view name) { return Find(name) >= 0; }

TypeHandle SymType(std::string_view name) {
  std::int32_t row = Find(name);
  return row < 0 ? -1 : syms[row].type;
}

void SetSymType(std::string_view name, TypeHandle t) {
  std::int32_t row = Find(name);
  if (row >= 0) syms[row].type = t;
}

std::int32_t SymKind(std::string_view name) {
  std::int32_t row = Find(name);
  return row < 0 ? -1 : syms[row].kind;
}

bool Equal(std::string_view a, std::string_view b) { return CutAtNul(a) == CutAtNul(b); }

void PushScope() {
  FileIO::Grow(marks, mtop, mcap);
  marks[mtop++] = nSyms;
  ++curLev;
}

void PopScope() {
  if (mtop != 0) CutBack(marks[--mtop]);
  if (curLev != 0) --curLev;
}

void PrintTable() {
  FileIO::WriteLn(FileIO::StdOut);
  FileIO::WriteString(FileIO::StdOut, "--- Symbol table ---");
  FileIO::WriteLn(FileIO::StdOut);
  for (std::uint32_t i = 0; i < nSyms; ++i) {
    FileIO::WriteString(FileIO::StdOut, "  ");
    FileIO::WriteString(FileIO::StdOut, syms[i].name.View());
    FileIO::WriteString(FileIO::StdOut, " : ");
    FileIO::WriteString(FileIO::StdOut, KindWord(syms[i].kind));
    FileIO::WriteString(FileIO::StdOut, " #");
    FileIO::WriteInt(FileIO::StdOut, syms[i].type, 1);
    FileIO::WriteLn(FileIO::StdOut);
  }
}

std::uint32_t SymCount() { return nSyms; }

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameButCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

// a and b differ by one letter added, dropped or replaced, or two neighbours swapped.
bool OneLetterApart(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > 1) return false;
  std::size_t i = 0;
  while (i < b.size() && a[i] == b[i]) ++i;
  if (a.size() > b.size()) return a.substr(i + 1) == b.substr(i);
  if (i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] && a.substr(i + 2) == b.substr(i + 2)) return true;
  return a.substr(i + 1) == b.substr(i + 1);
}

bool Similar(std::string_view name, Ident& out) {
  std::string_view key = detail::Key(name);
  Assign("", out);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t r = 0; r < nSyms; ++r) {
      std::string_view n = syms[r].name.View();
      if (n == key) continue;
      bool near = pass == 0 ? SameButCase(n, key) : n.size() >= 3 && key.size() >= 3 && OneLetterApart(n, key);
      if (near) {
        Assign(n, out);
        return true;
      }
    }
  }
  return false;
}

void TypeName(TypeHandle t, Text<48>& out) {
  Assign("", out);
  if (t < 0) return;
  for (std::uint32_t r = 0; r < nSyms; ++r) {
    if ((syms[r].kind == TypeSym || syms[r].kind == PredefSym) && syms[r].type == t) {
      Assign(syms[r].name.View(), out);
      return;
    }
  }
  std::string_view word;
  switch (ClassOf(t)) {
    case IntClass: word = "INTEGER"; break;
    case RealClass: word = "REAL"; break;
    case CharClass: word = "CHAR"; break;
    case BoolClass: word = "BOOLEAN"; break;
    case EnumClass: word = "enumeration"; break;
    case ArrayClass: word = "ARRAY"; break;
    case RecordClass: word = "RECORD"; break;
    case SetClass: word = "SET"; break;
    case PointerClass: word = "POINTER"; break;
    case StringClass: word = "string"; break;
    default: break;
  }
  Assign(word, out);
}

}  // namespace SymTab
