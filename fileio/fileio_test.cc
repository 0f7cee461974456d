/*
 * Exercises the FileIO library through its public calls and a few detail hooks, comparing what
 * reaches the disk, the console or standard error with expected text, and checking the global Okay
 * flag after the calls. The fixture gives a test its own temporary folder and a fresh
 * FileIO::Init, and its helpers write a file through the library or open one with given contents.
 * Most tests are tables of cases walked by a loop, with SCOPED_TRACE naming the failing row. Okay
 * is shared by the whole library, so a test sets it to the opposite of the expected result where
 * an old value could hide a mistake. The second half runs the rename-based replacement tests
 * twice, with nameless and with named new files.
 */
#include "fileio/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "fileio/text.h"
#include "tests/scratch_folder.h"

namespace {

using FileIO::File;

// Whole files, read and written as the scratch folder does.
constexpr auto Slurp = ScratchFolder::Read;
constexpr auto MakeFile = ScratchFolder::Write;


// True for a file or a folder, and follows links, so a dangling link counts as missing.
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Counts the entries of /proc/self/fd. The folder being listed is itself open and is counted too,
// so the number is useful only when compared with another result of this function, as the leak
// checks do.
int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// The clock and calendar that the tests set.
int clockH, clockM, clockS, clockHs;
// Stands in for the system clock once passed to detail::SetClock. It reads the four globals at the
// time of the call, so a later SetTime moves the clock without installing the function again.
void FixedClock(int& h, int& m, int& s, int& hs) {
  h = clockH;
  m = clockM;
  s = clockS;
  hs = clockHs;
}
// Sets the time that FixedClock reports: hours, minutes, seconds and hundredths. Tests of elapsed
// time call it before Init, because Init takes the starting time.
void SetTime(int h, int m, int s, int hs) {
  clockH = h;
  clockM = m;
  clockS = s;
  clockHs = hs;
}
// Month and day are both below ten and differ, so a missing leading zero or a swapped order shows
// in the written date.
void FixedDate(int& year, int& month, int& day) {
  year = 2026;
  month = 3;
  day = 5;
}

// Shared base of the tests, and of ReplaceTest below. The library keeps its state in globals, so
// SetUp starts it anew and TearDown closes files and withdraws the hooks that a test may have
// installed.
class FileIOTest : public ::testing::Test {
 protected:
  // The template must be a writable array, since mkdtemp replaces the X characters in place. The
  // folder is known before Init runs, and Init leaves the file slots empty.
  void SetUp() override {
    char tmpl[] = "/tmp/fileio_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    FileIO::Init();
  }
  // Files are closed before the folder goes. Arguments, clock, calendar and console device are set
  // back for tests that replaced them, so that one test's settings do not reach the next.
  void TearDown() override {
    FileIO::CloseAll();
    FileIO::SetArgs(0, nullptr);
    FileIO::detail::SetClock(nullptr);
    FileIO::detail::SetCalendar(nullptr);
    FileIO::detail::SetConsoleDevice(nullptr);
    std::filesystem::remove_all(dir);
  }

  // Joins a name to the folder without checking it, so a name may hold a subfolder or end in a
  // slash, as in "x/Con" and "dir/".
  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // What body writes to a fresh file, read back after closing it.
  std::string Written(const std::function<void(File)>& body) {
    // The same name serves for each call and is opened as a new file, so a test may call this in a
    // loop without seeing earlier contents.
    std::string path = Path("out.txt");
    File f = nullptr;
    FileIO::Open(f, path, true);
    EXPECT_TRUE(FileIO::Okay);
    // A handle that did not open would make body fail in confusing ways; this text differs from
    // the expected outputs and names the cause.
    if (f == nullptr) return "<not opened>";
    body(f);
    // Close sets Okay for its own result. The value that body left is saved and put back, so
    // callers can check the write they asked for. Reading comes after Close because output may
    // still wait in the buffer until then.
    bool okay = FileIO::Okay;
    FileIO::Close(f);
    FileIO::Okay = okay;
    return Slurp(path);
  }

  // Puts content on disk directly, then opens it for reading through the library. The caller owns
  // the handle, though TearDown closes what is left open. A second reader in one test needs
  // another name, as the default would overwrite the first file.
  File Reader(std::string_view content, const std::string& name = "in.txt") {
    MakeFile(Path(name), content);
    File f = nullptr;
    FileIO::Open(f, Path(name), false);
    EXPECT_TRUE(FileIO::Okay);
    return f;
  }

  /// One number read from a file that holds input: the value and Okay.
  template <typename T>
  void ExpectNumber(void (*read)(File, T&), const std::string& input, T n, bool okay) {
    SCOPED_TRACE(input);
    // Init drops files left from an earlier case, so a failed case does not use up slots for those
    // after it.
    FileIO::Init();
    File f = Reader(input);
    // No case expects 99, so a reader that fails without storing its result is caught: failed
    // reads must set the number to 0.
    T got = 99;
    read(f, got);
    EXPECT_EQ(got, n);
    EXPECT_EQ(FileIO::Okay, okay);
    FileIO::Close(f);
  }

  std::string dir;
};

// ---- text output ----------------------------------------------------------

TEST_F(FileIOTest, WriteIntReservesOnePositionForTheSign) {
  // Width 0 gives one space before the number, so 5 becomes " 5" and -5 becomes " -5". Other
  // widths are minimums with spaces on the left: -5 in width 4 gets two, and 123 in width 2 is
  // written whole. INT_MIN takes 11 characters, so width 12 adds one space; it is in the table
  // because its magnitude does not fit a signed 32-bit integer.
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
    // Written restores the flag that WriteInt left, so the check on the next line is about the
    // write and not about Close.
    EXPECT_EQ(Written([&](File f) { FileIO::WriteInt(f, c.n, c.w); }), c.out);
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, WriteCardRightAlignsWithoutSignPosition) {
  // The same rules hold for unsigned numbers: width 0 puts one space in front, a larger width pads
  // on the left, and a smaller one does not cut. 4294967295 is the largest 32-bit value and must
  // not come out negative.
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
  // Unlike the number routines, the width here is exact: short text is padded on the right, long
  // text is cut, and zero or negative widths write nothing. Text ends at a NUL, so the three
  // characters a, NUL, b count as one and get two spaces in width 3.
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
  // Fields wider than 255 or 128 characters must come out complete. The padding is the width less
  // the text: 300 - 2 = 298, 260 - 2 = 258 and 129 - 1 = 128 spaces.
  EXPECT_EQ(Written([](File f) { FileIO::WriteText(f, "ab", 300); }), "ab" + std::string(298, ' '));
  EXPECT_EQ(Written([](File f) { FileIO::WriteInt(f, -7, 260); }), std::string(258, ' ') + "-7");
  EXPECT_EQ(Written([](File f) { FileIO::WriteCard(f, 7, 129); }), std::string(128, ' ') + "7");
}

TEST_F(FileIOTest, WriteStringStopsAtNulAndWritesAFullArrayWhole) {
  // This array has no terminating NUL, so its end is known from the view's length alone; reading
  // on past it would be out of bounds. The first string has a NUL inside and gives just "xy".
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
  // An empty string is a no-op for the flag too: a failure noted earlier must survive it, and so
  // must a success.
  for (bool before : {false, true}) {
    FileIO::Okay = before;
    FileIO::WriteString(f, "");
    EXPECT_EQ(FileIO::Okay, before);
  }
}

TEST_F(FileIOTest, WritingIsRefusedOnReadersStandardInputAndInvalidHandles) {
  File reader = Reader("abc");
  // The zeroed record looks like memory that could be a file, but no Open produced it, so the
  // library must refuse a handle that points to it.
  FileIO::FileRec fake{};  // a record that was never opened
  File handles[] = {reader, FileIO::StdIn, nullptr, File(&fake, 0)};
  for (File h : handles) {
    // Okay goes back to true before each call; otherwise the failure of the previous routine would
    // satisfy the next check.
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
  FileIO::Close(reader);
  // The refused writes must not have reached the file behind the reader, so its contents are
  // compared after closing.
  EXPECT_EQ(Slurp(Path("in.txt")), "abc");
}

TEST_F(FileIOTest, WriteBytesCutsToTheBufferAndRefusesConsoleAndError) {
  // The NUL is data here: block writes go by count and do not stop at it.
  const char buf[4] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(Written([&](File f) {
              FileIO::WriteBytes(f, buf, 3);
              EXPECT_TRUE(FileIO::Okay);
              // Asking for 10 bytes from a buffer of 4 writes those 4 and reports failure. With
              // the 3 bytes before it that makes 7, which is why the expected string is built with
              // an explicit length. A count of 0 writes nothing and succeeds.
              FileIO::WriteBytes(f, buf, 10);
              EXPECT_FALSE(FileIO::Okay);
              FileIO::WriteBytes(f, buf, 0);
              EXPECT_TRUE(FileIO::Okay);
            }),
            std::string("a\0ba\0bc", 7));
  // Block output is for files; the console and the error handle refuse even a single byte that the
  // buffer does hold.
  for (File h : {FileIO::con, FileIO::err}) {
    FileIO::Okay = true;
    FileIO::WriteBytes(h, buf, 1);
    EXPECT_FALSE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, OutputReachesTheFileWhenTheProcessQuits) {
  std::string path = Path("quit.txt");
  // EXPECT_EXIT runs the block in a child process, so the test itself survives. The file is not
  // closed in the block: QuitExecution has to bring the buffered text to disk before the process
  // ends with code 255.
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
  // The part after the last slash or colon decides, in either case of letters. An empty part means
  // the console as well, so both "" and a path ending in a slash give con. The folders in these
  // paths do not exist, which shows that the path is not looked up.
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
      // Okay starts false, so the success must come from Open. Both values of newFile are tried,
      // since a special name gives the same handle in either direction.
      FileIO::Okay = false;
      FileIO::Open(f, c.name, newFile);
      EXPECT_TRUE(FileIO::Okay);
      EXPECT_EQ(f, *c.expected);
    }
  }
  EXPECT_STREQ(FileIO::con->name, "CON");
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // The whole last part must match: "con.txt" is an ordinary file and gets a handle of its own.
  File f = nullptr;
  FileIO::Open(f, Path("con.txt"), true);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_NE(f, FileIO::con);
  EXPECT_TRUE(Exists(Path("con.txt")));
}

TEST_F(FileIOTest, OpeningTheConsoleClearsItsReadState) {
  // The flags are set by hand to the state left after reading to the end with a character pushed
  // back. Opening "con" must clear them, or the next read would deliver old input or report an end
  // at once.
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
  // The folder and 260 further characters are too long for a file name. Two of the names are
  // opened as new files and the missing one for reading, so both directions are covered.
  std::string longName = Path(std::string(260, 'n'));
  for (const std::string& name : {Path("missing.txt"), Path("nodir/x.txt"), longName}) {
    SCOPED_TRACE(name);
    // Starting from a valid handle shows that a failed Open stores null and does not merely leave
    // the variable alone.
    File f = FileIO::StdOut;
    testing::internal::CaptureStderr();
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
  // A writer counts as standing at the end of line and of file, so a loop that reads until the end
  // stops at once on it. A reader starts with those flags clear and output barred. Slots are given
  // out from the lowest free one, here 0 and then 1.
  EXPECT_TRUE(w->atEof && w->atEol && w->noInput && !w->noOutput && !w->textMode);
  EXPECT_TRUE(!r->atEof && !r->atEol && !r->noInput && r->noOutput && !r->textMode);
  EXPECT_EQ(w->slot, 0u);
  EXPECT_EQ(r->slot, 1u);
  EXPECT_EQ(std::string(r->name), Path("r.txt"));
}

TEST_F(FileIOTest, SixteenSlotsAndTheSeventeenthOpenFails) {
  // Fills the whole slot table. The contents of f0, f1 and so on do not matter; the handles are
  // kept so that one slot can be freed later.
  File files[FileIO::MaxFiles];
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
    FileIO::Open(files[i], Path("f" + std::to_string(i)), true);
    ASSERT_TRUE(FileIO::Okay) << i;
  }
  // An existing file keeps its contents, a missing one is not created; a
  // missing file to read fails quietly, as it does with slots to spare.
  MakeFile(Path("precious"), "data");
  // Taken after the table is full, so that a descriptor opened and then forgotten by a refused
  // Open shows as a difference at the end.
  int descriptors = OpenDescriptors();
  // The existing file opened as new is the delicate case: the lack of a slot must be noticed
  // before the file is emptied. The last row has an empty message because a missing file fails as
  // missing, not for want of a slot.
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

  // Closing one file in the middle makes slot 5 the one free place, and the next Open must find it
  // there.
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
  // The ways by which an open file can end. Close and Delete act on the handle passed in, while
  // CloseAll and Init know nothing of it, so the caller's variable still holds the old value
  // afterwards.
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
    // Close and Delete store null in their argument, so the stale handle has to be a copy made
    // beforehand.
    File keep = a;
    c.end(a);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    File b = nullptr;
    FileIO::Open(b, Path("second"), true);
    ASSERT_TRUE(FileIO::Okay);
    // This is the condition the test depends on: both handles point to the same record, so a check
    // of the record alone would accept the old one. The handle must carry something more that
    // tells the two openings apart.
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
    // These take the handle by reference and would store null on success, so each gets a fresh
    // copy. A refusal must leave that copy as it was.
    for (void (*end)(File&) : {FileIO::Rewrite, FileIO::Delete, FileIO::Close}) {
      File k = keep;
      FileIO::Okay = true;
      end(k);
      EXPECT_FALSE(FileIO::Okay);
      EXPECT_EQ(k, keep);
    }

    // The newer file still takes output, and "b" is its whole content: none of the refused writes
    // with x or 1 got into it. Closing it also frees the slot for the next case.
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
    // Refusal leaves the handle unchanged, in contrast to a real close, which sets it to null even
    // when the last output fails.
    FileIO::Close(f);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, h);
  }
  // The refused Close must not have shut standard output behind the scenes, so one character is
  // sent through it.
  testing::internal::CaptureStdout();
  FileIO::Write(FileIO::StdOut, 'x');
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x");
}

TEST_F(FileIOTest, CloseReportsOutputThatCouldNotBeWritten) {
  // The device /dev/full accepts being opened and fails writes for lack of space, but it does not
  // exist on every system.
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  File f = nullptr;
  FileIO::Open(f, "/dev/full", true);
  ASSERT_TRUE(FileIO::Okay);
  // Four characters stay in the buffer, so the failure first shows when Close flushes them. Close
  // must report it and still release the handle.
  FileIO::WriteString(f, "lost");
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
}

TEST_F(FileIOTest, InitRunsAgainWithoutLeakingDescriptors) {
  std::string console = Path("console");
  MakeFile(console, "");
  FileIO::detail::SetConsoleDevice(console.c_str());
  // The count is taken after the console device has been opened once. If a later Init opened it
  // again without closing the old stream, the number would grow with each round.
  FileIO::Init();
  int before = OpenDescriptors();
  for (int i = 0; i < 5; ++i) FileIO::Init();
  EXPECT_EQ(OpenDescriptors(), before);
  // Init leaves Okay false, so code that needs a true flag has to set it or make a successful call
  // first.
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::EOFChar, 4);
  EXPECT_EQ(FileIO::detail::Handles, 0u);
}

TEST_F(FileIOTest, ConsoleWithoutTerminalDoesNothing) {
  // With a device that cannot be opened, con must still be a valid handle and detail::res holds a
  // nonzero result. Opening "con" then succeeds, and it is the reads and writes that fail.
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
  char s[8] = "old";
  FileIO::ReadLine(f, s);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_STREQ(s, "");
  // Nothing is checked afterwards: the point is that skipping to a line end returns although no
  // line end can arrive.
  FileIO::ReadLn(f);
}

TEST_F(FileIOTest, ConsoleReadsAndWritesItsDevice) {
  std::string console = Path("console");
  // An ordinary file plays the terminal, so typed input can be prepared and the output read back.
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
  // Reading and writing keep separate positions. "shown" goes to the start of the file and covers
  // the five letters of "typed", which leaves the old line feed as the sixth character.
  EXPECT_EQ(Slurp(Path("console")), "shown\n");
}

// ---- command line, names and texts -------------------------------------------

TEST_F(FileIOTest, NextParameterTakesOneTokenPerArgument) {
  // Exactly as long as the 256-character buffer it is read into, so it fills it with no room for a
  // NUL.
  std::string longArg(256, 'x');
  std::string args[] = {"prog", "  abc def", "", "   ", longArg, "tail"};
  // Follows the layout of main's argv, with a null pointer after the last argument. The pointers
  // lead into args, which must outlive the calls to NextParameter.
  char* argv[std::size(args) + 1];
  for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
  argv[std::size(args)] = nullptr;
  FileIO::SetArgs(static_cast<int>(std::size(args)), argv);
  FileIO::Init();
  FileIO::Okay = true;

  // The program name is skipped. Leading spaces are dropped and the token ends at the next space,
  // so "  abc def" gives "abc" and "def" is lost, not kept for the next call. Empty and blank
  // arguments give an empty text, "tail" is cut to three characters, and the two calls beyond the
  // last argument give empty texts too.
  struct Case {
    std::size_t size;
    std::string expected;
  } cases[] = {{16, "abc"}, {16, ""}, {16, ""}, {256, longArg}, {3, "tai"}, {16, ""}, {16, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::array<char, 300> buf;
    buf.fill('#');
    FileIO::NextParameter(std::span<char>(buf.data(), c.size));
    EXPECT_EQ(std::string(TextView(std::span<const char>(buf.data(), c.size))), c.expected);
    EXPECT_EQ(buf[c.size], '#');  // nothing written behind the array
  }
  EXPECT_TRUE(FileIO::Okay);
}

TEST_F(FileIOTest, ExtractFileNameTakesThePartAfterTheLastSeparator) {
  // Slash and colon separate, a backslash does not. A path that ends in a separator has an empty
  // name, and the old contents of the destination must be overwritten to show it.
  struct Case {
    const char *full, *name;
  } cases[] = {{"src/prog.mod", "prog.mod"}, {"a:b/c.txt", "c.txt"}, {"prog", "prog"}, {"dir/", ""},
               {"a\\b", "a\\b"},            {"x:y", "y"},             {"", ""}};
  // The routine works on text alone and must not touch Okay, whichever value it has.
  for (bool okay : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.full);
      char name[16] = "garbage";
      FileIO::Okay = okay;
      FileIO::ExtractFileName(c.full, name);
      EXPECT_STREQ(name, c.name);
      EXPECT_EQ(FileIO::Okay, okay);
    }
  }
  // A result that fills the array has no NUL, so it is compared by length and not as a C string.
  char cut[3];
  FileIO::ExtractFileName("d/abcdef", cut);
  EXPECT_EQ(std::string_view(cut, 3), "abc");
}

TEST_F(FileIOTest, CompareOrdersByCharacterCode) {
  // The result is exactly -1, 0 or 1. A text that is a prefix of the other comes first, and texts
  // end at a NUL, so "ab", NUL, "x" equals "ab". Characters compare as unsigned: 0xE9 comes after
  // z although it is negative as a signed char.
  struct Case {
    std::string_view a, b;
    int result;
  } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1}, {"abc", "ab", 1},
               {"", "", 0},       {"B", "a", -1},     {"\xe9", "z", 1},  {{"ab\0x", 4}, "ab", 0}};
  FileIO::Okay = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(FileIO::Compare(c.a, c.b), c.result);
  }
  EXPECT_TRUE(FileIO::Okay);
}

TEST_F(FileIOTest, ExtensionsAreReplacedOrAppended) {
  // The two routines differ in one row: a name that ends in a dot keeps its empty extension with
  // AppendExtension, while ChangeExtension fills it in. The extension starts at the last dot of
  // the last path part, so the dot in "old.d/prog" does not count, and ".profile" is extension
  // throughout. A dot given with the new extension is not doubled, and an empty extension removes
  // the dot.
  struct Case {
    const char *old, *ext, *changed, *appended;
  } cases[] = {
      {"prog.mod", "LST", "prog.LST", "prog.LST"},
      {"prog", "LST", "prog.LST", "prog.LST"},
      {"src/prog.mod", "LST", "src/prog.LST", "src/prog.LST"},
      {"prog.", "LST", "prog.LST", "prog."},
      {"prog.mod", "", "prog", "prog"},
      {"old.d/prog", "LST", "old.d/prog.LST", "old.d/prog.LST"},
      {".profile", "txt", ".txt", ".txt"},
      {"prog.mod", ".LST", "prog.LST", "prog.LST"},
      {"a:b.c", "x", "a:b.x", "a:b.x"},
      {"lib.v2.mod", "LST", "lib.v2.LST", "lib.v2.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old) + " + " + c.ext);
    char out[32];
    FileIO::ChangeExtension(c.old, c.ext, out);
    EXPECT_STREQ(out, c.changed);
    FileIO::AppendExtension(c.old, c.ext, out);
    EXPECT_STREQ(out, c.appended);
  }
  // Source and destination may be the same array, so the old name must not be destroyed before it
  // has been read.
  char same[32] = "dir/prog.mod";
  FileIO::ChangeExtension(TextView(same), "LST", same);
  EXPECT_STREQ(same, "dir/prog.LST");
  // The result "d/prog.LST" is cut to the first six characters, which drops the extension and
  // leaves no room for a NUL.
  char small[6];
  FileIO::ChangeExtension("d/prog.mod", "LST", small);
  EXPECT_EQ(std::string_view(small, 6), "d/prog");
}

TEST_F(FileIOTest, ExtractDirectoryKeepsTheLastSeparator) {
  // The separator stays, so directory and file name joined give the full path again. A path
  // without a separator has an empty directory.
  struct Case {
    const char *full, *dir;
  } cases[] = {{"a:b/c.txt", "a:b/"}, {"c.txt", ""}, {"/x", "/"}, {"d/", "d/"}, {"a:b", "a:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    char out[16] = "garbage";
    FileIO::ExtractDirectory(c.full, out);
    EXPECT_STREQ(out, c.dir);
  }
  char cut[2];
  FileIO::ExtractDirectory("abc/d", cut);
  EXPECT_EQ(std::string_view(cut, 2), "ab");
}

TEST_F(FileIOTest, TextRoutinesCutToTheirDestination) {
  // Together 400 characters go into 257: the 200 of the first text and 57 of the second. The array
  // is longer than the span, so the mark at index 257 shows that nothing was written beyond it.
  std::string a(200, 'a'), b(200, 'b');
  std::array<char, 260> big;
  big.fill('#');
  FileIO::Concat(a, b, std::span<char>(big.data(), 257));
  EXPECT_EQ(std::string_view(big.data(), 257), a + b.substr(0, 57));
  EXPECT_EQ(big[257], '#');

  char buf[8] = "ab";
  FileIO::Concat(TextView(buf), "cd", buf);
  EXPECT_STREQ(buf, "abcd");
  // Here the second source lies where the first one is written, so it has to move up by one place
  // before "x" covers its first letter.
  FileIO::Concat("x", TextView(buf), buf);
  EXPECT_STREQ(buf, "xabcd");

  char three[3];
  FileIO::Assign("abcdef", three);
  EXPECT_EQ(std::string_view(three, 3), "abc");
  EXPECT_EQ(FileIO::SLENGTH(std::string_view(three, 3)), 3u);
  // A text shorter than the array gets a NUL, which hides what is left of "abc".
  FileIO::Assign("z", three);
  EXPECT_STREQ(three, "z");

  // Positions count from 0. A count that reaches past the end takes what there is, so start 2 and
  // count 10 give the last four letters, and a start at or beyond the length gives an empty text.
  struct Case {
    std::uint32_t start, count;
    const char* out;
  } extracts[] = {{0, 3, "abc"}, {2, 10, "cdef"}, {6, 1, ""}, {9, 1, ""}, {1, 0, ""}};
  for (const Case& c : extracts) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    char out[8] = "garbage";
    FileIO::Extract("abcdef", c.start, c.count, out);
    EXPECT_STREQ(out, c.out);
  }

  EXPECT_EQ(FileIO::SLENGTH("abc"), 3u);
  EXPECT_EQ(FileIO::SLENGTH(std::string_view("ab\0c", 4)), 2u);
  EXPECT_EQ(FileIO::ORDL(-7) + FileIO::INTL(7) + FileIO::INT(3), 3);
}

// Either source may lie anywhere in the destination, even each where the other
// goes; the result is what copies of the sources would give.
TEST_F(FileIOTest, ConcatIsRightForAnyOverlapOfSourcesAndDestination) {
  struct Part {
    int at;            // the destination's own text from this index, or -1
    std::string text;  // the text when at is -1
  };
  struct Case {
    std::string before;
    std::size_t size;
    Part a, b;
    // In the last row 299 b's are followed by the whole old text of 599 characters. Cut to 600,
    // that leaves 299 b's, 300 a's and one more b, with no room for a NUL. Its length also goes
    // beyond what a small fixed copy buffer could hold.
    std::string after;  // the whole result, cut to size
  } cases[] = {
      {"abc", 10, {1, ""}, {-1, "X"}, "bcX"},
      {"abcd", 10, {2, ""}, {0, ""}, "cdabcd"},
      {"abcd", 10, {-1, "X"}, {1, ""}, "Xbcd"},
      {"abcd", 10, {1, ""}, {2, ""}, "bcdcd"},
      {"ab", 10, {0, ""}, {0, ""}, "abab"},
      {"abcdefgh", 10, {4, ""}, {0, ""}, "efghabcdef"},
      {"abcdefgh", 10, {0, ""}, {6, ""}, "abcdefghgh"},
      {std::string(300, 'a') + std::string(299, 'b'), 600, {300, ""}, {0, ""},
       std::string(299, 'b') + std::string(300, 'a') + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 10) + " " + std::to_string(c.a.at) + " " + std::to_string(c.b.at));
    std::vector<char> buf(c.size, '\0');
    std::copy(c.before.begin(), c.before.end(), buf.begin());
    // Must be called after the old text is in buf, because it measures that text up to its NUL.
    // The view points into buf itself, and that is what makes the source overlap the destination.
    auto view = [&](const Part& p) { return p.at < 0 ? std::string_view(p.text) : TextView(buf).substr(p.at); };
    FileIO::Concat(view(c.a), view(c.b), buf);
    EXPECT_EQ(std::string(TextView(buf)), c.after);
  }
  // The routines built on the same copies keep the same promise.
  char name[16] = "d/prog.mod";
  // Both sources lie in the destination: "prog.mod" from index 2 and "mod" from index 7. The
  // result moves to index 0 and runs over both of them.
  FileIO::ChangeExtension(TextView(name).substr(2), TextView(name).substr(7), name);
  EXPECT_STREQ(name, "prog.mod");
  char part[10] = "abcdef";
  // Takes "cde" from index 2 and writes it at index 1, with a NUL behind it at index 4, so the
  // array reads "acde".
  FileIO::Extract(TextView(part), 2, 3, std::span<char>(part).subspan(1));
  EXPECT_STREQ(part, "acde");
}

TEST_F(FileIOTest, GetEnvCopiesTheValueCut) {
  setenv("FILEIO_TEST_VAR", "value", 1);
  unsetenv("FILEIO_TEST_UNSET");
  char out[16] = "garbage";
  FileIO::GetEnv("FILEIO_TEST_VAR", out);
  EXPECT_STREQ(out, "value");
  char cut[3];
  FileIO::GetEnv("FILEIO_TEST_VAR", cut);
  EXPECT_EQ(std::string_view(cut, 3), "val");
  FileIO::GetEnv("FILEIO_TEST_UNSET", out);
  EXPECT_STREQ(out, "");
  // The name must match as a whole. A shorter name that the variable merely begins with, and one
  // that runs on into the value, are both unknown and give an empty text.
  FileIO::GetEnv("FILEIO_TEST_VA", out);
  EXPECT_STREQ(out, "");
  FileIO::GetEnv("FILEIO_TEST_VAR=v", out);
  EXPECT_STREQ(out, "");
}

TEST_F(FileIOTest, SearchFileTriesTheEntriesInOrder) {
  for (const char* d : {"one", "two", "three"}) std::filesystem::create_directory(Path(d));
  MakeFile(Path("two/probe.fileio"), "two");
  MakeFile(Path("three/probe.fileio"), "three");
  // If an empty entry were joined with a slash, it would name this file in the root folder, so the
  // test needs it to be absent.
  ASSERT_FALSE(Exists("/probe.fileio"));
  // Sets the variable, searches for reading and returns the content of the file found, which tells
  // the folders apart. The lower-case name shows that the variable is looked up in capitals. A
  // failure has to store null; anything else gives a text that no case expects.
  auto found = [&](const std::string& value, const std::string& name = "probe.fileio") {
    setenv("FILEIO_SEARCH", value.c_str(), 1);
    File f = FileIO::StdOut;
    FileIO::SearchFile(f, "fileio_search", name, false);
    if (!FileIO::Okay) return std::string(f == nullptr ? "<none>" : "<bad handle>");
    std::string content = Slurp(f->name);
    FileIO::Close(f);
    return content;
  };
  EXPECT_EQ(found(Path("one") + "::" + Path("two") + "/:" + Path("three")), "two");
  EXPECT_EQ(found(Path("one") + "::" + Path("three")), "three");
  EXPECT_EQ(found(Path("one") + ":" + Path("one")), "<none>");
  // Paths that do not fit their 257 characters are cut and never open.
  std::string longName(50, 'n');
  MakeFile(Path("three/" + longName), "long");
  // The first folder with a slash and the name comes to 210 + 1 + 50 = 261 characters and is
  // passed over, while the same name in the last folder fits and is found.
  EXPECT_EQ(found(std::string(210, 'd') + ":" + Path("three"), longName), "long");
  EXPECT_EQ(found(Path("three") + "/" + std::string(300, 'd')), "<none>");
  EXPECT_EQ(found(std::string(300, 'd') + ":" + Path("three")), "<none>");  // the value is cut
  unsetenv("FILEIO_SEARCH");
  File f = FileIO::StdOut;
  FileIO::SearchFile(f, "fileio_search", "probe.fileio", false);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);

  // For a new file the first folder that accepts it wins: it is made in "one" and the search
  // stops, so "two" stays without it.
  setenv("FILEIO_SEARCH", (Path("one") + ":" + Path("two")).c_str(), 1);
  FileIO::SearchFile(f, "FILEIO_SEARCH", "made.fileio", true);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Close(f);
  EXPECT_TRUE(Exists(Path("one/made.fileio")));
  EXPECT_FALSE(Exists(Path("two/made.fileio")));
  unsetenv("FILEIO_SEARCH");
}

// A path too long for its buffer names another file, another folder or even
// the console once cut: such an entry is skipped, and a value too long for its
// buffer loses the entry that would be cut.
TEST_F(FileIOTest, SearchFileNeverTriesACutPath) {
  // "tw" and "d1" are what "two" and "d12" become when the last character is cut off. They exist
  // so that a search using the cut path would succeed visibly.
  for (const char* d : {"tw", "two", "d1"}) std::filesystem::create_directory(Path(d));
  MakeFile(Path("tw/probe.fileio"), "tw");
  MakeFile(Path("two/probe.fileio"), "two");
  // Fills the value up so that it is size characters long, last entry included.
  auto value = [](std::size_t size, const std::string& last) {
    std::string pad = "/nonexistent.fileio/";
    pad += std::string(size - pad.size() - 1 - last.size(), 'p');
    return pad + ":" + last;
  };
  // With "/" behind it, a folder of 252 characters leaves room for three more.
  std::string folder = Path(std::string(251 - dir.size(), 'd'));
  ASSERT_EQ(folder.size(), 252u);
  // The first two names begin with "err" and "con", so a cut after three characters would give a
  // special handle and seem to succeed. A value of 257 characters still keeps its last entry, and
  // one of 258 loses it whole.
  struct Case {
    const char* name;
    std::string value, fileName;
    bool newFile;
    const char* found;  // the content read, or "" when nothing opens
  } cases[] = {
      {"a long folder and a standard-error name", folder, "errors.log", true, ""},
      {"a long folder and a console name", folder, "config.txt", false, ""},
      {"the value ends just after the last entry", value(257, Path("two")) + ":more", "probe.fileio", false, "two"},
      {"the value would cut the last entry", value(258, Path("two")), "probe.fileio", false, ""},
      {"the value would cut a folder to create in", value(258, Path("d12")), "out.txt", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("FILEIO_SEARCH", c.value.c_str(), 1);
    File f = FileIO::StdOut;
    testing::internal::CaptureStderr();
    FileIO::SearchFile(f, "FILEIO_SEARCH", c.fileName, c.newFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (*c.found == '\0') {
      EXPECT_FALSE(FileIO::Okay);
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_TRUE(FileIO::Okay);
    EXPECT_EQ(Slurp(f->name), c.found);
    FileIO::Close(f);
  }
  // The last case asks for a new file in "d12", which does not exist. A file in "d1" would mean
  // that the cut entry had been used.
  EXPECT_TRUE(std::filesystem::is_empty(Path("d1")));
  unsetenv("FILEIO_SEARCH");
}

TEST_F(FileIOTest, DeleteRemovesOnlyRealFiles) {
  File f = nullptr;
  FileIO::Open(f, Path("gone.txt"), true);
  FileIO::Delete(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(Exists(Path("gone.txt")));

  FileIO::Open(f, Path("gone.txt"), true);
  // The file disappears behind the library's back, so closing succeeds and removing fails. Delete
  // reports that but still gives up the handle and its slot.
  std::filesystem::remove(Path("gone.txt"));
  FileIO::Delete(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);  // closed all the same
  EXPECT_EQ(FileIO::detail::Handles, 0u);

  for (File h : {FileIO::StdOut, FileIO::StdIn, FileIO::err, FileIO::con}) {
    // Delete takes its argument by reference, so a copy is passed and then compared with the
    // original, to show that a refusal leaves it alone.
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
  // With no file open this must leave Okay as it is.
  FileIO::CloseAll();
  EXPECT_TRUE(FileIO::Okay);
  File a = nullptr, b = nullptr, c = nullptr;
  FileIO::Open(a, Path("a"), true);
  FileIO::Open(b, Path("b"), true);
  FileIO::Open(c, Path("c"), true);
  FileIO::WriteString(b, "buffered");
  // One file is already closed when CloseAll runs, so it meets a free slot between open ones and
  // has to pass over it.
  FileIO::Close(a);
  FileIO::CloseAll();
  EXPECT_EQ(FileIO::detail::Handles, 0u);
  EXPECT_EQ(Slurp(Path("b")), "buffered");
  // Opening MaxFiles files in a row works only if no slot is still taken by the earlier three.
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
    File f = nullptr;
    FileIO::Open(f, Path("n" + std::to_string(i)), true);
    EXPECT_TRUE(FileIO::Okay) << i;
  }
}

// ---- block reads -------------------------------------------------------------

TEST_F(FileIOTest, ReadBytesReportsFullShortAndEmptyReads) {
  File f = Reader("hello");
  // The length is passed in as the request and comes back as the count. From "hello", 3 bytes
  // leave two, so a request for 5 gives "lo" with Okay false, and the next gives nothing. A
  // request for 0 succeeds.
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
  // The buffer limits the read as well: of 10 bytes asked for, 4 are delivered and Okay is false,
  // although the file holds more.
  char small[4];
  std::uint32_t len = 10;
  FileIO::ReadBytes(g, small, len);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(len, 4u);
  EXPECT_EQ(std::string_view(small, 4), "abcd");
}

TEST_F(FileIOTest, ReadBytesIsRefusedOnConsoleWritersAndInvalidHandles) {
  File w = nullptr;
  FileIO::Open(w, Path("w"), true);
  // Cleared by hand so that the check after the loop shows the refused read setting it again.
  w->atEof = false;
  File handles[] = {w, FileIO::con, FileIO::StdOut, nullptr};
  for (File h : handles) {
    char buf[4];
    std::uint32_t len = 4;
    FileIO::Okay = true;
    FileIO::ReadBytes(h, buf, len);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(len, 0u);
  }
  EXPECT_TRUE(w->atEof);
}

// ---- character and text input --------------------------------------------------

TEST_F(FileIOTest, ReadDeliversCharactersThenStickyEnd) {
  File f = Reader("A\nB");
  // A line feed is delivered as a character and turns EndOfLine on until the next one. At the end
  // the character is NUL and both conditions hold, and the repeated last row shows that further
  // reads change nothing.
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
    EXPECT_EQ(FileIO::EndOfLine(f), s.eol);
    EXPECT_EQ(FileIO::EndOfFile(f), s.eof);
    // EndOfLine and EndOfFile set Okay to true on a valid reader, even straight after a failed
    // Read, so a read's result must be checked before they are called.
    EXPECT_TRUE(FileIO::Okay);
  }
}

TEST_F(FileIOTest, RawBytesPassUnchangedExceptEndMarkers) {
  // A NUL is delivered with success and ends the input after it, while character 4 ends it without
  // being delivered. Carriage returns pass, and 0xFF must not be taken for the end. The literal
  // with 4 is split because the b behind it would otherwise belong to the hex escape.
  struct Case {
    std::string content, delivered;
  } cases[] = {{"a\r\nb", "a\r\nb"}, {std::string("a\0b", 3), std::string("a\0", 2)}, {"a\x04" "b", "a"}, {"\xff", "\xff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    FileIO::Init();
    File f = Reader(c.content);
    std::string got;
    char ch = '\0';
    // The limit of 8 is above the longest content, so a reader that failed to find the end would
    // give a wrong text and not hang the test.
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
  // Takes back one character without moving the file: the next Read gives A again, and the one
  // after it goes on with B.
  FileIO::ReadAgain(f);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'A');
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'B');
}

TEST_F(FileIOTest, TextReadersTakeTheirCharactersAndPushBackTheTerminator) {
  enum Kind { String, Line, Token };
  // A token skips blanks, tabs and line feeds in front. ReadString skips blanks but stops at a tab
  // and keeps blanks inside the text, and ReadLine skips nothing. Backspace and 0x7F remove the
  // last character, and on an empty text they do nothing, so three of them after "ab" leave it
  // empty. An empty result means Okay false, even for an empty line, where the line feed stays
  // unread.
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
    // The marks make a missing NUL visible, as the comparison would run on into them.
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
  // The span covers three of the four characters, so the last mark must survive. The letters that
  // do not fit are read and dropped: the next character is the line feed, not d.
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
  // The line feed pushed back by ReadToken counts as the end of this line, so ReadLn takes that
  // one and stops. The following Read meets the empty line's own line feed.
  FileIO::ReadLn(f);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, '\n');
  FileIO::ReadLn(f);  // at a line end already: reads nothing
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'z');
  FileIO::ReadLn(f);
  FileIO::Read(f, ch);
  EXPECT_FALSE(FileIO::Okay);
}

TEST_F(FileIOTest, ReadIntAcceptsSignedWholeNumbers) {
  // The range is symmetric, so -2147483648 is refused though it fits the type. A token with a
  // foreign character or no digits fails as a whole and gives 0. A token may have 80 characters:
  // 79 zeros and a 5 are read as 5, and one more zero makes it fail.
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
  for (const Case& c : cases) ExpectNumber<std::int32_t>(FileIO::ReadInt, c.input, c.n, c.okay);
}

TEST_F(FileIOTest, ReadCardAcceptsUnsignedWholeNumbers) {
  // No sign is accepted, not even a plus. 4294967295 is the largest value, and the next number
  // must fail and not wrap round to 0.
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
  // The blank after 12 was left unread by ReadInt. The second reader skips it as leading space and
  // leaves the line feed in turn.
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
    // The destinations start with other values, so the test sees that a refused read clears them:
    // the character to NUL, the text to empty and the number to 0.
    FileIO::Read(h, ch);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(ch, '\0');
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
    // On a handle that cannot be read the answer is true, so a loop that runs until the end stops;
    // Okay tells this apart from a real end.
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
  // The length includes text that may still wait in the buffer, and asking for it must not move
  // the position, which stays at 11.
  EXPECT_EQ(FileIO::Length(f), 11u);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(FileIO::GetPos(f), 11u);
  // Writing after a move replaces characters in place: W covers the one at index 6 and the
  // position becomes 7. Reset goes back to 0 without emptying the file, so H replaces the first
  // letter.
  FileIO::SetPos(f, 6);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Write(f, 'W');
  EXPECT_EQ(FileIO::GetPos(f), 7u);
  FileIO::Reset(f);
  EXPECT_TRUE(FileIO::Okay);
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
  // The end state is sticky for reads, so SetPos has to clear it, or the character at index 1
  // would not be delivered.
  FileIO::SetPos(f, 1);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Read(f, ch);
  EXPECT_EQ(ch, 'b');
  // A character is waiting to be read again when Reset is called. It must be dropped, since the
  // next Read has to give a from the start and not b.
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
  // The handle was opened for reading. Rewrite turns it into a writer, with the same flags as a
  // new file and without the characters already read or pushed back.
  FileIO::Rewrite(f);
  EXPECT_TRUE(FileIO::Okay);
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
  // An open file survives the removal of its folder, but its path no longer leads anywhere.
  // Rewrite has to open that path again, and when this fails it may not leave a half-open handle
  // or an occupied slot.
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
    // Rewrite may store null in its argument, so it gets a copy. A refused handle must come back
    // unchanged.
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
  SetTime(9, 59, 59, 95);
  // The clock is installed and set before Init, because Init takes the starting time for both the
  // elapsed and the execution time.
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
  // Execution time counts from Init: 60.05 s after 9:59:59.95. It does not start a new lap, as the
  // next line still measures 47.05 s from 10:00:12.95.
  EXPECT_EQ(Written([](File f) { FileIO::WriteExecutionTime(f); }), "Execution time: 60.05 s\n");
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 47.05 s\n");
}

TEST_F(FileIOTest, ElapsedTimeCrossesMidnightOnce) {
  FileIO::detail::SetClock(FixedClock);
  SetTime(23, 59, 58, 50);
  FileIO::Init();
  // The clock now shows less than before, which means that midnight has passed: 1.50 s up to it
  // and 1.25 s after it make 2.75 s. The next lap is 2.00 s, so the day must be added once and not
  // again, and the total is 4.75 s.
  SetTime(0, 0, 1, 25);
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 2.75 s\n");
  SetTime(0, 0, 3, 25);
  EXPECT_EQ(Written([](File f) { FileIO::WriteElapsedTime(f); }), "Elapsed time: 2.00 s\n");
  EXPECT_EQ(Written([](File f) { FileIO::WriteExecutionTime(f); }), "Execution time: 4.75 s\n");
}

TEST_F(FileIOTest, DateAndTimeOfDayAreWrittenWithTwoDigits) {
  FileIO::detail::SetClock(FixedClock);
  FileIO::detail::SetCalendar(FixedDate);
  SetTime(9, 5, 30, 12);
  EXPECT_EQ(Written([](File f) { FileIO::WriteTime(f); }), "09:05:30");
  // Day comes first, then month, both filled up to two digits.
  EXPECT_EQ(Written([](File f) { FileIO::WriteDate(f); }), "05/03/2026");
  // Standard input cannot be written, and the four routines must pass on the failure of the writes
  // beneath them.
  for (auto write : {FileIO::WriteTime, FileIO::WriteDate, FileIO::WriteElapsedTime, FileIO::WriteExecutionTime}) {
    FileIO::Okay = true;
    write(FileIO::StdIn);
    EXPECT_FALSE(FileIO::Okay);
  }
}

}  // namespace

// ---- replacement by rename (replace.h) and the own output buffer -------------

namespace {

// The file library's fixture, with the folder's entries to see new files.
// Each test runs twice: with new files made without a name where the folder's
// file system allows it, and with new files made under a random name.
class ReplaceTest : public FileIOTest, public testing::WithParamInterface<bool> {
 protected:
  // The base runs first because the probe needs the folder. Opening with O_TMPFILE succeeds only
  // where the file system supports nameless files, so anonymous is true when the parameter asks
  // for them and they can be had. The probe file has no name and vanishes on close.
  void SetUp() override {
    FileIOTest::SetUp();
    FileIO::detail::UseAnonymousFiles(GetParam());
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    anonymous = GetParam() && fd >= 0;
    if (fd >= 0) close(fd);
  }
  // The switch is global to the library, so it goes back to true before other tests run.
  void TearDown() override {
    FileIO::detail::UseAnonymousFiles(true);
    FileIOTest::TearDown();
  }
  // Sorted, because a directory is listed in no particular order and the tests compare whole
  // lists.
  std::vector<std::string> Entries() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  // The folder's entries while a replacement is open: its new file shows
  // only where it was made under a name.
  std::size_t WhileOpen(std::size_t others) const { return others + (anonymous ? 0 : 1); }

  // Whether a replacement's new file is expected to be invisible in this run; WhileOpen uses it.
  bool anonymous = false;
};

// Gives the two runs readable names in the test output.
INSTANTIATE_TEST_SUITE_P(NewFiles, ReplaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Anonymous" : "Named"; });

TEST_P(ReplaceTest, WritesBesideAndRenamesOverALinkWithoutTouchingItsTarget) {
  MakeFile(Path("target"), "keep");
  // The link is relative, so it leads to "target" in the same folder. Opening "out" for writing in
  // the usual way would follow it and overwrite that file.
  std::filesystem::create_symlink("target", Path("out"));
  File f = nullptr;
  FileIO::OpenReplacement(f, Path("out"));
  ASSERT_TRUE(FileIO::Okay);
  std::string big(200000, 'x');  // more than one block of the buffer
  FileIO::WriteString(f, big);
  FileIO::Write(f, '!');
  // Part of the large text has already been written by now, and it must have gone into the new
  // file, not through the link.
  EXPECT_EQ(Slurp(Path("target")), "keep");
  EXPECT_EQ(Entries().size(), WhileOpen(2));  // target, out and the new file
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  // The rename puts an ordinary file in the place of the link itself, and the new file's temporary
  // name, if it had one, is gone.
  EXPECT_FALSE(std::filesystem::is_symlink(Path("out")));
  EXPECT_EQ(Slurp(Path("out")), big + "!");
  EXPECT_EQ(Slurp(Path("target")), "keep");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out", "target"}));
  EXPECT_EQ(FileIO::Failures(), 0u);
}

TEST_P(ReplaceTest, DiscardAndAProtectedFileLeaveTheOldContents) {
  MakeFile(Path("old"), "previous");
  File f = nullptr;
  FileIO::OpenReplacement(f, Path("old"));
  FileIO::WriteString(f, "new");
  // Gives up the new file: the handle becomes null and the old contents stay.
  FileIO::Discard(f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(Slurp(Path("old")), "previous");
  File src = nullptr;
  FileIO::Open(src, Path("old"), false);
  FileIO::Protect(src);
  // A hard link is the same file under a second name. Protection given through "old" must
  // therefore also stop a replacement of "alias", which a comparison of names would miss.
  std::filesystem::create_hard_link(Path("old"), Path("alias"));
  FileIO::OpenReplacement(f, Path("alias"));
  FileIO::WriteString(f, "new");
  FileIO::Close(f);
  // The refusal is reported at Close, which counts it as a failure and leaves no new file behind
  // in the folder.
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::Failures(), 1u);
  EXPECT_EQ(Slurp(Path("old")), "previous");
  EXPECT_EQ(Slurp(Path("alias")), "previous");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"alias", "old"}));
}

// Rewrite empties the replacement's own new file, and the old file stays
// until Close. A failure to empty it is reported at Close.
TEST_P(ReplaceTest, RewriteEmptiesTheNewFileInPlace) {
  MakeFile(Path("out"), "previous");
  File f = nullptr;
  FileIO::OpenReplacement(f, Path("out"));
  FileIO::WriteString(f, std::string(100000, 'x'));  // one block is out, the rest waits
  FileIO::Rewrite(f);
  EXPECT_TRUE(FileIO::Okay);
  ASSERT_NE(f, nullptr);
  FileIO::WriteString(f, "new");
  EXPECT_EQ(Slurp(Path("out")), "previous");
  // Emptying happens in the same new file; making a second one would show here as an extra entry
  // in the named run.
  EXPECT_EQ(Entries().size(), WhileOpen(1));  // out and the one new file
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(Slurp(Path("out")), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out"}));

  FileIO::OpenReplacement(f, Path("out"));
  FileIO::WriteString(f, "lost");
  // Closes the descriptor beneath the stream, so that emptying fails with EBADF. Nothing that
  // opens a file may come between this and Rewrite, as it could be given the same number.
  close(fileno(f->channel));  // the descriptor is gone: the file cannot be emptied
  FileIO::Rewrite(f);
  EXPECT_FALSE(FileIO::Okay);
  // In contrast to an ordinary file that cannot be reopened, the handle stays open after the
  // failure. It keeps the error until Close, which then leaves the old file in place.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FileIO::Failure(f), EBADF);
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::Failures(), 1u);
  EXPECT_EQ(Slurp(Path("out")), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out"}));
}

// Each output that cannot be made says why in errno; OpenOutput reports all
// of them but the missing folder, which the compilers pass over in silence.
TEST_P(ReplaceTest, AnOutputThatCannotBeMadeSaysWhy) {
  std::filesystem::create_directory(Path("sub"));
  MakeFile(Path("plain"), "x");
  struct Case {
    std::string name;
    int error;
    bool reported;
  } cases[] = {
      {Path("sub"), EISDIR, true},
      {Path("none/out"), ENOENT, false},
      {Path("plain/out"), ENOTDIR, true},
      {Path(std::string(250, 'n')), ENAMETOOLONG, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f = nullptr;
    // Cleared so that an error number left by the previous case cannot pass for this one.
    errno = 0;
    FileIO::OpenReplacement(f, c.name);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(errno, c.error);
    testing::internal::CaptureStderr();
    FileIO::OpenOutput(f, c.name);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, c.reported ? c.name + ": " + std::strerror(c.error) + "\n" : "");
  }
  // Failures counts the three cases that OpenOutput reported. The missing folder is not counted,
  // nor are the failed calls to OpenReplacement made directly.
  EXPECT_EQ(FileIO::Failures(), 3u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"plain", "sub"}));
}

// A replaced file's permission bits are kept where it is the caller's own,
// without its setuid, setgid and sticky bits; another user's file gives the
// mode of any new file.
TEST_P(ReplaceTest, OnlyTheCallersOwnPermissionsAreKept) {
  // With this mask a new file gets mode 0644, which the cases for foreign files expect. The
  // previous mask is put back at the end because it belongs to the whole process.
  mode_t mask = umask(022);
  struct Case {
    mode_t old;
    bool foreign;
    mode_t want;
  } cases[] = {
      {0600, false, 0600},
      {0755, false, 0755},
      {06777, false, 0777},
      {06777, true, 0644},
      {0600, true, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.old) + (c.foreign ? " foreign" : " own"));
    if (c.foreign && geteuid() != 0) continue;  // only root can give a file away
    std::string path = Path("m");
    MakeFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    if (c.foreign) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    File f = nullptr;
    FileIO::OpenReplacement(f, path);
    FileIO::WriteString(f, "new");
    FileIO::Close(f);
    ASSERT_TRUE(FileIO::Okay);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want);
    // Even when the old file belonged to someone else, the replacement is a new file and belongs
    // to the caller.
    EXPECT_EQ(st.st_uid, geteuid());
    std::filesystem::remove(path);
  }
  umask(mask);
}

TEST_P(ReplaceTest, AFailedWriteIsKeptAndReportedAtClose) {
  File f = nullptr;
  FileIO::Open(f, "/dev/full", true);
  ASSERT_TRUE(FileIO::Okay);
  // More than a block is needed: a shorter text would wait in the buffer and the error would not
  // show before Close.
  FileIO::WriteString(f, std::string(FileIO::BlockSize + 4464, 'x'));  // one block goes out and fails
  EXPECT_EQ(FileIO::Failure(f), ENOSPC);            // once it is written
  // This text would fit the buffer, but a file with an error on record refuses further output.
  // Close reports the failure once more, so a caller that checks nothing else still learns of it.
  FileIO::WriteString(f, "more");
  EXPECT_FALSE(FileIO::Okay);
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
}

TEST_P(ReplaceTest, AReadErrorIsKeptApartFromTheEnd) {
  File f = nullptr;
  // Reading starts at address 0, where the process has no memory mapped, so the system answers
  // with EIO. The count is 0 just as at the end of a file, and Failure is what tells the two
  // apart.
  FileIO::Open(f, "/proc/self/mem", false);
  ASSERT_TRUE(FileIO::Okay);
  char buf[16];
  std::uint32_t n = sizeof buf;
  FileIO::ReadBytes(f, buf, n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(FileIO::Failure(f), EIO);
  FileIO::Close(f);
}

// An empty entry of the search path names no folder: the current folder is
// never tried for it, whichever place the empty entry has.
TEST(SearchPath, AnEmptyEntryNeverFindsTheCurrentFolder) {
  ScratchFolder scratch;
  scratch.Enter("fileio_search_test", {"elsewhere"});
  // Written under a relative name, so it lies in the current folder, where a search that used an
  // empty entry as a folder would find it. The folder "elsewhere" does not hold it.
  ScratchFolder::Write("here.fileio", "here");
  FileIO::Init();
  // The empty entry stands alone, first, last and in the middle, and one value has no entry
  // besides empty ones.
  for (const char* value : {"", ":", "elsewhere:", ":elsewhere", "elsewhere::elsewhere"}) {
    SCOPED_TRACE(std::string("'") + value + "'");
    setenv("FILEIO_SEARCH", value, 1);
    File f = nullptr;
    FileIO::SearchFile(f, "FILEIO_SEARCH", "here.fileio", false);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, nullptr);
    if (FileIO::Okay) FileIO::Close(f);
  }
  unsetenv("FILEIO_SEARCH");
  // This test does not use the fixture, so it closes files itself, before leaving the scratch
  // folder.
  FileIO::CloseAll();
  scratch.Leave();
}

}  // namespace
