#include "frontend/scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "frontend/tokens.h"

namespace Scanner {

FileIO::File src = nullptr;
Token last{}, ahead{};
std::int32_t unclosedComment = -1;

namespace {

// The source blocks, in file order, and one NUL behind the last byte loaded:
// the scanning loops stop on it without testing the position. Behind that,
// room for a word read at a name's first byte (see CheckLiteral).
constexpr std::size_t Word = 8;
char buf[MaxSource + Word];
std::int32_t inputLen = 0;
bool loaded = false;

std::int32_t bp = 0;          // position of the next character to scan
std::int32_t curLine = 1;
std::int32_t lineStart = -2;  // position of the character that ended the previous line

// The character at p for the scanning loops (p at most inputLen); the byte 26
// ends the source like NUL.
inline unsigned char Ch(std::int32_t p) {
  unsigned char c = static_cast<unsigned char>(buf[p]);
  return c == 26 ? 0 : c;
}

inline unsigned char CurrentCh(std::int32_t p) {
  if (p < 0 || p >= inputLen) return 0;
  return Ch(p);
}

// Character classes, by the byte.
enum : unsigned char {
  Other = 0,   // no token starts here: the state machine below decides
  Blank,       // a blank, tab or other control 9..13 but CR and LF
  LineEnd,     // CR or LF
  Letter,
  Digit,
  Single,      // a one-character token with no longer token starting with it
  Paren,       // "(": a left parenthesis or the start of a comment
  End,         // NUL or 26: the end of the source
};

struct ClassTable {
  unsigned char cls[256];
  signed char single[256];  // the token code of a Single character and of "("
  bool inName[256];         // a letter or digit: the name loop tests this alone
  bool blank[256];          // of the class Blank: the blank loop tests this alone
};

constexpr ClassTable BuildClasses() {
  ClassTable t{};
  for (auto& c : t.single) c = -1;
  for (int c = 9; c <= 13; ++c) t.cls[c] = Blank;
  t.cls[static_cast<unsigned char>(' ')] = Blank;
  t.cls[static_cast<unsigned char>('\r')] = LineEnd;
  t.cls[static_cast<unsigned char>('\n')] = LineEnd;
  for (int c = 'A'; c <= 'Z'; ++c) t.cls[c] = Letter;
  for (int c = 'a'; c <= 'z'; ++c) t.cls[c] = Letter;
  for (int c = '0'; c <= '9'; ++c) t.cls[c] = Digit;
  t.cls[0] = End;
  t.cls[26] = End;
  constexpr struct {
    char c;
    int code;
  } singles[] = {
      {';', Tok::semicolon}, {',', Tok::comma}, {'=', Tok::eql},   {'[', Tok::lbrack}, {']', Tok::rbrack},
      {'(', Tok::lparen},    {')', Tok::rparen}, {'|', Tok::bar},  {'^', Tok::caret},  {'#', Tok::hash},
      {'+', Tok::plus},      {'-', Tok::minus},  {'*', Tok::times}, {'/', Tok::slash}, {'&', Tok::amp},
      {'~', Tok::tilde},     {'{', Tok::lbrace}, {'}', Tok::rbrace},
  };
  for (const auto& s : singles) {
    t.cls[static_cast<unsigned char>(s.c)] = Single;
    t.single[static_cast<unsigned char>(s.c)] = static_cast<signed char>(s.code);
  }
  t.cls[static_cast<unsigned char>('(')] = Paren;
  for (int c = 0; c < 256; ++c) {
    t.inName[c] = t.cls[c] == Letter || t.cls[c] == Digit;
    t.blank[c] = t.cls[c] == Blank;
  }
  return t;
}

constexpr ClassTable classes = BuildClasses();

inline unsigned char ClassOf(std::int32_t p) { return classes.cls[static_cast<unsigned char>(buf[p])]; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexLetter(unsigned char c) { return c >= 'A' && c <= 'F'; }

// Steps over the character at bp, counting it when it ends a line.
inline void PassCh() {
  if (EndsLine(buf, bp)) {
    ++curLine;
    lineStart = bp;
  }
  ++bp;
}

// Skips the comment that starts at bp with "(*". Comments nest. A comment
// still open at the end of input stops on the end. Kept out of Get, whose
// blank loop it would otherwise slow: -2.16 M instructions (4% of tolvar's,
// 5% of brenic's) on the 510 KiB bench module.
[[gnu::noinline]] void Comment() {
  const std::int32_t start = bp;
  bp += 2;
  int level = 1;
  for (;;) {
    unsigned char c = Ch(bp);
    if (c == '*') {
      ++bp;
      if (Ch(bp) == ')') {
        ++bp;
        if (--level == 0) return;
      }
    } else if (c == '(') {
      ++bp;
      if (Ch(bp) == '*') {
        ++level;
        ++bp;
      }
    } else if (c == 0) {
      unclosedComment = start;
      return;
    } else {
      PassCh();
    }
  }
}

// The keywords of the token table in an open-addressed table built at compile
// time, keyed by first character, last character and length; recognised only
// as written (upper case).
constexpr std::size_t KwSlots = 128;
constexpr std::int32_t KwMinLen = 2, KwMaxLen = 7;

constexpr std::size_t KwHash(unsigned char first, unsigned char last, std::size_t n) {
  return (first * 3u + last * 5u + n) % KwSlots;
}

// A keyword is compared as one word: the Word bytes at a name, as they lie in
// memory, masked to the name's length, against the keyword's spelling padded
// with NULs. Both are words of bytes in memory order (the same bit_cast), so
// the byte order of the machine does not matter. A keyword shorter than the
// name has a NUL where the name has a letter or digit, and a longer one a
// letter where the masked name has a NUL: only the same spelling is equal.
// Against a compare of the spellings: -2.40 M instructions (5.0% of tolvar's,
// 6.1% of brenic's) on the 510 KiB bench module.
using WordBytes = std::array<unsigned char, Word>;

struct KeywordTable {
  signed char code[KwSlots];     // a keyword's token code, -1 for a free slot
  std::uint64_t word[Tok::Count];  // a keyword's spelling as a word, NUL-padded
  std::uint64_t mask[Word];        // mask[n] keeps the first n bytes of a word
};

constexpr KeywordTable BuildKeywords() {
  KeywordTable t{};
  for (auto& c : t.code) c = -1;
  for (std::size_t n = 0; n < Word; ++n) {
    WordBytes m{};
    for (std::size_t i = 0; i < n; ++i) m[i] = 0xFF;
    t.mask[n] = std::bit_cast<std::uint64_t>(m);
  }
  for (int c = 0; c < Tok::Count; ++c) {
    if (!Tok::IsKeyword(c)) continue;
    std::string_view k = Tok::spelling[c];
    WordBytes w{};
    for (std::size_t i = 0; i < k.size(); ++i) w[i] = static_cast<unsigned char>(k[i]);
    t.word[c] = std::bit_cast<std::uint64_t>(w);
    std::size_t h = KwHash(static_cast<unsigned char>(k.front()), static_cast<unsigned char>(k.back()), k.size());
    while (t.code[h] != -1) h = (h + 1) % KwSlots;
    t.code[h] = static_cast<signed char>(c);
  }
  return t;
}

constexpr KeywordTable keywords = BuildKeywords();

constexpr bool LengthsFit() {
  for (int c = 0; c < Tok::Count; ++c) {
    auto n = static_cast<std::int32_t>(Tok::spelling[c].size());
    if (Tok::IsKeyword(c) && (n < KwMinLen || n > KwMaxLen)) return false;
  }
  return true;
}
static_assert(LengthsFit(), "KwMinLen and KwMaxLen must bound every keyword");
static_assert(KwMaxLen < static_cast<std::int32_t>(Word), "a keyword and its mask fit in a word");

// The identifier just scanned (bp0, ahead.len) is a keyword or stays an identifier.
// Its characters are letters and digits, so the buffer holds them as scanned.
// Every keyword starts with a capital, so a name that starts with a small
// letter needs no search.
int CheckLiteral(std::int32_t bp0) {
  const char* text = buf + bp0;
  if (text[0] > 'Z' || ahead.len < KwMinLen || ahead.len > KwMaxLen) return Tok::ident;
  auto n = static_cast<std::size_t>(ahead.len);
  std::uint64_t name;
  std::memcpy(&name, text, Word);  // the room behind the source covers a name at its end
  name &= keywords.mask[n];
  for (std::size_t h = KwHash(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[n - 1]), n);
       keywords.code[h] != -1; h = (h + 1) % KwSlots) {
    if (keywords.word[keywords.code[h]] == name) return keywords.code[h];
  }
  return Tok::ident;
}

// The states of the machine below, named by what has been read of the token:
//   number     = digit {digit} | digit {hexDigit} "H" .
//   real       = digit {digit} "." {digit} [ScaleFactor] .
//   ScaleFactor = "E" ["+" | "-"] digit {digit} .
//   string     = "'" {character} "'" | '"' {character} '"' .
//   and the symbols "." ".." ":" ":=" "<" "<>" "<=" ">" ">=".
enum class State : std::uint8_t {
  Digits,       // digit {digit}: a number, or the whole part of a real
  HexDigits,    // digits with a hex letter among them: a number only with its H
  HexEnd,       // ... "H": the number is complete
  Point,        // digits "." : a real, unless a second dot follows
  BeforeRange,  // digits "..": the number ends before the first dot
  Fraction,     // digits "." digit {digit}
  Scale,        // ... "E"
  ScaleSign,    // ... "E" "+" or "-"
  Exponent,     // ... "E" [sign] digit {digit}
  InQuote,      // "'" {character}
  InDoubleQuote,  // '"' {character}
  StringEnd,    // the closing quote: the string is complete
  Dot,          // "."
  DotDot,       // ".."
  Colon,        // ":"
  Becomes,      // ":="
  Less,         // "<"
  NotEqual,     // "<>"
  LessEqual,    // "<="
  Greater,      // ">"
  GreaterEqual,  // ">="
  Illegal,      // a character that starts no token
};

// Numbers, strings, the symbols of one or two characters and illegal
// characters: a state machine that reads one character per step as ch and
// leaves bp behind the token.
int Machine() {
  unsigned char ch = Ch(bp);
  State state = State::Illegal;
  if (IsDigit(ch)) {
    state = State::Digits;
  } else {
    switch (ch) {
      case '\'': state = State::InQuote; break;
      case '"': state = State::InDoubleQuote; break;
      case '.': state = State::Dot; break;
      case ':': state = State::Colon; break;
      case '<': state = State::Less; break;
      case '>': state = State::Greater; break;
      default: break;
    }
  }
  std::int32_t apx = 0;  // characters read beyond a possible end of a number
  for (;;) {
    ch = Ch(++bp);
    switch (state) {
      // number and real
      case State::Digits:
        if (IsDigit(ch)) break;
        if (IsHexLetter(ch)) { state = State::HexDigits; break; }
        if (ch == '.') { state = State::Point; apx = 1; break; }
        if (ch == 'H') { state = State::HexEnd; break; }
        return Tok::number;
      case State::HexDigits:
        if (IsDigit(ch) || IsHexLetter(ch)) break;
        if (ch == 'H') { state = State::HexEnd; break; }
        return Tok::noSym;
      case State::HexEnd:
        return Tok::number;
      case State::Point:
        if (IsDigit(ch)) { state = State::Fraction; apx = 0; break; }
        if (ch == '.') { state = State::BeforeRange; apx = 2; break; }
        if (ch == 'E') { state = State::Scale; apx = 0; break; }
        return Tok::real;
      case State::BeforeRange:
        bp -= apx;
        return Tok::number;
      case State::Fraction:
        if (IsDigit(ch)) break;
        if (ch == 'E') { state = State::Scale; break; }
        return Tok::real;
      case State::Scale:
        if (IsDigit(ch)) { state = State::Exponent; break; }
        if (ch == '+' || ch == '-') { state = State::ScaleSign; break; }
        return Tok::noSym;
      case State::ScaleSign:
        if (IsDigit(ch)) { state = State::Exponent; break; }
        return Tok::noSym;
      case State::Exponent:
        if (IsDigit(ch)) break;
        return Tok::real;
      // string
      case State::InQuote:
      case State::InDoubleQuote:
        if (ch == (state == State::InQuote ? '\'' : '"')) { state = State::StringEnd; break; }
        if (ch == '\r' || ch == 0) return Tok::noSym;  // a string ends on its line or at the end
        if (EndsLine(buf, bp)) {  // an LF inside the string ends a line
          ++curLine;
          lineStart = bp;
        }
        break;
      case State::StringEnd:
        return Tok::string;
      // symbols
      case State::Dot:
        if (ch == '.') { state = State::DotDot; break; }
        return Tok::period;
      case State::DotDot: return Tok::upto;
      case State::Colon:
        if (ch == '=') { state = State::Becomes; break; }
        return Tok::colon;
      case State::Becomes: return Tok::becomes;
      case State::Less:
        if (ch == '>') { state = State::NotEqual; break; }
        if (ch == '=') { state = State::LessEqual; break; }
        return Tok::lss;
      case State::NotEqual: return Tok::neq;
      case State::LessEqual: return Tok::leq;
      case State::Greater:
        if (ch == '=') { state = State::GreaterEqual; break; }
        return Tok::gtr;
      case State::GreaterEqual: return Tok::geq;
      case State::Illegal: return Tok::noSym;
    }
  }
}

// The tokens of the state machine. A token's length is what the machine
// stepped over. Kept out of Get, so that the common tokens pay nothing for
// the machine: -0.60 M instructions (1.1%) on the 510 KiB bench module.
[[gnu::noinline]] int Rest() {
  const std::int32_t bp0 = bp;
  int code = Machine();
  ahead.len = bp - bp0;
  return code;
}

}  // namespace

const char* const text = buf;

void Init() {
  inputLen = 0;
  buf[0] = '\0';
  bp = 0;
  curLine = 1;
  lineStart = -2;
  loaded = false;
  last = ahead = Token{};
  unclosedComment = -1;
}

bool Load() {
  loaded = true;
  // All blocks in one read: a source file comes in one or two system calls.
  std::uint32_t n = MaxSource;
  FileIO::ReadBytes(src, std::span<char>(buf, MaxSource), n);
  inputLen = static_cast<std::int32_t>(n);
  buf[inputLen] = '\0';
  if (inputLen < MaxSource) return true;
  char probe[1];
  n = 1;
  FileIO::ReadBytes(src, probe, n);
  return n == 0;
}

bool LoadText(std::string_view bytes) {
  loaded = true;
  bool fits = bytes.size() <= static_cast<std::size_t>(MaxSource);
  inputLen = fits ? static_cast<std::int32_t>(bytes.size()) : 0;
  if (inputLen > 0) std::memcpy(buf, bytes.data(), static_cast<std::size_t>(inputLen));
  buf[inputLen] = '\0';
  return fits;
}

void Reset() {
  // The drivers load the source and refuse one too large before the parse;
  // a parse started without them (a test, the benchmark) scans what fits.
  if (!loaded) (void)Load();
  curLine = 1;
  lineStart = -2;
  bp = 0;
  unclosedComment = -1;
}

std::int32_t InputLen() { return inputLen; }

std::string_view Slice(std::int32_t p, std::int32_t n) {
  if (p < 0 || p >= inputLen || n <= 0) return {};
  if (n > inputLen - p) n = inputLen - p;
  return {buf + p, static_cast<std::size_t>(n)};
}

char CharAt(std::int32_t p) { return static_cast<char>(CurrentCh(p)); }

void GetString(std::int32_t p, std::int32_t n, std::span<char> s) {
  if (s.empty()) return;
  std::int32_t cap = static_cast<std::int32_t>(s.size()) - 1;
  if (n > cap) n = cap;
  if (n < 0) n = 0;
  if (p >= 0 && p <= inputLen - n) {  // the usual case: the whole text lies inside the source
    for (std::int32_t i = 0; i < n; ++i) s[i] = static_cast<char>(Ch(p + i));
  } else {
    for (std::int32_t i = 0; i < n; ++i) s[i] = static_cast<char>(CurrentCh(p + i));
  }
  s[n] = '\0';
}

// Scans the next token. The common tokens (names, keywords and the
// one-character symbols) are read here by their class; the rest go through
// Rest. Every token leaves bp on the character after it, and line ends are
// counted as the blanks, comments and strings before the next token are
// passed.
int Get() {
  unsigned char cls;
  for (;;) {
    while (classes.blank[static_cast<unsigned char>(buf[bp])]) ++bp;
    cls = ClassOf(bp);
    if (cls == LineEnd) {
      PassCh();
    } else if (cls == Paren && buf[bp + 1] == '*') {
      Comment();
    } else {
      break;
    }
  }
  last = ahead;  // one copy of the whole record
  ahead.pos = bp;
  ahead.col = bp - lineStart;
  ahead.line = curLine;
  const std::int32_t bp0 = bp;
  if (cls == Letter) {  // half the tokens: tested before the others
    do ++bp;
    while (classes.inName[static_cast<unsigned char>(buf[bp])]);
    ahead.len = bp - bp0;
    return CheckLiteral(bp0);
  }
  switch (cls) {
    case Single:
    case Paren:
      ahead.len = 1;
      return classes.single[static_cast<unsigned char>(buf[bp++])];
    case End:
      ahead.len = 0;
      return Tok::eof;  // the end stays where it is
    default:
      return Rest();
  }
}

}  // namespace Scanner
