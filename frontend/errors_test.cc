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
// only in tolvar's table.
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
  for (int nr : {-1, 75, 199, 203, 225, 231}) {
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

}  // namespace
