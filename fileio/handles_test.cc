// The pool of file records and the standard handles: opening, closing and
// deleting files, stale and invalid handles, the console, and text output of
// characters, strings and whole numbers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fileio/fileio.h"
#include "fileio/file_fixture.h"
#include "fileio/fileio_internal.h"

namespace {

using FileIO::File;

// ---- text output ----------------------------------------------------------

TEST_F(FileIOTest, WriteIntReservesOnePositionForTheSign) {
  // Width is a minimum, so -5 at width 1 still comes out whole. Width 0 is a case of its own and
  // puts one blank before the number, whatever its sign. INT_MIN takes 11 characters, so width 12
  // leaves room for exactly one blank.
  struct Case {
    std::int32_t n;
    std::uint32_t w;
    const char* out;
  } cases[] = {
      {5, 0, " 5"},       {5, 1, "5"},        {5, 3, "  5"},         {-5, 0, " -5"},
      {-5, 4, "  -5"},    {123, 2, "123"},    {1, 5, "    1"},       {12345, 5, "12345"},
      {0, 0, " 0"},       {0, 1, "0"},        {-5, 1, "-5"},         {-5, 2, "-5"},
      {INT_MIN, 0, " -2147483648"},           {INT_MIN, 12, " -2147483648"},
      {INT_MAX, 11, " 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " width " + std::to_string(c.w));
    EXPECT_EQ(Written([&](File f) { FileIO::WriteInt(f, c.n, c.w); }), c.out);
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, WriteCardRightAlignsWithoutSignPosition) {
  // Width 0 gives one leading blank here too. 4294967295 has the top bit set, so it would come out
  // as -1 if the value passed through a signed 32-bit type on its way.
  struct Case {
    std::uint32_t n, w;
    const char* out;
  } cases[] = {
      {7, 3, "  7"}, {7, 0, " 7"}, {7, 1, "7"}, {0, 2, " 0"}, {4294967295u, 1, "4294967295"}, {123, 2, "123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " width " + std::to_string(c.w));
    EXPECT_EQ(Written([&](File f) { FileIO::WriteCard(f, c.n, c.w); }), c.out);
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, WriteTextPadsAndCutsToExactlyTheWidth) {
  // Unlike the number routines, the width here is exact: short text is padded on the right and
  // long text is cut. A zero or negative width writes nothing and still counts as success. A NUL
  // ends the text early, so "a\0b" at width 3 is one letter and two blanks.
  struct Case {
    std::string_view s;
    std::int32_t w;
    const char* out;
  } cases[] = {
      {"ab", 4, "ab  "}, {"abcdef", 3, "abc"}, {"ab", 0, ""}, {"ab", -3, ""}, {{"a\0b", 3}, 3, "a  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " width " + std::to_string(c.w));
    EXPECT_EQ(Written([&](File f) { FileIO::WriteText(f, c.s, c.w); }), c.out);
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, WideFieldsAreWrittenWhole) {
  // The padding is the width less the text: 300 - 2 = 298 here, then 260 - 2 = 258 and 129 - 1 =
  // 128 below. The widths are large so that a field cut to a small buffer or an 8-bit count would
  // show.
  EXPECT_EQ(Written([](File f) { FileIO::WriteText(f, "ab", 300); }), "ab" + std::string(298, ' '));
  EXPECT_EQ(Written([](File f) { FileIO::WriteInt(f, -7, 260); }), std::string(258, ' ') + "-7");
  EXPECT_EQ(Written([](File f) { FileIO::WriteCard(f, 7, 129); }), std::string(128, ' ') + "7");
}

TEST_F(FileIOTest, WriteStringStopsAtNulAndWritesAFullArrayWhole) {
  // There is no terminating NUL, so only the length of the view stops WriteString at the third
  // character. The other view has length 4 but ends at its embedded NUL, which drops the 'z'.
  const char full[3] = {'a', 'b', 'c'};
  EXPECT_EQ(Written([&](File f) {
              FileIO::WriteString(f, std::string_view("xy\0z", 4));
              FileIO::WriteString(f, std::string_view(full, 3));
              FileIO::WriteLn(f);
              FileIO::Write(f, '\r');
            }),
            "xyabc\n\r");
}

TEST_F(FileIOTest, EmptyWriteStringLeavesOkayUnchanged) {
  File f = nullptr;
  FileIO::Open(f, Path("e.txt"), true);
  // Both starting values are needed: with one alone, a WriteString that set Okay to that fixed
  // value would pass.
  for (bool before : {false, true}) {
    FileIO::Okay = before;
    FileIO::WriteString(f, "");
    EXPECT_EQ(FileIO::Okay, before);
  }
}

TEST_F(FileIOTest, WritingIsRefusedOnReadersStandardInputAndInvalidHandles) {
  File reader = Reader("abc");
  FileIO::FileRec fake{};  // a record that was never opened
  // The last entry pairs the address of a record outside the pool with the number 0, so it is not
  // null and yet must be refused.
  File handles[] = {reader, FileIO::StdIn, nullptr, File(&fake, 0)};
  for (File h : handles) {
    // Okay is set to true before each call, so that a false afterwards comes from that call and
    // not from the one before.
    FileIO::Okay = true;
    FileIO::Write(h, 'x');
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::WriteString(h, "x");
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::WriteInt(h, 1, 1);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::WriteCard(h, 1, 1);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::WriteText(h, "x", 1);
    EXPECT_FALSE(FileIO::Okay);
  }
  // Closing first means that anything wrongly accepted for output would have reached the file
  // before it is compared.
  FileIO::Close(reader);
  EXPECT_EQ(Slurp(Path("in.txt")), "abc");
}

TEST_F(FileIOTest, WriteBytesCutsToTheBufferAndRefusesConsoleAndError) {
  const char buf[4] = {'a', '\0', 'b', 'c'};
  // The count is checked against the 4 bytes of buf. Count 3 writes a, NUL, b; count 10 writes all
  // 4 bytes but clears Okay; count 0 writes nothing and sets Okay again. That makes 3 + 4 = 7
  // bytes, with NULs kept as data, hence the explicit length of the expected string.
  EXPECT_EQ(Written([&](File f) {
              FileIO::WriteBytes(f, buf, 3);
              EXPECT_TRUE(FileIO::Okay);
              FileIO::WriteBytes(f, buf, 10);
              EXPECT_FALSE(FileIO::Okay);
              FileIO::WriteBytes(f, buf, 0);
              EXPECT_TRUE(FileIO::Okay);
            }),
            std::string("a\0ba\0bc", 7));
  for (File h : {FileIO::con, FileIO::err}) {
    FileIO::Okay = true;
    FileIO::WriteBytes(h, buf, 1);
    EXPECT_FALSE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, OutputReachesTheFileWhenTheProcessQuits) {
  std::string path = Path("quit.txt");
  // The statement runs in a child process, because QuitExecution ends the process it is called in.
  // The file is not closed there, so the text gets to disk only if quitting flushes open files.
  // The parent then reads the result.
  EXPECT_EXIT(
      {
        File f = nullptr;
        FileIO::Open(f, path, true);
        FileIO::WriteString(f, "kept");
        FileIO::QuitExecution();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(Slurp(path), "kept");
}

// ---- opening and closing ----------------------------------------------------

TEST_F(FileIOTest, SpecialNamesGiveConsoleAndErrorWithoutTouchingFiles) {
  // Only the part after the last '/' or ':' counts, and case is ignored. An empty last part, as in
  // "" or "dir/", selects the console.
  struct Case {
    std::string name;
    File* expected;
  } cases[] = {
      {"con", &FileIO::con},          {"CON", &FileIO::con},        {Path("x/Con"), &FileIO::con},
      {"", &FileIO::con},             {Path("dir/"), &FileIO::con}, {Path("cOn"), &FileIO::con},
      {"err", &FileIO::err},          {"a:err", &FileIO::err},      {Path("ERR"), &FileIO::err},
  };
  for (const Case& c : cases) {
    for (bool newFile : {false, true}) {
      SCOPED_TRACE(c.name + (newFile ? " new" : " old"));
      File f = nullptr;
      // Starting from false shows that Open sets Okay itself for these names.
      FileIO::Okay = false;
      FileIO::Open(f, c.name, newFile);
      EXPECT_TRUE(FileIO::Okay);
      EXPECT_EQ(f, *c.expected);
    }
  }
  EXPECT_STREQ(FileIO::con->name, "CON");
  // Half of the opens above asked for a new file, so an empty directory shows that no special name
  // was passed on to the file system.
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // The whole last part must match: with an extension, "con.txt" is an ordinary file.
  File f = nullptr;
  FileIO::Open(f, Path("con.txt"), true);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_NE(f, FileIO::con);
  EXPECT_TRUE(Exists(Path("con.txt")));
}

TEST_F(FileIOTest, OpeningTheConsoleClearsItsReadState) {
  // The console record is shared by every handle to it, so leftovers of an earlier reader, such as
  // a pending character, would otherwise reach the next one.
  FileIO::con->readAgain = true;
  FileIO::con->atEof = true;
  FileIO::con->atEol = true;
  FileIO::con->savedChar = 'q';
  File f = nullptr;
  FileIO::Open(f, "con", false);
  EXPECT_FALSE(FileIO::con->readAgain || FileIO::con->atEof || FileIO::con->atEol);
  EXPECT_EQ(FileIO::con->savedChar, '\0');
}

TEST_F(FileIOTest, OpenFailsQuietlyForMissingFilesAndOverlongNames) {
  std::string longName = Path(std::string(260, 'n'));
  for (const std::string& name : {Path("missing.txt"), Path("nodir/x.txt"), longName}) {
    SCOPED_TRACE(name);
    // A handle that is not null beforehand proves that a failed Open overwrites it with null.
    File f = FileIO::StdOut;
    testing::internal::CaptureStderr();
    // The missing file must be opened for reading, since asking for a new one would simply create
    // it. The other two names fail even when a new file is asked for.
    FileIO::Open(f, name, name == Path("nodir/x.txt") || name == longName);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(FileIOTest, OpenedFileRecordStartsAsTheDirectionRequires) {
  File w = nullptr, r = nullptr;
  FileIO::Open(w, Path("w.txt"), true);
  MakeFile(Path("r.txt"), "x");
  FileIO::Open(r, Path("r.txt"), false);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(r, nullptr);
  // A file open for writing counts as being at its end from the start, while a reader starts with
  // both end flags clear, even before its first character is read.
  EXPECT_TRUE(w->atEof && w->atEol && w->noInput && !w->noOutput && !w->textMode);
  EXPECT_TRUE(!r->atEof && !r->atEol && !r->noInput && r->noOutput && !r->textMode);
  // Slots are handed out from the lowest free one, so the order of the two opens above decides
  // these numbers.
  EXPECT_EQ(w->slot, 0u);
  EXPECT_EQ(r->slot, 1u);
  EXPECT_EQ(std::string(r->name), Path("r.txt"));
}

TEST_F(FileIOTest, SixteenSlotsAndTheSeventeenthOpenFails) {
  File files[FileIO::MaxFiles];
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
    FileIO::Open(files[i], Path("f" + std::to_string(i)), true);
    ASSERT_TRUE(FileIO::Okay) << i;
  }
  // An existing file keeps its contents, a missing one is not created; a
  // missing file to read fails quietly, as it does with slots to spare.
  MakeFile(Path("precious"), "data");
  // Counted with all sixteen files open, so that the failed opens below can be shown to leave no
  // descriptor behind.
  int descriptors = OpenDescriptors();
  struct Case {
    const char* name;
    bool newFile;
    const char* message;
  } cases[] = {{"precious", true, "Too many files"},
               {"precious", false, "Too many files"},
               {"extra", true, "Too many files"},
               {"extra", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.newFile ? " new" : " old"));
    File f = FileIO::StdOut;
    testing::internal::CaptureStderr();
    FileIO::Open(f, Path(c.name), c.newFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, nullptr);
  }
  EXPECT_EQ(Slurp(Path("precious")), "data");
  EXPECT_FALSE(Exists(Path("extra")));
  EXPECT_EQ(OpenDescriptors(), descriptors);

  // This frees the only slot in a full pool, so the next open has to take slot 5.
  FileIO::Close(files[5]);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(files[5], nullptr);
  File again = nullptr;
  FileIO::Open(again, Path("extra"), true);
  EXPECT_TRUE(FileIO::Okay);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->slot, 5u);
}

// A handle kept after its file was closed is refused by every routine, even
// once a newer file has the same slot, and that file stays its own.
TEST_F(FileIOTest, StaleHandlesAreRefusedAndLeaveTheNewerFileAlone) {
  // Close and Delete work on the handle they are given, while CloseAll and Init take none and end
  // the file through the pool. A handle must go stale either way.
  struct Case {
    const char* name;
    void (*end)(File& f);
  } cases[] = {
      {"Close", [](File& f) { FileIO::Close(f); }},
      {"CloseAll", [](File&) { FileIO::CloseAll(); }},
      {"Delete", [](File& f) { FileIO::Delete(f); }},
      {"Init", [](File&) { FileIO::Init(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int descriptors = OpenDescriptors();
    File a = nullptr;
    FileIO::Open(a, Path("first"), true);
    ASSERT_TRUE(FileIO::Okay);
    // The copy has to be made before the file is ended, because Close and Delete set the handle
    // they are given to null.
    File keep = a;
    c.end(a);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    File b = nullptr;
    FileIO::Open(b, Path("second"), true);
    ASSERT_TRUE(FileIO::Okay);
    // Without this the checks below would prove little. Both handles now point to the same record,
    // so comparing addresses cannot tell them apart; the refusals must rest on something else that
    // the handle carries.
    ASSERT_EQ(b.Rec(), keep.Rec());  // the newer file has the same record

    FileIO::Okay = true;
    FileIO::WriteString(keep, "x");
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::Write(keep, 'x');
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Okay = true;
    FileIO::WriteInt(keep, 1, 1);
    EXPECT_FALSE(FileIO::Okay);
    FileIO::Length(keep);
    EXPECT_FALSE(FileIO::Okay);
    for (void (*end)(File&) : {FileIO::Rewrite, FileIO::Delete, FileIO::Close}) {
      // Each routine takes the handle by reference and gets a fresh copy. On refusal the copy must
      // stay as it was, whereas a successful Close sets it to null.
      File k = keep;
      FileIO::Okay = true;
      end(k);
      EXPECT_FALSE(FileIO::Okay);
      EXPECT_EQ(k, keep);
    }

    // The newer file must still accept output after all the stale calls. It is closed at the end
    // of the round, which also frees the slot for the next case.
    FileIO::WriteString(b, "b");
    EXPECT_TRUE(FileIO::Okay);
    FileIO::Close(b);
    EXPECT_TRUE(FileIO::Okay);
    EXPECT_EQ(Slurp(Path("second")), "b");
  }
}

TEST_F(FileIOTest, CloseRefusesStandardAndInvalidHandles) {
  FileIO::FileRec fake{};
  File handles[] = {FileIO::StdOut, FileIO::StdIn, FileIO::err, FileIO::con, nullptr, File(&fake, 0)};
  for (File h : handles) {
    File f = h;
    FileIO::Okay = true;
    FileIO::Close(f);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, h);
  }
  // Okay being false does not show that the stream survived, so a character is sent through StdOut
  // after the refused Close.
  testing::internal::CaptureStdout();
  FileIO::Write(FileIO::StdOut, 'x');
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x");
}

TEST_F(FileIOTest, CloseReportsOutputThatCouldNotBeWritten) {
  // On Linux, writes to this device fail for lack of space. The short text can sit in a buffer
  // until Close flushes it, so Close has to report the loss. The handle becomes null even so.
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  File f = nullptr;
  FileIO::Open(f, "/dev/full", true);
  ASSERT_TRUE(FileIO::Okay);
  FileIO::WriteString(f, "lost");
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
}

TEST_F(FileIOTest, InitRunsAgainWithoutLeakingDescriptors) {
  std::string console = Path("console");
  MakeFile(console, "");
  FileIO::detail::SetConsoleDevice(console.c_str());
  // The first Init opens the new console device, so the count below already includes it and any
  // growth comes from the repeated calls.
  FileIO::Init();
  int before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) FileIO::Init();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::EOFChar, 4);
  EXPECT_EQ(FileIO::detail::Handles, 0u);
}

TEST_F(FileIOTest, ConsoleWithoutTerminalDoesNothing) {
  // The device cannot be opened, yet con stays a valid handle and opening "con" succeeds. Failure
  // shows only when it is read or written.
  FileIO::detail::SetConsoleDevice("/nonexistent/tty");
  FileIO::Init();
  ASSERT_NE(FileIO::con, nullptr);
  EXPECT_NE(FileIO::detail::res, 0);
  File f = nullptr;
  FileIO::Open(f, "con", true);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(f, FileIO::con);
  FileIO::WriteString(f, "lost");
  EXPECT_FALSE(FileIO::Okay);
  FileIO::Write(f, 'x');
  EXPECT_FALSE(FileIO::Okay);
  char ch = 'q';
  FileIO::Read(f, ch);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(ch, '\0');
  // Old contents make it visible that a failed ReadLine empties the buffer, just as the failed
  // Read above replaced 'q' with NUL.
  char s[8] = "old";
  FileIO::ReadLine(f, s);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_STREQ(s, "");
  FileIO::ReadLn(f);
}

TEST_F(FileIOTest, ConsoleReadsAndWritesItsDevice) {
  std::string console = Path("console");
  MakeFile(console, "typed\n");
  FileIO::detail::SetConsoleDevice(console.c_str());
  FileIO::Init();
  char s[8];
  FileIO::ReadToken(FileIO::con, s);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_STREQ(s, "typed");
  FileIO::WriteString(FileIO::con, "shown");
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Init();  // releases the console stream, which flushes it
  // Output starts at the beginning of the device file and does not truncate it: the five letters
  // of "shown" replace those of "typed", and the old newline remains.
  EXPECT_EQ(Slurp(Path("console")), "shown\n");
}

TEST_F(FileIOTest, DeleteRemovesOnlyRealFiles) {
  File f = nullptr;
  FileIO::Open(f, Path("gone.txt"), true);
  FileIO::Delete(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(Exists(Path("gone.txt")));

  FileIO::Open(f, Path("gone.txt"), true);
  // With the file removed behind its back, Delete can still close it but has nothing to remove, so
  // Okay is false while the slot is released.
  std::filesystem::remove(Path("gone.txt"));
  FileIO::Delete(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);  // closed all the same
  EXPECT_EQ(FileIO::detail::Handles, 0u);

  for (File h : {FileIO::StdOut, FileIO::StdIn, FileIO::err, FileIO::con}) {
    File g = h;
    FileIO::Okay = true;
    FileIO::Delete(g);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(g, h);
  }
  testing::internal::CaptureStdout();
  FileIO::WriteString(FileIO::StdOut, "still open");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "still open");
}

TEST_F(FileIOTest, CloseAllClosesEveryOpenFile) {
  FileIO::Okay = true;
  FileIO::CloseAll();
  EXPECT_TRUE(FileIO::Okay);
  File a = nullptr, b = nullptr, c = nullptr;
  FileIO::Open(a, Path("a"), true);
  FileIO::Open(b, Path("b"), true);
  FileIO::Open(c, Path("c"), true);
  FileIO::WriteString(b, "buffered");
  // Closing the first file leaves a free slot ahead of two open ones, so CloseAll must not stop at
  // the first gap.
  FileIO::Close(a);
  FileIO::CloseAll();
  EXPECT_EQ(FileIO::detail::Handles, 0u);
  EXPECT_EQ(Slurp(Path("b")), "buffered");
  // Filling the whole pool shows that no slot stayed taken.
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
    File f = nullptr;
    FileIO::Open(f, Path("n" + std::to_string(i)), true);
    EXPECT_TRUE(FileIO::Okay) << i;
  }
}

}  // namespace
