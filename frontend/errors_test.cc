#include "frontend/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fileio/fileio.h"
#include "frontend/source_fixture.h"
#include "frontend/tokens.h"

namespace {

using namespace std::literals;
namespace T = Tok;

// The listing of the loaded source with the errors stored, as PrintListing
// writes it.
std::string Listing() {
  TempFile out("");
  FileIO::Open(Errors::lst, out.Path(), true);
  if (!FileIO::Okay) return "(the listing could not be opened)";
  Errors::PrintListing();
  FileIO::Close(Errors::lst);
  std::ifstream in(out.Path(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every mark is stored and counted, damped or not; Init empties the store.
TEST(Errors, MarksAreCountedUntilInit) {
  Errors::Init(false);
  EXPECT_EQ(Errors::Count(), 0);
  Errors::Mark(Err::duplicateIdentifier, 1, 2);
  Errors::Mark(Err::duplicateIdentifier, 1, 2);
  EXPECT_EQ(Errors::Count(), 2);
  Errors::Init(true);
  EXPECT_EQ(Errors::Count(), 0);
}

// The message table: the token messages by code, the numbered ones, and 230
// and up only in tolvar's table.
TEST(Errors, MessageTable) {
  EXPECT_EQ(Errors::Message(T::eof, false), "EOF expected");
  EXPECT_EQ(Errors::Message(T::becomes, false), "':=' expected");
  EXPECT_EQ(Errors::Message(T::noSym, false), "not expected");
  EXPECT_EQ(Errors::Message(67, false), "invalid MulOp");
  EXPECT_EQ(Errors::Message(Err::invalidMulOp, false), "invalid MulOp");
  EXPECT_EQ(Errors::Message(224, false), "ordinal type required");
  EXPECT_EQ(Errors::Message(Err::incompatibleAssignment, false), "incompatible assignment");
  EXPECT_EQ(Errors::Message(230, true), "qbe backend: construct not supported in scalar subset");
  EXPECT_EQ(Errors::Message(230, false), "");
  EXPECT_EQ(Errors::Message(Err::indexOutOfRange, true), "constant index outside the index range");
  EXPECT_EQ(Errors::Message(Err::indexOutOfRange, false), "");
  for (int nr : {-1, 75, 199, 203, 225, 245}) {
    SCOPED_TRACE(nr);
    EXPECT_EQ(Errors::Message(nr, true), "");
  }
}

// The listing reads the source through the scanner. An error stored after an
// error of a later line is not listed under its own line but after the last
// one; a number without a message is written as "Error: " and the number at
// width 0.
TEST(Listing, ErrorsOutOfLineOrderFollowTheLastLine) {
  Source s("a\nb\nc\n"sv);
  ASSERT_TRUE(s.Opened());
  Errors::Init(false);
  Errors::Mark(Err::undeclaredIdentifier, 3, 1);
  Errors::Mark(Err::duplicateIdentifier, 2, 1);
  Errors::Mark(Err::notInScalarSubset, 1, 2);
  EXPECT_EQ(Errors::Count(), 3);
  EXPECT_EQ(Listing(),
            "Listing:\n\n"
            "    1  a\n"
            "    2  b\n"
            "    3  c\n"
            "*****  ^ undeclared identifier\n"
            "    4\n"
            "*****  ^ duplicate identifier\n"
            "*****   ^ Error:  230\n"
            "\n"
            "    3 errors\n\n\n");
}

// A marker copies the tabs of its own line, so that the caret stands under
// the token, and of no other: past the end of a short line, and after the last
// line, where the error has no line of its own, it pads with blanks.
TEST(Listing, MarkersCopyTheTabsOfTheirOwnLineOnly) {
  const struct {
    const char* name;
    std::string_view source;
    std::int32_t line, col;
    std::string_view marker;
  } cases[] = {
      {"under the tabs of its line", "\t\tx\n", 1, 4, "*****  \t\t ^ "},
      {"past the end of a line before tabs", "a\n\t\tb\n", 1, 6, "*****       ^ "},
      {"after the last line", "\t\tx\n", 5, 4, "*****     ^ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Source s(c.source);
    ASSERT_TRUE(s.Opened());
    Errors::Init(false);
    Errors::Mark(Err::unknownField, c.line, c.col);
    std::string text = Listing();
    std::string want = std::string(c.marker) + "unknown field\n";
    EXPECT_NE(text.find("\n" + want), std::string::npos) << text;
  }
}

// A culprit belongs to the error raised last while it was stored; a damped
// raise and a boundary leave Blame nothing to fill. Expect hands its culprit
// to the next error stored, unless a boundary comes first.
TEST(Culprits, BelongToTheErrorRaisedLast) {
  Source s("ab cd\n"sv);
  ASSERT_TRUE(s.Opened());
  Errors::Init(true);
  EXPECT_EQ(Errors::Blame(), nullptr);
  Errors::MarkAt(Err::undeclaredIdentifier, 1, 2, 0, 2);
  ASSERT_NE(Errors::Blame(), nullptr);
  Assign("ab", Errors::Blame()->name);
  Errors::Damped();
  EXPECT_EQ(Errors::Blame(), nullptr);
  Errors::Culprit call;
  call.about = Errors::About::Call;
  Errors::Expect(call);
  Errors::Boundary();
  Errors::MarkAt(T::becomes, 1, 5, 3, 2);
  EXPECT_EQ(Errors::CulpritOf(1).about, Errors::About::Table);
  Errors::Expect(call);
  Errors::MarkAt(T::becomes, 1, 5, 3, 2);
  EXPECT_EQ(Errors::Count(), 3);
  EXPECT_EQ(Errors::CulpritOf(0).name.View(), "ab");
  EXPECT_EQ(Errors::CulpritOf(2).about, Errors::About::Call);
  EXPECT_EQ(Errors::CulpritOf(7).about, Errors::About::Table);
  EXPECT_EQ(Errors::Segment(0), 0);
  EXPECT_EQ(Errors::Segment(2), 1);
  Errors::Extent w = Errors::Where(2);
  EXPECT_EQ(w.pos, 3);
  EXPECT_EQ(w.len, 2);
  EXPECT_EQ(w.line, 1);
  EXPECT_EQ(w.col, 4);
}

// Extents count lines as the scanner does (CR, LF and CR LF end one) and
// columns from 1 at the line's first byte; the end of the source is an
// extent of length 0 behind the last byte.
TEST(Culprits, ExtentsCountLinesAsTheScanner) {
  const struct {
    const char* name;
    std::int32_t pos;
    std::int32_t line, col;
    std::string_view text;
  } cases[] = {
      {"first line", 1, 1, 2, "ab"},
      {"after CR LF", 4, 2, 1, "cd"},
      {"after CR", 7, 3, 1, "e"},
      {"after LF", 9, 4, 1, "\tf"},
      {"the end", 11, 4, 3, "\tf"},
  };
  Source s("ab\r\ncd\re\n\tf"sv);
  ASSERT_TRUE(s.Opened());
  Errors::Init(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Errors::Extent e = Errors::ExtentOf(c.pos, 1);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.col, c.col);
    EXPECT_EQ(Errors::LineText(e), c.text);
  }
  EXPECT_EQ(Errors::ExtentOf(11, 5).len, 0);
  EXPECT_EQ(Errors::LineText(Errors::Extent{}), "");
}

}  // namespace
