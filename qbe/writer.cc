#include "qbe/writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <initializer_list>
#include <new>
#include <string>

#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "frontend/tokens.h"
#include "symtab/symtab.h"

namespace Qbe::Writer {

namespace {

using Path = Text<PathSize>;

// One real constant whose value is copied into its global at the start of $main.
struct PoolEntry {
  Operand val;
  Ident name;
};

FileIO::File out = nullptr;
bool opened = false;
bool inBody = false;
std::uint32_t nTemp = 0;
std::uint32_t nLab = 0;
std::uint32_t noqbe = 0;
std::uint32_t mute = 0;

// The pool and the loop stack grow as needed; their storage is kept from one
// module to the next and given back by Init.
PoolEntry* pool = nullptr;
std::uint32_t nR = 0;
std::uint32_t poolCap = 0;
Operand* loopSt = nullptr;
std::uint32_t loopTop = 0;
std::uint32_t loopCap = 0;

/// Makes room for one more element; false when memory is refused.
template <typename T>
bool Room(T*& a, std::uint32_t n, std::uint32_t& cap) {
  if (n < cap) return true;
  std::uint32_t newCap = cap == 0 ? 16 : cap * 2;
  if (newCap <= cap) return false;
  T* b = new (std::nothrow) T[newCap];
  if (b == nullptr) return false;
  for (std::uint32_t i = 0; i < n; ++i) b[i] = a[i];
  delete[] a;
  a = b;
  cap = newCap;
  return true;
}

template <typename T>
void Release(T*& a, std::uint32_t& n, std::uint32_t& cap) {
  delete[] a;
  a = nullptr;
  n = 0;
  cap = 0;
}

constexpr std::size_t OperandMax = sizeof(Operand::s);  // characters an operand holds

/// An operand, label or name as an operand would hold it.
std::string_view Clip(std::string_view s) {
  s = CutAtNul(s);
  return s.size() <= OperandMax ? s : s.substr(0, OperandMax);
}

/// dst := prefix and the decimal digits of n. The prefix is at most a few
/// characters, so every number fits the operand.
void Numbered(Operand& dst, std::string_view prefix, std::uint32_t n) {
  char digits[10];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  std::size_t len = prefix.size();
  std::memcpy(dst.s, prefix.data(), len);
  while (k > 0) dst.s[len++] = digits[--k];
  dst.n = static_cast<std::uint8_t>(len);
}

/// The digits d without their leading zeros; "0" when all are zeros.
std::string_view NoLeadingZeros(std::string_view d) {
  std::size_t k = d.find_first_not_of('0');
  return k == std::string_view::npos ? d.substr(d.empty() ? 0 : d.size() - 1) : d.substr(k);
}

/// s := the decimal digits of v.
void Decimal64(std::uint64_t v, Operand& s) {
  char digits[20];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::size_t n = 0;
  while (k > 0) s.s[n++] = digits[--k];
  s.n = static_cast<std::uint8_t>(n);
}

/// A real literal too long for an operand as a shorter text of the same
/// value: first without the zeros that do not count (leading ones of the
/// whole part and of the exponent, trailing ones of the fraction), and where
/// even that does not fit, the nearest double written with 17 digits, which
/// reads back as the same double.
void ShortReal(std::string_view lit, Operand& s) {
  std::size_t dot = lit.find('.');
  std::size_t e = lit.find_first_of("Ee");
  std::string_view whole = lit.substr(0, dot == std::string_view::npos ? e : dot);
  std::string_view frac, expSign, expDigits;
  if (dot != std::string_view::npos) frac = lit.substr(dot + 1, e == std::string_view::npos ? e : e - dot - 1);
  if (e != std::string_view::npos) {
    std::string_view x = lit.substr(e + 1);
    if (!x.empty() && (x[0] == '+' || x[0] == '-')) {
      expSign = x.substr(0, 1);
      x.remove_prefix(1);
    }
    expDigits = NoLeadingZeros(x);
  }
  whole = NoLeadingZeros(whole);
  std::size_t k = frac.find_last_not_of('0');
  frac = frac.substr(0, k == std::string_view::npos ? (frac.empty() ? 0 : 1) : k + 1);
  std::size_t n = 2 + whole.size() + 1 + frac.size() + (e == std::string_view::npos ? 0 : 1 + expSign.size() + expDigits.size());
  Operand r;
  Assign("d_", r);
  // An empty part may be a view without storage: it is left out.
  auto put = [&r](std::string_view part) {
    if (!part.empty()) Append(r, part);
  };
  if (n <= OperandMax) {
    put(whole);
    put(".");
    put(frac);
    if (e != std::string_view::npos) {
      put("E");
      put(expSign);
      put(expDigits);
    }
  } else {
    std::string text(lit);  // strtod needs the whole literal, NUL-terminated
    double v = std::strtod(text.c_str(), nullptr);
    char buf[32];
    if (std::isinf(v))
      std::snprintf(buf, sizeof buf, "1e999");  // as far beyond the range as the literal
    else
      std::snprintf(buf, sizeof buf, "%.17g", v);
    Append(r, buf);
  }
  s = r;
}

void W(std::string_view s) {
  if (opened) FileIO::WriteString(out, s);
}

void WL(std::string_view s) {
  W(s);
  if (opened) FileIO::WriteLn(out);
}

// Instructions exist only inside $main: before its head (the declaration part,
// where constant values and type bounds are evaluated) and while muted they
// are dropped, and their temporaries are drawn all the same.
bool Quiet() { return !opened || !inBody || mute > 0; }

/// Writes one instruction line, two blanks and the pieces, gathered first so
/// that it reaches the file in one piece (each piece is at most 63 characters).
void Line(std::initializer_list<std::string_view> pieces) {
  char line[1024];
  std::size_t n = 0;
  line[n++] = ' ';
  line[n++] = ' ';
  for (std::string_view p : pieces) {
    std::size_t k = p.size() < sizeof line - 1 - n ? p.size() : sizeof line - 1 - n;
    std::memcpy(line + n, p.data(), k);
    n += k;
  }
  line[n++] = '\n';
  // The pieces are operand texts and fixed words, none with a NUL in it.
  if (opened) FileIO::WriteBytes(out, std::span<const char>(line, n), static_cast<std::uint32_t>(n));
}

/// An instruction line of the body; dropped while muted.
void Instr(std::initializer_list<std::string_view> pieces) {
  if (!Quiet()) Line(pieces);
}

void Store(std::string_view name, std::string_view value, bool real) {
  Line({real ? "stored " : "storew ", Clip(value), ", $", Clip(name)});
}

void DataLine(std::string_view name, bool real, std::string_view value) {
  if (!opened) return;
  W("data $");
  W(Clip(name));
  W(real ? " = { d " : " = { w ");
  W(Clip(value));
  WL(" }");
}

bool IsZeroReal(std::string_view v) {
  v = CutAtNul(v);
  if (v.starts_with("d_")) v.remove_prefix(2);
  bool digit = false;
  for (char c : v) {
    if (c >= '0' && c <= '9') {
      if (c != '0') return false;
      digit = true;
    } else if (c != '.' && c != 'E' && c != 'e' && c != '+' && c != '-') {
      return false;
    }
  }
  return digit;
}

std::uint32_t HexVal(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  return 0;
}

void ResetState() {
  inBody = false;
  nTemp = 0;
  nLab = 0;
  loopTop = 0;
  noqbe = 0;
  nR = 0;
  mute = 0;
}

}  // namespace

void Init() {
  out = nullptr;
  opened = false;
  ResetState();
  Release(pool, nR, poolCap);
  Release(loopSt, loopTop, loopCap);
}

// ---- module frame ------------------------------------------------------------

void OpenModule(std::string_view name) {
  if (opened) FileIO::Close(out);  // a file left open by an unfinished module
  Path path;
  Append(path, "gen_qbe/");
  Append(path, name);
  Append(path, ".ssa");
  FileIO::OpenReplacement(out, path.View());  // renamed over the path by Close
  opened = FileIO::Okay && out != nullptr;
  ResetState();
  WL("# QBE IR generated by the Tolvar backend");
  WL("");
}

void BeginBody() {
  if (!opened || inBody) return;
  WL("");
  WL("export function w $main() {");
  WL("@start");
  inBody = true;
  for (std::uint32_t i = 0; i < nR; ++i) {
    Operand t;
    NewTemp(t);
    Line({t.View(), " =d copy ", pool[i].val.View()});
    Store(pool[i].name.View(), t.View(), true);
  }
}

void EndModule() {
  if (!opened) return;
  if (!inBody) BeginBody();
  if (SymTab::Lookup("ExitCode") && SymTab::SymKind("ExitCode") == SymTab::VarSym &&
      SymTab::IsIntFamily(SymTab::SymType("ExitCode"))) {
    WL("  %ec =w loadw $ExitCode");
    WL("  ret %ec");
  } else {
    WL("  ret 0");
  }
  WL("}");
  FileIO::Close(out);
  out = nullptr;
  opened = false;
}

void NewTemp(Operand& t) { Numbered(t, "%t", nTemp++); }

void NewLabel(Operand& l) { Numbered(l, "@L", nLab++); }

void Remark(std::string_view text) {
  if (Quiet()) return;
  W("# ");
  WL(CutAtNul(text));
}

void MuteEnter() { ++mute; }

void MuteExit() {
  if (mute > 0) --mute;
}

// ---- operand texts -----------------------------------------------------------

void IntStr(std::int32_t n, Operand& s) {
  std::uint32_t mag = static_cast<std::uint32_t>(n);
  if (n < 0) mag = 0u - mag;
  Numbered(s, n < 0 ? "-" : "", mag);
}

void NormInt(std::string_view lit, Operand& s) {
  lit = CutAtNul(lit);
  if (lit.empty() || (lit.back() != 'H' && lit.back() != 'h')) {
    // A decimal literal stays as written where it fits; a longer one loses
    // its leading zeros, and where even that does not fit it is written as
    // its value modulo 2^64, which is how QBE reads any longer immediate.
    if (lit.size() > OperandMax) lit = NoLeadingZeros(lit);
    if (lit.size() > OperandMax) {
      std::uint64_t v = 0;
      for (char c : lit) v = v * 10 + static_cast<std::uint64_t>(c - '0');
      Decimal64(v, s);
      return;
    }
    Assign(lit, s);
    return;
  }
  std::uint32_t v = 0;  // wraps around like 32-bit signed arithmetic
  for (std::size_t i = 0; i + 1 < lit.size(); ++i) v = v * 16 + HexVal(lit[i]);
  IntStr(static_cast<std::int32_t>(v), s);
}

void NormReal(std::string_view lit, Operand& s) {
  lit = CutAtNul(lit);
  if (lit.size() + 2 > OperandMax) {
    ShortReal(lit, s);
    return;
  }
  Operand r;
  Assign("d_", r);
  Append(r, lit);
  s = r;
}

char CharVal(std::string_view text) {
  text = CutAtNul(text);
  return text.size() <= 2 ? '\0' : text[1];
}

void NegFold(std::string_view a, Operand& r) {
  Operand t;
  Assign(a, t);
  std::string_view v = t.View();
  if (v.empty()) {
    Assign("0", r);
  } else if (v[0] == '-') {
    Assign(v.substr(1), r);
  } else if (v.starts_with("d_")) {
    Operand n;
    Assign(v.size() > 2 && v[2] == '-' ? "d_" : "d_-", n);
    Append(n, v.substr(v.size() > 2 && v[2] == '-' ? 3 : 2));
    r = n;
  } else {
    Operand n;
    Assign("-", n);
    Append(n, v);
    r = n;
  }
}

bool IsImm(std::string_view a) {
  a = CutAtNul(a);
  if (a.empty()) return false;
  char c = a[0];
  return (c >= '0' && c <= '9') || c == '-' || c == 'd';
}

bool IsNeg(std::string_view a) {
  a = CutAtNul(a);
  return !a.empty() && a[0] == '-';
}

// ---- instructions --------------------------------------------------------------
// The inputs are copied before a temporary is drawn, since the result may be
// the very buffer that one of them views.

void LoadVar(std::string_view name, bool real, Operand& t) {
  Ident n;
  Assign(name, n);
  NewTemp(t);
  Instr({t.View(), real ? " =d loadd $" : " =w loadw $", n.View()});
}

void StoreVar(std::string_view name, std::string_view value, bool real) {
  if (Quiet()) return;
  Store(name, value, real);
}

void Op3(std::string_view op, std::string_view dst, std::string_view a, std::string_view b, bool real) {
  Instr({Clip(dst), real ? " =d " : " =w ", Clip(op), " ", Clip(a), ", ", Clip(b)});
}

void Cmp(int rel, std::string_view a, std::string_view b, Operand& t, bool real) {
  struct Compare {
    int rel;
    std::string_view word, real;
  };
  // Any other token compares as ">=", the last row.
  static constexpr Compare compares[] = {{Tok::eql, "ceqw", "ceqd"},  {Tok::hash, "cnew", "cned"},
                                         {Tok::neq, "cnew", "cned"},  {Tok::lss, "csltw", "cltd"},
                                         {Tok::leq, "cslew", "cled"}, {Tok::gtr, "csgtw", "cgtd"},
                                         {Tok::geq, "csgew", "cged"}};
  const Compare* c = &compares[std::size(compares) - 1];
  for (const Compare& row : compares)
    if (row.rel == rel) c = &row;
  Operand x, y;
  Assign(a, x);
  Assign(b, y);
  NewTemp(t);
  Instr({t.View(), " =w ", real ? c->real : c->word, " ", x.View(), ", ", y.View()});
}

void NegQ(std::string_view a, Operand& t, bool real) {
  Operand x;
  Assign(a, x);
  NewTemp(t);
  Instr({t.View(), real ? " =d sub d_0.0, " : " =w sub 0, ", x.View()});
}

void NotQ(std::string_view a, Operand& t) {
  Operand x;
  Assign(a, x);
  NewTemp(t);
  Instr({t.View(), " =w xor 1, ", x.View()});
}

void ConvIR(std::string_view a, Operand& t) {
  Operand x;
  Assign(a, x);
  NewTemp(t);
  Instr({t.View(), " =d swtof ", x.View()});
}

// ---- control flow ----------------------------------------------------------------

void EmitLabel(std::string_view l) {
  if (Quiet()) return;
  WL(Clip(l));
}

void Jmp(std::string_view l) { Instr({"jmp ", Clip(l)}); }

void Jnz(std::string_view c, std::string_view l1, std::string_view l2) {
  Instr({"jnz ", Clip(c), ", ", Clip(l1), ", ", Clip(l2)});
}

void PushLoop(std::string_view l) {
  if (!Room(loopSt, loopTop, loopCap)) return;
  Assign(l, loopSt[loopTop]);
  ++loopTop;
}

void PopLoop() {
  if (loopTop > 0) --loopTop;
}

bool TopLoop(Operand& l) {
  if (loopTop == 0) return false;
  l = loopSt[loopTop - 1];
  return true;
}

// ---- declarations and the scalar-subset guard --------------------------------------

void DeclVar(std::string_view name, std::int32_t t) { DataLine(name, SymTab::ClassOf(t) == SymTab::RealClass, "0"); }

void DeclConst(std::string_view name, std::string_view value, std::int32_t t) {
  std::int32_t c = SymTab::ClassOf(t);
  if (c == SymTab::StringClass || !IsImm(value)) {
    DeclVar(name, t);
    return;
  }
  if (c != SymTab::RealClass) {
    DataLine(name, false, value);
    return;
  }
  DataLine(name, true, "0");
  if (IsZeroReal(value) || !Room(pool, nR, poolCap)) return;
  Assign(name, pool[nR].name);
  Assign(value, pool[nR].val);
  ++nR;
}

void NoQbeEnter() { ++noqbe; }

void NoQbeExit() {
  if (noqbe > 0) --noqbe;
}

bool NoQbe() { return noqbe != 0; }

}  // namespace Qbe::Writer
