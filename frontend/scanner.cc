#include "frontend/scanner.h"

#include <cstring>

#include "frontend/tokens.h"

namespace Scanner {

FileIO::File src = nullptr;
std::int32_t pos = 0, len = 0, col = 0, line = 0;
std::int32_t nextPos = 0, nextLen = 0, nextCol = 0, nextLine = 0;

namespace {

char buf[MaxSource + 1];  // the source blocks, in file order
std::int32_t inputLen = 0;
bool loaded = false;

unsigned char ch = 0;      // current character
std::int32_t bp = -1;      // its position
unsigned char lastCh = 0;  // the character before it
std::int32_t bp0 = 0;      // first character of the token being scanned
std::int32_t apx = 0;      // characters read beyond a possible end of a number
std::int32_t curLine = 1;
std::int32_t lineStart = -2;  // position of the character that ended the previous line

unsigned char start[256];

inline unsigned char CurrentCh(std::int32_t p) {
  if (p < 0 || p >= inputLen) return 0;
  unsigned char c = static_cast<unsigned char>(buf[p]);
  return c == 26 ? 0 : c;
}

inline void NextCh() {
  lastCh = ch;
  ++bp;
  ch = CurrentCh(bp);
  if (ch == '\r' || (ch == '\n' && lastCh != '\r')) {
    ++curLine;
    lineStart = bp;
  }
}

inline bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexLetter(unsigned char c) { return c >= 'A' && c <= 'F'; }

// Skips a comment when ch is "(" followed by "*"; otherwise backs up to the "(".
// Comments nest. A comment still open at the end of input reports no comment.
bool Comment() {
  std::int32_t savedLineStart = lineStart;
  std::int32_t savedLine = curLine;
  NextCh();
  if (ch != '*') {
    if (ch == '\r' || ch == '\n') {
      curLine = savedLine;
      lineStart = savedLineStart;
    }
    --bp;
    ch = '(';
    return false;
  }
  NextCh();
  int level = 1;
  for (;;) {
    if (ch == '*') {
      NextCh();
      if (ch == ')') {
        NextCh();
        if (--level == 0) return true;
      }
    } else if (ch == '(') {
      NextCh();
      if (ch == '*') {
        ++level;
        NextCh();
      }
    } else if (ch == 0) {
      return false;
    } else {
      NextCh();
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

struct KeywordTable {
  signed char code[KwSlots];  // a keyword's token code, -1 for a free slot
};

constexpr KeywordTable BuildKeywords() {
  KeywordTable t{};
  for (auto& c : t.code) c = -1;
  for (int c = 0; c < Tok::Count; ++c) {
    if (!Tok::IsKeyword(c)) continue;
    std::string_view k = Tok::spelling[c];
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

// The identifier just scanned (bp0, nextLen) is a keyword or stays an identifier.
// Its characters are letters and digits, so the buffer holds them as scanned.
int CheckLiteral() {
  if (nextLen < KwMinLen || nextLen > KwMaxLen) return Tok::ident;
  const char* text = buf + bp0;
  auto n = static_cast<std::size_t>(nextLen);
  for (std::size_t h = KwHash(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[n - 1]), n);
       keywords.code[h] != -1; h = (h + 1) % KwSlots) {
    std::string_view k = Tok::spelling[keywords.code[h]];
    if (k.size() == n && std::memcmp(k.data(), text, n) == 0) return keywords.code[h];
  }
  return Tok::ident;
}

void FillStart() {
  std::memset(start, 42, sizeof start);
  for (int c = 'A'; c <= 'Z'; ++c) start[c] = 1;
  for (int c = 'a'; c <= 'z'; ++c) start[c] = 1;
  for (int c = '0'; c <= '9'; ++c) start[c] = 12;
  start[static_cast<unsigned char>('\'')] = 9;
  start[static_cast<unsigned char>('"')] = 10;
  const char* delims = ";.,=:[]()|";
  const unsigned char delimStates[] = {14, 15, 16, 17, 18, 19, 21, 22, 23, 25};
  for (int i = 0; delims[i] != '\0'; ++i) start[static_cast<unsigned char>(delims[i])] = delimStates[i];
  const char* ops = "^#<>+-*/&~{}";
  const unsigned char opStates[] = {26, 27, 28, 31, 33, 34, 35, 36, 37, 38, 39, 40};
  for (int i = 0; ops[i] != '\0'; ++i) start[static_cast<unsigned char>(ops[i])] = opStates[i];
  start[0] = 41;
}

}  // namespace

void Init() {
  FillStart();
  lastCh = 0;
  ch = 0;
  inputLen = 0;
  loaded = false;
  pos = len = col = line = 0;
  nextPos = nextLen = nextCol = nextLine = 0;
}

bool Load() {
  inputLen = 0;
  loaded = true;
  for (std::int32_t b = 0; b < MaxBlocks; ++b) {
    std::uint32_t n = BlockSize;
    FileIO::ReadBytes(src, std::span<char>(buf + b * BlockSize, BlockSize), n);
    inputLen += static_cast<std::int32_t>(n);
    if (n != static_cast<std::uint32_t>(BlockSize)) break;
  }
  buf[inputLen] = '\0';
  if (inputLen < MaxSource) return true;
  char probe[1];
  std::uint32_t n = 1;
  FileIO::ReadBytes(src, probe, n);
  return n == 0;
}

void Reset() {
  if (!loaded) (void)Load();
  curLine = 1;
  lineStart = -2;
  bp = -1;
  apx = 0;
  NextCh();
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
  for (std::int32_t i = 0; i < n; ++i) s[i] = static_cast<char>(CurrentCh(p + i));
  s[n] = '\0';
}

int Get() {
  for (;;) {
    while (ch == ' ' || (ch >= 9 && ch <= 13)) NextCh();
    if (ch == '(' && Comment()) continue;
    break;
  }
  pos = nextPos;
  col = nextCol;
  line = nextLine;
  len = nextLen;
  nextPos = bp;
  nextCol = bp - lineStart;
  nextLine = curLine;
  nextLen = 0;
  apx = 0;
  int state = start[ch];
  bp0 = bp;
  if (state == 41) return Tok::eof;  // the end stays where it is
  for (;;) {
    std::int32_t lineBefore = curLine;
    std::int32_t lineStartBefore = lineStart;
    NextCh();
    ++nextLen;
    switch (state) {
      case 1:
        if (IsLetter(ch) || IsDigit(ch)) break;
        return CheckLiteral();
      case 2:
        if (IsDigit(ch) || IsHexLetter(ch)) break;
        if (ch == 'H') { state = 4; break; }
        return Tok::noSym;
      case 3:
        // Digits followed by "..": the number ends before the first dot.
        curLine = lineBefore;
        lineStart = lineStartBefore;
        bp = bp - apx - 1;
        nextLen -= apx;
        NextCh();
        return Tok::number;
      case 4:
        return Tok::number;
      case 5:
        if (IsDigit(ch)) break;
        if (ch == 'E') { state = 6; break; }
        return Tok::real;
      case 6:
        if (IsDigit(ch)) { state = 8; break; }
        if (ch == '+' || ch == '-') { state = 7; break; }
        return Tok::noSym;
      case 7:
        if (IsDigit(ch)) { state = 8; break; }
        return Tok::noSym;
      case 8:
        if (IsDigit(ch)) break;
        return Tok::real;
      case 9:
      case 10:
        if (ch == (state == 9 ? '\'' : '"')) { state = 11; break; }
        if (ch == '\r' || ch == 0) return Tok::noSym;  // a string ends on its line or at the end
        break;
      case 11:
        return Tok::string;
      case 12:
        if (IsDigit(ch)) break;
        if (IsHexLetter(ch)) { state = 2; break; }
        if (ch == '.') { state = 13; apx = 1; break; }
        if (ch == 'H') { state = 4; break; }
        return Tok::number;
      case 13:
        if (IsDigit(ch)) { state = 5; apx = 0; break; }
        if (ch == '.') { state = 3; apx = 2; break; }
        if (ch == 'E') { state = 6; apx = 0; break; }
        return Tok::real;
      case 14: return Tok::semicolon;
      case 15:
        if (ch == '.') { state = 20; break; }
        return Tok::period;
      case 16: return Tok::comma;
      case 17: return Tok::eql;
      case 18:
        if (ch == '=') { state = 24; break; }
        return Tok::colon;
      case 19: return Tok::lbrack;
      case 20: return Tok::upto;
      case 21: return Tok::rbrack;
      case 22: return Tok::lparen;
      case 23: return Tok::rparen;
      case 24: return Tok::becomes;
      case 25: return Tok::bar;
      case 26: return Tok::caret;
      case 27: return Tok::hash;
      case 28:
        if (ch == '>') { state = 29; break; }
        if (ch == '=') { state = 30; break; }
        return Tok::lss;
      case 29: return Tok::neq;
      case 30: return Tok::leq;
      case 31:
        if (ch == '=') { state = 32; break; }
        return Tok::gtr;
      case 32: return Tok::geq;
      case 33: return Tok::plus;
      case 34: return Tok::minus;
      case 35: return Tok::times;
      case 36: return Tok::slash;
      case 37: return Tok::amp;
      case 38: return Tok::tilde;
      case 39: return Tok::lbrace;
      case 40: return Tok::rbrace;
      default: return Tok::noSym;  // 42: an illegal character
    }
  }
}

}  // namespace Scanner
