#include "qbe/writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <array>
#include <new>
#include <string>

#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "frontend/tokens.h"
#include "symtab/symtab.h"

namespace Qbe::Writer {

namespace {

using namespace std::string_view_literals;
using Path = Text<PathSize>;

// One real constant whose value is copied into its global at the start of $main.
struct PoolEntry {
  Operand val;
  Ident name;
};

FileIO::File out = nullptr;
Path folder;  // where OpenModule writes the IL
bool opened = false;
bool inBody = false;

/// The numbers of the temporaries or the labels. The next number is kept as
/// decimal text too: a name is drawn by copying that text and counting on in
/// it, with no division.
class Counter {
 public:
  /// Writes the next number's digits at p (DecimalCount::Digits bytes are
  /// overwritten, a move of a fixed size: 0.87 M instructions of tolvar's
  /// 54.7 M, 1.7%, on the 510 KiB benchmark module), counts on and returns
  /// the end of the digits.
  char* Draw(char* p) {
    p = next.Copy(p);
    next.Step();
    return p;
  }
  void Reset() { next.Reset(); }

 private:
  DecimalCount next;
};

Counter temps, labels;
std::string trailer;  // data definitions written after $main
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

template <typename T>
void Release(T*& a, std::uint32_t& n, std::uint32_t& cap) {
  delete[] a;
  a = nullptr;
  n = 0;
  cap = 0;
}

constexpr std::size_t OperandMax = sizeof(Operand::s);  // characters an operand holds

/// An operand, label or name as an operand would hold it. The texts handed
/// to the writer hold no NUL, so only the length is cut.
std::string_view Clip(std::string_view s) { return s.size() <= OperandMax ? s : s.substr(0, OperandMax); }

/// Writes the decimal digits of n at p and returns the end.
char* Digits(char* p, std::uint64_t n) {
  char digits[20];
  int k = 0;
  do {
    digits[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (k > 0) *p++ = digits[--k];
  return p;
}

/// dst := prefix and the decimal digits of n. The prefix is at most a few
/// characters, so every number fits the operand.
void Numbered(Operand& dst, std::string_view prefix, std::uint32_t n) {
  std::memcpy(dst.s, prefix.data(), prefix.size());
  dst.n = static_cast<std::uint8_t>(Digits(dst.s + prefix.size(), n) - dst.s);
}

/// The digits d without their leading zeros; "0" when all are zeros.
std::string_view NoLeadingZeros(std::string_view d) {
  std::size_t k = d.find_first_not_of('0');
  return k == std::string_view::npos ? d.substr(d.empty() ? 0 : d.size() - 1) : d.substr(k);
}

/// s := the decimal digits of v.
void Decimal64(std::uint64_t v, Operand& s) { s.n = static_cast<std::uint8_t>(Digits(s.s, v) - s.s); }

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

// The room a line of operands, names and fixed words may take: at most seven
// pieces of OperandMax characters and the words between them, and behind its
// end the whole array of one more operand (see Put).
constexpr std::size_t LineRoom = 640;

// The IL is written straight into the output file's block (FileIO::Room):
// at is where the next line goes, end the end of the free part. Both are null
// while no file is open.
char* at = nullptr;
char* end = nullptr;

/// Hands the lines written to the file; the room is the file's again.
void Flush() {
  if (at != nullptr) FileIO::Take(out, at);
  at = end = nullptr;
}

/// Hands the lines over and takes the block's free end again, with LineRoom
/// bytes at least.
void Refill() {
  Flush();
  std::span<char> room = FileIO::Room(out, LineRoom);
  at = room.data();
  end = at + room.size();
}

// Between lines the block has LineRoom bytes free at its end: whatever fills
// it (LineEnd, W) takes a new room when less is left. A line is therefore
// started without a test.

/// Where the next line goes.
char* LineStart() { return at; }

/// Ends the line that starts at LineStart and stops at p.
void LineEnd(char* p) {
  *p++ = '\n';
  at = p;
  if (static_cast<std::size_t>(end - at) < LineRoom) Refill();
}

/// Writes s at p and returns the end.
char* Put(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

/// A fixed word: its length is known where it is written.
char* Put(char* p, const char* s) { return Put(p, std::string_view(s)); }

/// Writes o at p and returns the end. A fixed size is copied, which costs a
/// few moves where a copy of its length would cost a call: 16 bytes for the
/// common short operand (a temporary, a label, a small number), else the
/// whole array (0.98 M instructions of tolvar's 54.7 M, 1.9%, on the 510 KiB
/// benchmark module). What lies behind the length is overwritten by the rest
/// of the line.
char* Put(char* p, const Operand& o) {
  if (o.n <= 16)
    std::memcpy(p, o.s, 16);
  else
    std::memcpy(p, o.s, sizeof o.s);
  return p + o.n;
}

/// Writes w at p and returns the end.
char* Put(char* p, const Word& w) { return Put(p, std::string_view(w.s, w.n)); }

/// s, of any length, behind the lines written.
void W(std::string_view s) {
  if (!opened) return;
  if (s.size() > static_cast<std::size_t>(end - at)) {
    Flush();
    FileIO::WriteBlock(out, s);
    Refill();
    return;
  }
  std::memcpy(at, s.data(), s.size());
  at += s.size();
  if (static_cast<std::size_t>(end - at) < LineRoom) Refill();
}

void WL(std::string_view s) {
  W(s);
  W("\n");
}

// Instructions exist only inside $main: before its head (the declaration part,
// where constant values and type bounds are evaluated) and while muted they
// are dropped, and their temporaries are drawn all the same. Every instruction
// asks, so the answer is kept in one flag, set again by Recheck wherever one of
// its conditions changes: -0.61 M instructions (1.3% of tolvar's) on the 510 KiB
// bench module against asking the three conditions each time.
bool quiet = true;

void Recheck() { quiet = !opened || !inBody || mute > 0; }

bool Quiet() { return quiet; }

/// An instruction "  %tN =w <pieces>" (or =d) that defines the next temporary
/// into t, written before t is set, since an input may view t itself. The
/// line is dropped while muted; the temporary is drawn all the same.
template <typename... Pieces>
void Define(Operand& t, bool real, const Pieces&... pieces) {
  if (Quiet()) {
    NewTemp(t);
    return;
  }
  char* name = Put(LineStart(), "  ");
  char* p = temps.Draw(Put(name, "%t"));
  std::size_t len = static_cast<std::size_t>(p - name);
  p = Put(p, real ? " =d "sv : " =w "sv);
  ((p = Put(p, pieces)), ...);
  // The name is taken from the line, in 16 bytes at once (it has at most 12
  // characters and the line leaves room behind it; 0.87 M instructions, 1.7%,
  // on the benchmark module), before LineEnd may flush.
  std::memcpy(t.s, name, 16);
  t.n = static_cast<std::uint8_t>(len);
  LineEnd(p);
}

/// An instruction line "  <pieces>" of the body; dropped while muted.
template <typename... Pieces>
void Instr(const Pieces&... pieces) {
  if (Quiet()) return;
  char* p = Put(LineStart(), "  ");
  ((p = Put(p, pieces)), ...);
  LineEnd(p);
}

void Store(std::string_view name, const Operand& value, bool real) {
  char* p = Put(LineStart(), real ? "  stored "sv : "  storew "sv);
  p = Put(p, value);
  p = Put(p, ", $");
  LineEnd(Put(p, Clip(name)));
}

void DataLine(std::string_view name, bool real, std::string_view value) {
  if (!opened) return;
  char* p = Put(LineStart(), "data $");
  p = Put(p, Clip(name));
  p = Put(p, real ? " = { d "sv : " = { w "sv);
  p = Put(p, Clip(value));
  LineEnd(Put(p, " }"));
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
  temps.Reset();
  labels.Reset();
  loopTop = 0;
  noqbe = 0;
  nR = 0;
  mute = 0;
  trailer.clear();
  Recheck();
}

}  // namespace

void Init() {
  out = nullptr;
  Assign("gen_qbe", folder);
  at = end = nullptr;
  opened = false;
  ResetState();
  Release(pool, nR, poolCap);
  Release(loopSt, loopTop, loopCap);
}

void SetFolder(std::string_view name) { Assign(name, folder); }

// ---- module frame ------------------------------------------------------------

void OpenModule(std::string_view name) {
  if (opened) {  // a file left open by an unfinished module
    Flush();
    FileIO::Close(out);
  }
  at = end = nullptr;
  Path path;
  Append(path, folder.View());
  Append(path, "/");
  Append(path, name);
  Append(path, ".ssa");
  opened = false;
  if (!folder.View().empty()) {
    FileIO::OpenOutput(out, path.View());  // put in place of the path by Close
    opened = FileIO::Okay && out != nullptr;
    if (opened) Refill();
  }
  ResetState();  // and Recheck
  WL("# QBE IR generated by the Tolvar backend");
  WL("");
}

void BeginBody() {
  if (!opened || inBody) return;
  WL("");
  WL("export function w $main() {");
  WL("@start");
  inBody = true;
  Recheck();
  for (std::uint32_t i = 0; i < nR; ++i) {
    Operand t;
    NewTemp(t);
    char* p = Put(LineStart(), "  ");
    p = Put(p, t);
    p = Put(p, " =d copy ");
    LineEnd(Put(p, pool[i].val));
    Store(pool[i].name.View(), t, true);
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
  W(trailer);
  trailer.clear();
  Flush();
  FileIO::Close(out);
  out = nullptr;
  at = end = nullptr;
  opened = false;
  Recheck();
}

void NewTemp(Operand& t) {
  t.s[0] = '%';
  t.s[1] = 't';
  t.n = static_cast<std::uint8_t>(temps.Draw(t.s + 2) - t.s);
}

void NewLabel(Operand& l) {
  l.s[0] = '@';
  l.s[1] = 'L';
  l.n = static_cast<std::uint8_t>(labels.Draw(l.s + 2) - l.s);
}

void Remark(std::string_view text) {
  if (Quiet()) return;
  W("# ");
  WL(CutAtNul(text));
}

void MuteEnter() {
  ++mute;
  Recheck();
}

void MuteExit() {
  if (mute > 0) --mute;
  Recheck();
}

// ---- operand texts -----------------------------------------------------------

void IntStr(std::int32_t n, Operand& s) {
  std::uint32_t mag = static_cast<std::uint32_t>(n);
  if (n < 0) mag = 0u - mag;
  Numbered(s, n < 0 ? "-" : "", mag);
}

void NormInt(std::string_view lit, Operand& s) {
  // A number's spelling holds digits and letters only: there is no NUL to cut at.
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
    if (!lit.empty()) std::memcpy(s.s, lit.data(), lit.size());  // it fits
    s.n = static_cast<std::uint8_t>(lit.size());
    return;
  }
  std::uint32_t v = 0;  // wraps around like 32-bit signed arithmetic
  for (std::size_t i = 0; i + 1 < lit.size(); ++i) v = v * 16 + HexVal(lit[i]);
  IntStr(static_cast<std::int32_t>(v), s);
}

namespace {

// r := prefix followed by rest, cut to an operand's capacity; rest may lie in r.
void Prefixed(std::string_view prefix, std::string_view rest, Operand& r) {
  Operand n;
  Assign(prefix, n);
  Append(n, rest);
  r = n;
}

}  // namespace

void NormReal(std::string_view lit, Operand& s) {
  lit = CutAtNul(lit);
  if (lit.size() + 2 > OperandMax) {
    ShortReal(lit, s);
    return;
  }
  // It fits behind the prefix: written in place. The spelling comes from the
  // scanner, never from s, and holds no NUL now.
  s.s[0] = 'd';
  s.s[1] = '_';
  if (!lit.empty()) std::memcpy(s.s + 2, lit.data(), lit.size());
  s.n = static_cast<std::uint8_t>(lit.size() + 2);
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
    bool negative = v.size() > 2 && v[2] == '-';
    Prefixed(negative ? "d_" : "d_-", v.substr(negative ? 3 : 2), r);
  } else {
    Prefixed("-", v, r);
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

void LoadVar(std::string_view name, bool real, Operand& t) {
  Define(t, real, real ? "loadd $"sv : "loadw $"sv, Clip(name));
}

void StoreVar(std::string_view name, const Operand& value, bool real) {
  if (Quiet()) return;
  Store(name, value, real);
}

void Op(const Word& op, const Operand& a, const Operand& b, Operand& t, bool real) {
  Define(t, real, op, " ", a, ", ", b);
}

void Cmp(int rel, const Operand& a, const Operand& b, Operand& t, bool real) {
  struct Compare {
    Word word, real;
  };
  // The comparisons indexed by the relation's token; any other token
  // compares as ">=".
  static constexpr auto compares = [] {
    std::array<Compare, Tok::Count> c;
    c.fill({"csgew", "cged"});
    c[Tok::eql] = {"ceqw", "ceqd"};
    c[Tok::hash] = {"cnew", "cned"};
    c[Tok::neq] = {"cnew", "cned"};
    c[Tok::lss] = {"csltw", "cltd"};
    c[Tok::leq] = {"cslew", "cled"};
    c[Tok::gtr] = {"csgtw", "cgtd"};
    return c;
  }();
  const Compare& c = compares[static_cast<std::size_t>(rel >= 0 && rel < Tok::Count ? rel : int{Tok::geq})];
  Define(t, false, real ? c.real : c.word, " ", a, ", ", b);
}

void NegQ(const Operand& a, Operand& t, bool real) {
  Define(t, real, real ? "sub d_0.0, "sv : "sub 0, "sv, a);
}

void NotQ(const Operand& a, Operand& t) {
  Define(t, false, "xor 1, ", a);
}

void ConvIR(const Operand& a, Operand& t) {
  Define(t, true, "swtof ", a);
}

void Raw(std::string_view text) {
  if (Quiet()) return;
  W("  ");
  WL(text);
}

void DataNow(std::string_view line) { WL(line); }

void DataAfter(std::string_view line) {
  trailer += line;
  trailer += '\n';
}

// ---- control flow ----------------------------------------------------------------

void EmitLabel(const Operand& l) {
  if (Quiet()) return;
  char* p = LineStart();
  LineEnd(Put(p, l));
}

void Jmp(const Operand& l) { Instr("jmp ", l); }

void Jnz(const Operand& c, const Operand& l1, const Operand& l2) {
  Instr("jnz ", c, ", ", l1, ", ", l2);
}

void PushLoop(std::string_view l) {
  FileIO::Grow(loopSt, loopTop, loopCap);  // a push dropped would change the program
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
  if (IsZeroReal(value)) return;
  FileIO::Grow(pool, nR, poolCap);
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
