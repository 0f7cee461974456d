/*
 * Feeds short byte strings to the scanner and checks what comes back: each token's code, line,
 * column, byte position and length, and the text and characters read by position. Source writes
 * the bytes to a temporary file, opens it as the scanner's input and resets the scanner. The
 * scanner's state is shared by the whole program, so a Source has to stay in scope, and be the
 * only one open, while tokens are fetched. Scan gathers a complete token list for the table and
 * the spelling test; the other tests step with Next or Scanner::Get so that they can look at the
 * scanner between two tokens.
 */
#include "frontend/scanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "frontend/source_fixture.h"
#include "frontend/tokens.h"

namespace {

using namespace std::literals;
namespace T = Tok;

// A copy of one token's code and place. It is needed because Scanner::ahead changes with each Get,
// while the tests compare tokens after the scanner has moved on.
struct Token {
  int code;
  std::int32_t line, col, pos, len;
  // All five fields take part, so a token with the right code in the wrong column still fails.
  // Comparing two vectors of tokens relies on this operator too.
  bool operator==(const Token&) const = default;
};

// GoogleTest finds this operator through the namespace of Token and prints failed comparisons with
// it; without it, a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "{code " << t.code << ", line " << t.line << ", col " << t.col << ", pos " << t.pos << ", len "
            << t.len << "}";
}

// The next token with the scanner's values of the look-ahead token.
Token Next() {
  // Get comes first because it moves ahead on to the new token; fields read before it would belong
  // to the token before.
  int code = Scanner::Get();
  return {code, Scanner::ahead.line, Scanner::ahead.col, Scanner::ahead.pos, Scanner::ahead.len};
}

// Every token of the source up to and including the end of input.
std::vector<Token> Scan(std::string_view bytes) {
  Source s(bytes);
  std::vector<Token> out;
  // An empty list equals no row of the table, since each row ends with eof, so a file that can't
  // be opened shows up as a failed comparison.
  if (!s.Opened()) return out;
  // The bound ends the loop even if eof never comes. The longest list in the table has 35 tokens,
  // far below it.
  for (int i = 0; i < 10000; ++i) {
    out.push_back(Next());
    // The test follows the push, so eof is part of the list and its position is checked like that
    // of the other tokens.
    if (out.back().code == T::eof) break;
  }
  return out;
}

// src is a view made from an sv literal, so its length counts embedded NULs: "a\0b"sv has three
// bytes, where a plain C string would end after the a.
struct Case {
  const char* name;
  std::string_view src;
  std::vector<Token> tokens;
};

// Columns: a token's position minus the position of the character that ended
// the previous line (-2 on line 1), so line 1 starts in column 2, a line after
// a lone LF or CR in column 1, and a line after CR LF in column 2.
const Case cases[] = {
    {"empty source", ""sv, {{T::eof, 1, 2, 0, 0}}},
    {"module heading", "MODULE M;"sv,
     {{T::module, 1, 2, 0, 6}, {T::ident, 1, 9, 7, 1}, {T::semicolon, 1, 10, 8, 1}, {T::eof, 1, 11, 9, 0}}},
    {"keywords only in upper case", "begin BEGIN Begin MODx ENDE Do"sv,
     {{T::ident, 1, 2, 0, 5}, {T::begin, 1, 8, 6, 5}, {T::ident, 1, 14, 12, 5}, {T::ident, 1, 20, 18, 4},
      {T::ident, 1, 25, 23, 4}, {T::ident, 1, 30, 28, 2}, {T::eof, 1, 32, 30, 0}}},
    {"LF line ends", "a\nb\n"sv, {{T::ident, 1, 2, 0, 1}, {T::ident, 2, 1, 2, 1}, {T::eof, 3, 1, 4, 0}}},
    {"CR LF line ends", "a\r\nb\r\n"sv, {{T::ident, 1, 2, 0, 1}, {T::ident, 2, 2, 3, 1}, {T::eof, 3, 2, 6, 0}}},
    {"CR line ends", "a\rb\r"sv, {{T::ident, 1, 2, 0, 1}, {T::ident, 2, 1, 2, 1}, {T::eof, 3, 1, 4, 0}}},
    {"LF then CR are two line ends", "a\n\rb"sv, {{T::ident, 1, 2, 0, 1}, {T::ident, 3, 1, 3, 1}, {T::eof, 3, 2, 4, 0}}},
    {"empty lines and a tab", "x\n\n\n\ty"sv, {{T::ident, 1, 2, 0, 1}, {T::ident, 4, 2, 5, 1}, {T::eof, 4, 3, 6, 0}}},
    {"range 1..10", "1..10"sv,
     {{T::number, 1, 2, 0, 1}, {T::upto, 1, 3, 1, 2}, {T::number, 1, 5, 3, 2}, {T::eof, 1, 7, 5, 0}}},
    {"range ending the input", "12.."sv, {{T::number, 1, 2, 0, 2}, {T::upto, 1, 4, 2, 2}, {T::eof, 1, 6, 4, 0}}},
    {"range before LF", "0..\n9]"sv,
     {{T::number, 1, 2, 0, 1}, {T::upto, 1, 3, 1, 2}, {T::number, 2, 1, 4, 1}, {T::rbrack, 2, 2, 5, 1},
      {T::eof, 2, 3, 6, 0}}},
    {"range before CR LF", "0..\r\n9"sv,
     {{T::number, 1, 2, 0, 1}, {T::upto, 1, 3, 1, 2}, {T::number, 2, 2, 5, 1}, {T::eof, 2, 3, 6, 0}}},
    {"reals", "1.5 1. 1.5E3 1.5E+3 2.5E-2"sv,
     {{T::real, 1, 2, 0, 3}, {T::real, 1, 6, 4, 2}, {T::real, 1, 9, 7, 5}, {T::real, 1, 15, 13, 6},
      {T::real, 1, 22, 20, 6}, {T::eof, 1, 28, 26, 0}}},
    {"lower-case e ends a real", "1.5e3"sv, {{T::real, 1, 2, 0, 3}, {T::ident, 1, 5, 3, 2}, {T::eof, 1, 7, 5, 0}}},
    {"scale factor without digits", "1.5E 1.5E+ x"sv,
     {{T::noSym, 1, 2, 0, 4}, {T::noSym, 1, 7, 5, 5}, {T::ident, 1, 13, 11, 1}, {T::eof, 1, 14, 12, 0}}},
    {"whole-number forms", "12B 41C 1E5 0FFH FFH 17 12G"sv,
     {{T::noSym, 1, 2, 0, 3}, {T::noSym, 1, 6, 4, 3}, {T::noSym, 1, 10, 8, 3}, {T::number, 1, 14, 12, 4},
      {T::ident, 1, 19, 17, 3}, {T::number, 1, 23, 21, 2}, {T::number, 1, 26, 24, 2}, {T::ident, 1, 28, 26, 1},
      {T::eof, 1, 29, 27, 0}}},
    {"comments: empty, nested, closed by *)", "(**)a(*(*x*)*)b(*)*)c"sv,
     {{T::ident, 1, 6, 4, 1}, {T::ident, 1, 16, 14, 1}, {T::ident, 1, 22, 20, 1}, {T::eof, 1, 23, 21, 0}}},
    {"comment over a line end", "(* a\nb *) c"sv, {{T::ident, 2, 6, 10, 1}, {T::eof, 2, 7, 11, 0}}},
    {"a ( that opens no comment", "( a (x"sv,
     {{T::lparen, 1, 2, 0, 1}, {T::ident, 1, 4, 2, 1}, {T::lparen, 1, 6, 4, 1}, {T::ident, 1, 7, 5, 1},
      {T::eof, 1, 8, 6, 0}}},
    {"( before LF", "(\nx"sv, {{T::lparen, 1, 2, 0, 1}, {T::ident, 2, 1, 2, 1}, {T::eof, 2, 2, 3, 0}}},
    {"( before CR LF", "(\r\nx"sv, {{T::lparen, 1, 2, 0, 1}, {T::ident, 2, 2, 3, 1}, {T::eof, 2, 3, 4, 0}}},
    {"comment opened twice and closed once", "a (* open (* twice *) once\nb"sv,
     {{T::ident, 1, 2, 0, 1}, {T::eof, 2, 2, 28, 0}}},
    {"line ends inside comments", "(* *\n*)a(* (\r\n*)b(*\n\r*)c"sv,
     {{T::ident, 2, 3, 7, 1}, {T::ident, 3, 4, 16, 1}, {T::ident, 5, 3, 23, 1}, {T::eof, 5, 4, 24, 0}}},
    {"byte 26 inside a comment", "a (* b\x1a *) c"sv, {{T::ident, 1, 2, 0, 1}, {T::eof, 1, 8, 6, 0}}},
    {"byte 26 inside a string", "'ab\x1a'"sv, {{T::noSym, 1, 2, 0, 3}, {T::eof, 1, 5, 3, 0}}},
    {"blanks and other controls", "\t\v\f a \t\r\n\v b"sv,
     {{T::ident, 1, 6, 4, 1}, {T::ident, 2, 4, 11, 1}, {T::eof, 2, 5, 12, 0}}},
    {"strings and characters", "\"it's\" 'x' '' 'a\"b'"sv,
     {{T::string, 1, 2, 0, 6}, {T::string, 1, 9, 7, 3}, {T::string, 1, 13, 11, 2}, {T::string, 1, 16, 14, 5},
      {T::eof, 1, 21, 19, 0}}},
    {"string with LF inside", "'ab\ncd' x"sv, {{T::string, 1, 2, 0, 7}, {T::ident, 2, 5, 8, 1}, {T::eof, 2, 6, 9, 0}}},
    {"string cut by CR", "'ab\rcd'"sv,
     {{T::noSym, 1, 2, 0, 3}, {T::ident, 2, 1, 4, 2}, {T::noSym, 2, 3, 6, 1}, {T::eof, 2, 4, 7, 0}}},
    {"string open at the end", "x \"abc"sv, {{T::ident, 1, 2, 0, 1}, {T::noSym, 1, 4, 2, 4}, {T::eof, 1, 8, 6, 0}}},
    {"underscore", "my_var"sv,
     {{T::ident, 1, 2, 0, 2}, {T::noSym, 1, 4, 2, 1}, {T::ident, 1, 5, 3, 3}, {T::eof, 1, 8, 6, 0}}},
    {"byte above 127", "x\xe9y"sv,
     {{T::ident, 1, 2, 0, 1}, {T::noSym, 1, 3, 1, 1}, {T::ident, 1, 4, 2, 1}, {T::eof, 1, 5, 3, 0}}},
    {"illegal characters", "!$%?@\\`"sv,
     {{T::noSym, 1, 2, 0, 1}, {T::noSym, 1, 3, 1, 1}, {T::noSym, 1, 4, 2, 1}, {T::noSym, 1, 5, 3, 1},
      {T::noSym, 1, 6, 4, 1}, {T::noSym, 1, 7, 5, 1}, {T::noSym, 1, 8, 6, 1}, {T::eof, 1, 9, 7, 0}}},
    {"NUL ends the input", "a\0b"sv, {{T::ident, 1, 2, 0, 1}, {T::eof, 1, 3, 1, 0}}},
    {"byte 26 ends the input", "a\x1a" "b"sv, {{T::ident, 1, 2, 0, 1}, {T::eof, 1, 3, 1, 0}}},
    {"operators and delimiters", ":= : = ; , . .. [ ] ( ) | ^ # <> < <= > >= + - * / & ~ { }"sv,
     {{T::becomes, 1, 2, 0, 2}, {T::colon, 1, 5, 3, 1},   {T::eql, 1, 7, 5, 1},      {T::semicolon, 1, 9, 7, 1},
      {T::comma, 1, 11, 9, 1},  {T::period, 1, 13, 11, 1}, {T::upto, 1, 15, 13, 2},   {T::lbrack, 1, 18, 16, 1},
      {T::rbrack, 1, 20, 18, 1}, {T::lparen, 1, 22, 20, 1}, {T::rparen, 1, 24, 22, 1}, {T::bar, 1, 26, 24, 1},
      {T::caret, 1, 28, 26, 1}, {T::hash, 1, 30, 28, 1},   {T::neq, 1, 32, 30, 2},    {T::lss, 1, 35, 33, 1},
      {T::leq, 1, 37, 35, 2},   {T::gtr, 1, 40, 38, 1},    {T::geq, 1, 42, 40, 2},    {T::plus, 1, 45, 43, 1},
      {T::minus, 1, 47, 45, 1}, {T::times, 1, 49, 47, 1},  {T::slash, 1, 51, 49, 1},  {T::amp, 1, 53, 51, 1},
      {T::tilde, 1, 55, 53, 1}, {T::lbrace, 1, 57, 55, 1}, {T::rbrace, 1, 59, 57, 1}, {T::eof, 1, 60, 58, 0}}},
    {"adjacent operators", "a:=b<>c<=d>=e..f"sv,
     {{T::ident, 1, 2, 0, 1},  {T::becomes, 1, 3, 1, 2}, {T::ident, 1, 5, 3, 1},  {T::neq, 1, 6, 4, 2},
      {T::ident, 1, 8, 6, 1},  {T::leq, 1, 9, 7, 2},     {T::ident, 1, 11, 9, 1}, {T::geq, 1, 12, 10, 2},
      {T::ident, 1, 14, 12, 1}, {T::upto, 1, 15, 13, 2}, {T::ident, 1, 17, 15, 1}, {T::eof, 1, 18, 16, 0}}},
    {"the 34 keywords",
     "MODULE FROM IMPORT BEGIN END CONST TYPE VAR ARRAY OF RECORD SET POINTER TO EXIT IF THEN ELSIF ELSE CASE "
     "WHILE DO REPEAT UNTIL LOOP FOR BY WITH IN OR DIV MOD AND NOT"sv,
     {{T::module, 1, 2, 0, 6},     {T::from, 1, 9, 7, 4},        {T::import, 1, 14, 12, 6},
      {T::begin, 1, 21, 19, 5},    {T::end, 1, 27, 25, 3},       {T::constKw, 1, 31, 29, 5},
      {T::typeKw, 1, 37, 35, 4},   {T::var, 1, 42, 40, 3},       {T::array, 1, 46, 44, 5},
      {T::of, 1, 52, 50, 2},       {T::record, 1, 55, 53, 6},    {T::set, 1, 62, 60, 3},
      {T::pointer, 1, 66, 64, 7},  {T::to, 1, 74, 72, 2},        {T::exit, 1, 77, 75, 4},
      {T::ifKw, 1, 82, 80, 2},     {T::then, 1, 85, 83, 4},      {T::elsif, 1, 90, 88, 5},
      {T::elseKw, 1, 96, 94, 4},   {T::caseKw, 1, 101, 99, 4},   {T::whileKw, 1, 106, 104, 5},
      {T::doKw, 1, 112, 110, 2},   {T::repeat, 1, 115, 113, 6},  {T::until, 1, 122, 120, 5},
      {T::loop, 1, 128, 126, 4},   {T::forKw, 1, 133, 131, 3},   {T::by, 1, 137, 135, 2},
      {T::with, 1, 140, 138, 4},   {T::in, 1, 145, 143, 2},      {T::orKw, 1, 148, 146, 2},
      {T::div, 1, 151, 149, 3},    {T::mod, 1, 155, 153, 3},     {T::andKw, 1, 159, 157, 3},
      {T::notKw, 1, 163, 161, 3},  {T::eof, 1, 166, 164, 0}}},
};

TEST(Scanner, TokenTable) {
  for (const Case& c : cases) {
    // Names the row in the failure message. The check below is an EXPECT, so one failing row does
    // not keep the later ones from running.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scan(c.src), c.tokens);
  }
}

// Every spelt token of the token list scans back to its code; a keyword is
// recognised only whole and in upper case.
TEST(Scanner, EverySpellingOfTheTokenList) {
  int keywords = 0;
  for (int code = 0; code < T::Count; ++code) {
    std::string spelt(T::spelling[code]);
    // Skips eof, ident, number, real, string and noSym, which have no fixed spelling to scan.
    if (spelt.empty()) continue;
    SCOPED_TRACE(spelt);
    std::vector<Token> tokens = Scan(spelt);
    // The spelling must come back as one token followed by eof; "<>" read as "<" and ">" would
    // give three. The ASSERT also guards the index below.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].code, code);
    // The variants that follow are built from letters, so symbols are done here.
    if (!T::IsKeyword(code)) continue;
    ++keywords;
    std::string lower = spelt;
    // Shifting by the distance from 'A' to 'a' works because keywords consist of the letters A to
    // Z alone.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    // For END the near misses are end, ENDX, END0, ENQ and EN. None of them may be a keyword
    // itself: adding one that equals another without its last letter would make this loop fail.
    for (const std::string& other : {lower, spelt + "X", spelt + "0", spelt.substr(0, spelt.size() - 1) + "Q",
                                     spelt.substr(0, spelt.size() - 1)}) {
      SCOPED_TRACE(other);
      EXPECT_EQ(Scan(other).front().code, T::ident);
    }
  }
  // Catches a keyword added to or dropped from the token list. A deliberate change has to update
  // this number and the table row that spells out all the keywords.
  EXPECT_EQ(keywords, 34);
}

TEST(Scanner, AcceptedTokenTrailsTheLookAhead) {
  Source s("IF x\n  THEN"sv);
  ASSERT_TRUE(s.Opened());
  ASSERT_EQ(Scanner::Get(), T::ifKw);
  ASSERT_EQ(Scanner::Get(), T::ident);
  // The code is written by hand on both sides, so this compares only the place held in last. After
  // the second Get, ahead is at x and last is still at IF.
  EXPECT_EQ((Token{T::ifKw, Scanner::last.line, Scanner::last.col, Scanner::last.pos, Scanner::last.len}), (Token{T::ifKw, 1, 2, 0, 2}));
  ASSERT_EQ(Scanner::Get(), T::then);
  EXPECT_EQ((Token{T::ident, Scanner::last.line, Scanner::last.col, Scanner::last.pos, Scanner::last.len}), (Token{T::ident, 1, 5, 3, 1}));
  // The LF is at position 4 and the input ends at 11, hence column 11 - 4 = 7.
  EXPECT_EQ(Next(), (Token{T::eof, 2, 7, 11, 0}));
}

TEST(Scanner, EndOfInputRepeatsAtTheSamePosition) {
  // Three ways to reach the end: the last byte of the file, a NUL with more text behind it, and a
  // comment that is never closed.
  for (std::string_view src : {"a"sv, "a\0 b c"sv, "(* open"sv}) {
    SCOPED_TRACE(std::string(src));
    Source s(src);
    ASSERT_TRUE(s.Opened());
    Token first = Next();
    // The first two sources deliver the name a before eof; the open comment delivers eof at once.
    if (first.code != T::eof) first = Next();
    ASSERT_EQ(first.code, T::eof);
    // Further calls must stay put. Stepping over the NUL in the second source would deliver b
    // instead.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Next(), first);
  }
}

TEST(Scanner, CharAtReadsNulBeyondTheEndAndForByte26) {
  // The literal is split because a hex escape takes in every hex digit after it: "\x1ac" would be
  // a single escape.
  Source s("ab\x1a" "c"sv);
  ASSERT_TRUE(s.Opened());
  // The length counts byte 26 and what follows it, although scanning stops at that byte.
  EXPECT_EQ(Scanner::InputLen(), 4);
  EXPECT_EQ(Scanner::CharAt(0), 'a');
  EXPECT_EQ(Scanner::CharAt(2), '\0');
  // Reading by position is not stopped by the byte 26 before it, so the c can still be reached.
  EXPECT_EQ(Scanner::CharAt(3), 'c');
  EXPECT_EQ(Scanner::CharAt(4), '\0');
  EXPECT_EQ(Scanner::CharAt(100000), '\0');
}

// The next two tests lie on either side of this length: a source of exactly 16384 bytes and one
// with a byte more.
constexpr std::int32_t SixteenKiB = 16384;

TEST(Scanner, SourceOfOneFullBlock) {
  // "MODULE M;" + a comment padding the source to 16384 bytes + "END M."
  std::string src = "MODULE M; (*";
  std::string tail = "*) END M.";
  // The head has 12 bytes and the tail 9, which leaves 16363 for the padding. The tail then starts
  // at 16375 and END at 16378, as expected below.
  src.append(static_cast<std::size_t>(SixteenKiB) - src.size() - tail.size(), 'x');
  src += tail;
  ASSERT_EQ(src.size(), 16384u);
  Source s(src);
  ASSERT_TRUE(s.Opened());
  EXPECT_EQ(Scanner::InputLen(), 16384);
  EXPECT_EQ(Scanner::CharAt(16383), '.');
  EXPECT_EQ(Scanner::CharAt(16384), '\0');
  std::vector<Token> got;
  // Seven tokens up to eof and one call more, to see that eof repeats at the same place. Scan
  // would stop at the first eof.
  for (int i = 0; i < 8; ++i) got.push_back(Next());
  std::vector<Token> want = {{T::module, 1, 2, 0, 6},         {T::ident, 1, 9, 7, 1},
                             {T::semicolon, 1, 10, 8, 1},     {T::end, 1, 16380, 16378, 3},
                             {T::ident, 1, 16384, 16382, 1},  {T::period, 1, 16385, 16383, 1},
                             {T::eof, 1, 16386, 16384, 0},    {T::eof, 1, 16386, 16384, 0}};
  EXPECT_EQ(got, want);
}

TEST(Scanner, SourceOneByteIntoTheSecondBlock) {
  std::string src(static_cast<std::size_t>(SixteenKiB), ' ');
  src += 'z';
  Source s(src);
  ASSERT_TRUE(s.Opened());
  EXPECT_EQ(Scanner::InputLen(), 16385);
  // The blanks fill positions 0 to 16383, so z is the first byte past them, and its column is
  // 16384 + 2.
  EXPECT_EQ(Next(), (Token{T::ident, 1, 16386, 16384, 1}));
  EXPECT_EQ(Next(), (Token{T::eof, 1, 16387, 16385, 0}));
}

// A name is compared with the keywords as a word read at its first byte: at
// the end of a source of the greatest size, that word reaches behind the source.
TEST(Scanner, NameAtTheEndOfAFullSource) {
  // The names cover a keyword that ends exactly with the source, one with a letter too many, a
  // longer keyword, and a single letter with nothing after it.
  const struct {
    std::string_view last;
    int code;
  } cases[] = {{"END", T::end}, {"ENDX", T::ident}, {"UNTIL", T::until}, {"E", T::ident}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    // Blanks in front push the name to the very end: its last character is byte MaxSource - 1.
    std::string src(static_cast<std::size_t>(Scanner::MaxSource) - c.last.size(), ' ');
    src += c.last;
    Source s(src);
    ASSERT_TRUE(s.Opened());
    // A source of exactly MaxSource bytes must be taken in whole; if it were shortened, the
    // positions computed below would not hold.
    ASSERT_EQ(Scanner::InputLen(), Scanner::MaxSource);
    auto pos = static_cast<std::int32_t>(src.size() - c.last.size());
    auto len = static_cast<std::int32_t>(c.last.size());
    EXPECT_EQ(Next(), (Token{c.code, 1, pos + 2, pos, len}));
    EXPECT_EQ(Next().code, T::eof);
  }
}

TEST(Scanner, TextsAreCutToTheirBuffer) {
  std::string name(70, 'n');
  // The rest of the name is all n, so these two marks show whether the cut falls one character
  // early or late.
  name[62] = 'A';  // the 63rd character, the last one kept
  name[63] = 'B';
  std::string literal = "'" + std::string(300, 's') + "'";
  Source s(name + " " + literal);
  ASSERT_TRUE(s.Opened());
  // The token keeps its full length of 70; only the text copied out by GetString is cut.
  ASSERT_EQ(Next(), (Token{T::ident, 1, 2, 0, 70}));
  char ident[64];
  Scanner::GetString(Scanner::ahead.pos, Scanner::ahead.len, ident);
  // 63 characters and the closing NUL fill the 64 bytes of the buffer.
  EXPECT_EQ(std::string(ident), name.substr(0, 63));
  ASSERT_EQ(Next(), (Token{T::string, 1, 73, 71, 302}));
  char text[256];
  Scanner::GetString(Scanner::ahead.pos, Scanner::ahead.len, text);
  // The quotes belong to the token's text, so the 255 characters kept are the opening quote and
  // 254 times s; the closing quote is lost.
  EXPECT_EQ(std::string(text), literal.substr(0, 255));
  char small[4];
  // Here the requested length is the smaller bound: two characters are copied although the buffer
  // has room for three.
  Scanner::GetString(Scanner::ahead.pos, 2, small);
  EXPECT_EQ(std::string(small), "'s");
}

// Token texts are fetched by position: NUL outside the source and for the byte 26.
TEST(Scanner, GetStringGivesNulOutsideTheSource) {
  Source s("ab\x1a" "cd"sv);
  ASSERT_TRUE(s.Opened());
  const struct {
    std::int32_t p, n;
    // A view with an explicit length, since the expected texts contain NULs. The row {-2, 4}
    // covers positions -2 to 1: two NULs before the source, then a and b. A count of zero or less
    // expects an empty text.
    std::string_view want;
  } rows[] = {
      {0, 5, "ab\0cd"sv}, {-2, 4, "\0\0ab"sv}, {3, 4, "cd\0\0"sv}, {6, 2, "\0\0"sv}, {0, 0, ""sv}, {1, -3, ""sv},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.p) + ", " + std::to_string(r.n));
    char text[8];
    // Fills the buffer with x first, so that a NUL found later must have been written by
    // GetString.
    std::memset(text, 'x', sizeof text);
    Scanner::GetString(r.p, r.n, text);
    // Compares by length; building a std::string from text would stop at the first NUL and miss
    // what follows it.
    EXPECT_EQ(std::string_view(text, r.want.size()), r.want);
    // The terminator comes directly after the requested characters, for an empty text at index 0.
    EXPECT_EQ(text[r.want.size()], '\0');
  }
}

}  // namespace
