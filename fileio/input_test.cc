// Reading from files: blocks, characters, texts, lines and numbers; the
// position and length of a file and its rewriting; the clock and the date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "fileio/fileio.h"
#include "fileio/file_fixture.h"
#include "fileio/fileio_internal.h"

namespace {

using FileIO::File;

// The clock and calendar that the tests set.
int clockH, clockM, clockS, clockHs;
// Matches the signature SetClock takes. Once installed, GetTime calls it instead of reading the
// system clock, so every time the tests print follows from the four variables above.
void FixedClock(int& h, int& m, int& s, int& hs) {
  h = clockH;
  m = clockM;
  s = clockS;
  hs = clockHs;
}
void SetTime(int h, int m, int s, int hs) {
  clockH = h;
  clockM = m;
  clockS = s;
  clockHs = hs;
}
// Month and day are single digits on purpose: WriteDate has to pad both with a zero.
void FixedDate(int& year, int& month, int& day) {
  year = 2026;
  month = 3;
  day = 5;
}

// ---- block reads -------------------------------------------------------------

TEST_F(FileIOTest, ReadBytesReportsFullShortAndEmptyReads) {
  // All four requests share one handle, so each starts where the last one stopped. Taking 3 of the
  // 5 characters leaves "lo", the request for 5 then gets 2, and the next gets none.
  File f = Reader("hello");
  struct Case {
    std::uint32_t request, count;
    bool okay;
    const char* bytes;
  } cases[] = {{0, 0, true, ""}, {3, 3, true, "hel"}, {5, 2, false, "lo"}, {5, 0, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request));
    char buf[8] = {};
    std::uint32_t len = c.request;
    FileIO::ReadBytes(f, buf, len);
    EXPECT_EQ(FileIO::Okay, c.okay);
    EXPECT_EQ(len, c.count);
    EXPECT_EQ(std::string(buf, len), c.bytes);
  }
  EXPECT_TRUE(f->atEof);

  File g = Reader("abcdefgh", "g.txt");
  char small[4];
  // The request is larger than the array, though the file could supply 8 characters. The count
  // comes back as the array's 4, and Okay is FALSE because the request was not met in full.
  std::uint32_t len = 10;
  FileIO::ReadBytes(g, small, len);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(std::string_view(small, 4), "abcd");
}

TEST_F(FileIOTest, ReadBytesIsRefusedOnConsoleWritersAndInvalidHandles) {
  File w = nullptr;
  FileIO::Open(w, Path("w"), true);
  // Cleared by hand, so the check after the loop passes only if a refused ReadBytes sets the flag
  // again.
  w->atEof = false;
  File handles[] = {w, FileIO::con, FileIO::StdOut, nullptr};
  for (File h : handles) {
    char buf[4];
    std::uint32_t len = 4;
    // Okay is shared by all calls and would still be FALSE from the previous handle, hiding a call
    // that forgets to set it.
    FileIO::Okay = true;
    FileIO::ReadBytes(h, buf, len);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(len, 0u);
  }
  EXPECT_TRUE(w->atEof);
}

// ---- character and text input --------------------------------------------------

TEST_F(FileIOTest, ReadDeliversCharactersThenStickyEnd) {
  // The last two steps both fail, by different paths. The first meets the end in the stream; it
  // stores NUL as the saved character and sets atEof, so the second is answered from the saved
  // character without touching the stream.
  File f = Reader("A\nB");
  struct Step {
    char ch;
    bool okay, eol, eof;
  } steps[] = {{'A', true, false, false}, {'\n', true, true, false}, {'B', true, false, false},
               {'\0', false, true, true}, {'\0', false, true, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.ch));
    char ch = 'q';
    FileIO::Read(f, ch);
    EXPECT_EQ(ch, s.ch);
    EXPECT_EQ(FileIO::Okay, s.okay);
    // Both queries set Okay to TRUE on a readable file, so the result of Read has to be checked
    // before them.
    EXPECT_EQ(FileIO::EndOfLine(f), s.eol);
    EXPECT_EQ(FileIO::EndOfFile(f), s.eof);
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, RawBytesPassUnchangedExceptEndMarkers) {
  // A NUL in the file is delivered once with Okay TRUE, but it sets atEof, so the "b" behind it is
  // not reached. Code 4 ends the input at once with Okay FALSE. Byte 0xFF arrives as 255, which
  // differs from EOF, and passes. The literal is split after \x04 because "b" would otherwise
  // count as another hex digit.
  struct Case {
    std::string content, delivered;
  } cases[] = {{"a\r\nb", "a\r\nb"}, {std::string("a\0b", 3), std::string("a\0", 2)}, {"a\x04" "b", "a"}, {"\xff", "\xff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    FileIO::Init();
    File f = Reader(c.content);
    std::string got;
    char ch = '\0';
    // The bound keeps the loop finite should the end not be reported; the longest content has 4
    // characters.
    for (int i = 0; i < 8; ++i) {
      FileIO::Read(f, ch);
      if (!FileIO::Okay) break;
      got += ch;
      if (ch == '\0') break;
    }
    EXPECT_EQ(got, c.delivered);
    FileIO::Read(f, ch);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_TRUE(FileIO::EndOfFile(f));
    FileIO::Close(f);
  }
}

TEST_F(FileIOTest, ReadAgainDeliversTheLastCharacterOnceMore) {
  File f = Reader("AB");
  char ch;
  FileIO::Read(f, ch);
  FileIO::ReadAgain(f);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'A');
  EXPECT_TRUE(FileIO::Okay);
  // Delivering the repeated character cleared readAgain, so this call goes back to the stream.
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'B');
}

// A token skips every code up to 32 and ends at the next one; a string skips spaces only, so a
// leading tab ends it empty with Okay FALSE; a line skips nothing. Backspace and DEL each drop the
// last character taken and do nothing when none is left: in "ab" followed by three DELs and "z",
// the third has no effect and "z" remains.
TEST_F(FileIOTest, TextReadersTakeTheirCharactersAndPushBackTheTerminator) {
  enum Kind { String, Line, Token };
  struct Case {
    Kind kind;
    std::string input, text;
    bool okay;
    char next;  // the next Read after the reader
  } cases[] = {
      {Token, "  abc\n", "abc", true, '\n'},
      {Token, "\n\t x\x01y", "x", true, '\x01'},
      {Token, " \n ", "", false, '\0'},
      {String, "ab\bc\n", "ac", true, '\n'},
      {String, "ab\x7f\x7f\x7fz\n", "z", true, '\n'},
      {String, "  a b\tc", "a b", true, '\t'},
      {String, "\tab", "", false, '\t'},
      {Line, "  ab\n", "  ab", true, '\n'},
      {Line, "\nx", "", false, '\n'},
      {Line, "last", "last", true, '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FileIO::Init();
    File f = Reader(c.input);
    char s[16];
    // With no NUL in the array beforehand, the comparison depends on the reader writing its own.
    std::fill(std::begin(s), std::end(s), '#');
    if (c.kind == String) FileIO::ReadString(f, s);
    if (c.kind == Line) FileIO::ReadLine(f, s);
    if (c.kind == Token) FileIO::ReadToken(f, s);
    EXPECT_EQ(FileIO::Okay, c.okay);
    EXPECT_STREQ(s, c.text.c_str());
    char ch;
    FileIO::Read(f, ch);
    EXPECT_EQ(ch, c.next);
    FileIO::Close(f);
  }
}

TEST_F(FileIOTest, TextReaderCutsALongTextAndConsumesItAll) {
  File f = Reader("abcdef\n");
  char s[4] = {'#', '#', '#', '#'};
  // The span covers only three elements, leaving s[3] as a guard. A text that fills the span gets
  // no NUL, and the characters beyond it are still read, so the next Read finds the line feed.
  FileIO::ReadString(f, std::span<char>(s, 3));
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(std::string_view(s, 4), "abc#");
  char ch;
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, '\n');
}

TEST_F(FileIOTest, ReadLnSkipsTheRestOfTheLine) {
  File f = Reader("abc\ndef\n\nz");
  char ch, s[8];
  FileIO::Read(f, ch);
  FileIO::ReadLn(f);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'd');
  FileIO::ReadToken(f, s);  // leaves the line feed pushed back
  // The token reader has already met the line feed, so atEol is TRUE: ReadLn reads nothing and
  // just drops the pushed-back character. The next Read therefore gets the line feed of the empty
  // line.
  FileIO::ReadLn(f);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, '\n');
  FileIO::ReadLn(f);  // at a line end already: reads nothing
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'z');
  // This runs into the end of the file. ReadLn clears readAgain and atEol but not atEof, so the
  // following Read still fails.
  FileIO::ReadLn(f);
  FileIO::Read(f, ch);
  EXPECT_FALSE(FileIO::Okay);
}

TEST_F(FileIOTest, ReadIntAcceptsSignedWholeNumbers) {
  // The limit is 2147483647 for either sign, so -2147483648 is refused as well. Before the last
  // digit the value is 214748364; a 7 gives (max - 7) / 10 = 214748364 and is taken, an 8 gives
  // 214748363, which is less than the value, and is refused.
  struct Case {
    std::string input;
    std::int32_t n;
    bool okay;
  } cases[] = {
      {"-42", -42, true},
      {"+7", 7, true},
      {" \n 17 ", 17, true},
      {"2147483647", 2147483647, true},
      {"-2147483647", -2147483647, true},
      {"2147483648", 0, false},
      {"-2147483648", 0, false},
      {"99999999999", 0, false},
      {"12x", 0, false},
      {"-", 0, false},
      {"+", 0, false},
      {"", 0, false},
      {"x1", 0, false},
      {std::string(79, '0') + "5", 5, true},
      {std::string(80, '0') + "5", 0, false},
  };
  // The two long inputs have 80 and 81 characters. ReadNumber's buffer holds 81, and a token that
  // fills it leaves no NUL and is refused, since it may have been cut.
  for (const Case& c : cases) ExpectNumber<std::int32_t>(FileIO::ReadInt, c.input, c.n, c.okay);
}

// ReadCard looks for no sign, so "+1" fails on its first character just as "-1" does.
TEST_F(FileIOTest, ReadCardAcceptsUnsignedWholeNumbers) {
  struct Case {
    const char* input;
    std::uint32_t n;
    bool okay;
  } cases[] = {{"4294967295", 4294967295u, true}, {"0", 0, true},       {"4294967296", 0, false},
               {"-1", 0, false},                  {"+1", 0, false},     {"7a", 0, false}};
  for (const Case& c : cases) ExpectNumber<std::uint32_t>(FileIO::ReadCard, c.input, c.n, c.okay);
}

TEST_F(FileIOTest, NumberReadersLeaveTheTerminatorForTheNextRead) {
  File f = Reader("12 34\n");
  std::int32_t a = 0;
  std::uint32_t b = 0;
  FileIO::ReadInt(f, a);
  // The space that ended "12" was pushed back; this call receives it first and skips it.
  FileIO::ReadCard(f, b);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 34u);
  char ch;
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, '\n');
}

TEST_F(FileIOTest, ReadingIsRefusedOnWritersAndInvalidHandles) {
  File w = nullptr;
  FileIO::Open(w, Path("w"), true);
  FileIO::FileRec fake{};
  File handles[] = {w, FileIO::StdOut, FileIO::err, nullptr, File(&fake, 0)};
  for (File h : handles) {
    char ch = 'q';
    FileIO::Okay = true;
    FileIO::Read(h, ch);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(ch, '\0');
    // Old contents show that a refused reader still empties its result; ch and n are preset for
    // the same reason.
    char s[4] = "old";
    FileIO::Okay = true;
    FileIO::ReadToken(h, s);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_STREQ(s, "");
    std::int32_t n = 5;
    FileIO::Okay = true;
    FileIO::ReadInt(h, n);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(n, 0);
    FileIO::Okay = true;
    // A refused query answers TRUE, so a loop that waits for the end of a line or file also stops
    // on a bad handle.
    EXPECT_TRUE(FileIO::EndOfLine(h));
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    EXPECT_TRUE(FileIO::EndOfFile(h));
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::ReadAgain(h);
    EXPECT_FALSE(FileIO::Okay);
  }
}

// ---- positioning ---------------------------------------------------------------

TEST_F(FileIOTest, PositionAndLengthOfAFileBeingWritten) {
  File f = nullptr;
  FileIO::Open(f, Path("p.txt"), true);
  FileIO::WriteString(f, "hello world");
  // Length and GetPos drain the file's own buffer first, so text not yet handed to the system is
  // counted.
  EXPECT_EQ(FileIO::Length(f), 11u);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(FileIO::GetPos(f), 11u);
  FileIO::SetPos(f, 6);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Write(f, 'W');
  EXPECT_EQ(FileIO::GetPos(f), 7u);
  FileIO::Reset(f);
  EXPECT_TRUE(FileIO::Okay);
  // For a file without input, both flags return to TRUE after positioning, not to FALSE as for a
  // reader.
  EXPECT_TRUE(f->atEof && f->atEol);
  FileIO::Write(f, 'H');
  FileIO::Close(f);
  EXPECT_EQ(Slurp(Path("p.txt")), "Hello World");
}

TEST_F(FileIOTest, PositioningAReaderReadsOnFromThere) {
  File f = Reader("abc");
  EXPECT_EQ(FileIO::Length(f), 3u);
  char ch, s[8];
  FileIO::ReadToken(f, s);
  FileIO::Read(f, ch);
  EXPECT_FALSE(FileIO::Okay);
  // The token reached the end, leaving atEof set and a NUL pushed back. SetPos must clear both, or
  // Read would repeat the NUL instead of fetching "b".
  FileIO::SetPos(f, 1);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'b');
  // Leaves a push-back pending, which Reset must drop; otherwise the next Read would give "b"
  // again.
  FileIO::ReadAgain(f);
  FileIO::Reset(f);
  EXPECT_FALSE(f->atEof || f->atEol || f->readAgain);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'a');
  EXPECT_EQ(FileIO::GetPos(f), 1u);
}

TEST_F(FileIOTest, RewriteEmptiesTheFileAndMakesItAnOutputFile) {
  File f = Reader("old contents");
  char ch;
  FileIO::Read(f, ch);
  FileIO::Rewrite(f);
  EXPECT_TRUE(FileIO::Okay);
  // Rewrite sets the handle to null when it cannot reopen the file, and the next line dereferences
  // it.
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->atEof && f->atEol && f->noInput && !f->noOutput && !f->readAgain);
  EXPECT_EQ(FileIO::Length(f), 0u);
  FileIO::WriteString(f, "new");
  FileIO::Close(f);
  EXPECT_EQ(Slurp(Path("in.txt")), "new");
}

TEST_F(FileIOTest, RewriteThatCannotReopenClosesTheHandle) {
  std::filesystem::create_directory(Path("sub"));
  File f = nullptr;
  FileIO::Open(f, Path("sub/f.txt"), true);
  ASSERT_TRUE(FileIO::Okay);
  // The open stream outlives its folder, but Rewrite closes it and opens the file again by name,
  // which now fails. The record must then be released, leaving no slot marked in Handles.
  std::filesystem::remove_all(Path("sub"));
  FileIO::Rewrite(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(FileIO::detail::Handles, 0u);
}

TEST_F(FileIOTest, PositioningIsRefusedOnStandardHandlesAndTheConsole) {
  FileIO::FileRec fake{};
  File handles[] = {FileIO::StdIn, FileIO::StdOut, FileIO::err, FileIO::con, nullptr, File(&fake, 0)};
  for (File h : handles) {
    FileIO::Okay = true;
    EXPECT_EQ(FileIO::Length(h), 0u);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    EXPECT_EQ(FileIO::GetPos(h), 0u);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::SetPos(h, 0);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::Reset(h);
    EXPECT_FALSE(FileIO::Okay);
    // Rewrite takes its handle by reference and may clear it, so a copy is passed; a refusal has
    // to leave it unchanged.
    File g = h;
    FileIO::Okay = true;
    FileIO::Rewrite(g);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(g, h);
  }
}

// ---- clock -----------------------------------------------------------------------

TEST_F(FileIOTest, ElapsedTimeIsMeasuredFromTheLastLap) {
  FileIO::detail::SetClock(FixedClock);
  // The start time must be set before Init, as the first lap and the execution time are both
  // measured from it.
  SetTime(9, 59, 59, 95);
  FileIO::Init();
  struct Step {
    int h, m, s, hs;
    const char* out;
  } steps[] = {
      {10, 0, 0, 90, "Elapsed time: 0.95 s\n"},
      {10, 0, 12, 95, "Elapsed time: 12.05 s\n"},
      {10, 0, 12, 95, "Elapsed time: 0.00 s\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.out);
    SetTime(s.h, s.m, s.s, s.hs);
    EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), s.out);
    EXPECT_TRUE(FileIO::Okay);
  }
  SetTime(10, 1, 0, 0);
  // Execution time is written first and must not move the lap: the elapsed time after it still
  // counts from 10:00:12.95 and gives 47.05, not 0.00.
  EXPECT_EQ(Written([](File f) { FileIO::WriteExecutionTime(f); }), "Execution time: 60.05 s\n");
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 47.05 s\n");
}

TEST_F(FileIOTest, ElapsedTimeCrossesMidnightOnce) {
  FileIO::detail::SetClock(FixedClock);
  SetTime(23, 59, 58, 50);
  FileIO::Init();
  // The hour is now below the starting one, so 24 is added: 24:00:01.25 less 23:59:58.50 is 3
  // whole seconds, and borrowing one for the hundredths gives 2.75.
  SetTime(0, 0, 1, 25);
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 2.75 s\n");
  SetTime(0, 0, 3, 25);
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 2.00 s\n");
  // The lap has moved past midnight but the start has not, so the 24 hours are added here again.
  EXPECT_EQ(Written([](File f) { FileIO::WriteExecutionTime(f); }), "Execution time: 4.75 s\n");
}

TEST_F(FileIOTest, DateAndTimeOfDayAreWrittenWithTwoDigits) {
  FileIO::detail::SetClock(FixedClock);
  FileIO::detail::SetCalendar(FixedDate);
  SetTime(9, 5, 30, 12);
  EXPECT_EQ(Written([](File f) { FileIO::WriteTime(f); }), "09:05:30");
  EXPECT_EQ(Written([](File f) { FileIO::WriteDate(f); }), "05/03/2026");
  for (auto write : {FileIO::WriteTime, FileIO::WriteDate, FileIO::WriteElapsedTime, FileIO::WriteExecutionTime}) {
    FileIO::Okay = true;
    write(FileIO::StdIn);
    EXPECT_FALSE(FileIO::Okay);
  }
}

}  // namespace
