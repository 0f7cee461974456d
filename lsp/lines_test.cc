// The protocol's positions (lines, UTF-16 code units) against the bytes of a
// text, both ways, on the line ends the scanner counts and on characters of
// one to four bytes.
#include <gtest/gtest.h>

#include "lsp/lsp.h"

namespace {

struct Row {
  const char* name;
  std::string_view text;
  std::int32_t byte;
  Lsp::Position at;
};

// "é" is two bytes and one unit, "€" three bytes and one unit, "𝄞" four
// bytes and two units (a surrogate pair).
const Row rows[] = {
    {"start", "MODULE M;", 0, {0, 0}},
    {"ascii", "MODULE M;", 7, {0, 7}},
    {"end of text", "ab", 2, {0, 2}},
    {"after LF", "a\nbc", 3, {1, 1}},
    {"after CR", "a\rbc", 3, {1, 1}},
    {"CR LF is one end", "a\r\nbc", 4, {1, 1}},
    {"LF CR is two", "a\n\rb", 3, {2, 0}},
    {"two bytes", "x := '\xC3\xA9' y", 9, {0, 8}},
    {"three bytes", "(* \xE2\x82\xAC *) y", 10, {0, 8}},
    {"four bytes", "(* \xF0\x9D\x84\x9E *) y", 11, {0, 9}},
};

TEST(Lines, BytesAndPositions) {
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Lsp::Lines lines(r.text);
    Lsp::Position p = lines.At(r.byte);
    EXPECT_EQ(p.line, r.at.line);
    EXPECT_EQ(p.character, r.at.character);
    EXPECT_EQ(lines.ByteOf(r.at), r.byte);
  }
}

TEST(Lines, PositionsBeyondAreCut) {
  Lsp::Lines lines("ab\ncd\n");
  EXPECT_EQ(lines.ByteOf({0, 99}), 2);   // the end of its line, before the LF
  EXPECT_EQ(lines.ByteOf({9, 0}), 6);    // past the last line: the end
  EXPECT_EQ(lines.ByteOf({-1, 0}), 0);
  EXPECT_EQ(lines.At(99).line, 2);
  EXPECT_EQ(lines.At(-5).character, 0);
  // A position inside a surrogate pair stands after the whole character.
  Lsp::Lines pair("\xF0\x9D\x84\x9Ex");
  EXPECT_EQ(pair.ByteOf({0, 1}), 4);
}

}  // namespace
