// Output files written in blocks through their own buffer: the same bytes in
// the same order, failures reported at once and at Close, nothing written
// after a file was closed, dropped or emptied.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/file_fixture.h"
#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "tests/scratch_folder.h"

namespace {

using FileIO::BlockSize;
using FileIO::File;

// The file at path holds exactly want; else where the first difference lies
// (the texts are too long to print).
testing::AssertionResult Holds(const std::string& path, const std::string& want) {
  std::string got = Slurp(path);
  if (got == want) return testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return testing::AssertionFailure() << path << " holds " << got.size() << " bytes, not " << want.size()
                                     << "; they differ from byte " << i;
}

// n bytes whose letter changes every 1000 bytes, from a letter of its own per
// seed: a block lost, doubled or out of place shows.
std::string Pattern(std::size_t n, unsigned seed = 0) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i / 1000 + seed) % 26);
  return s;
}

// Every write past n bytes of a file fails with EFBIG as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t n) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = n;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_;
  sighandler_t oldSignal_;
};

class OutputTest : public FileIOTest {
 protected:
  // Opens name for writing, as a replacement or a plain new file.
  File Output(const std::string& name, bool replacement) {
    File f = nullptr;
    if (replacement)
      FileIO::OpenReplacement(f, Path(name));
    else
      FileIO::Open(f, Path(name), true);
    EXPECT_TRUE(FileIO::Okay);
    return f;
  }
};

TEST_F(OutputTest, AFailedBlockIsReportedAtCloseAndTheOldFileStays) {
  MakeFile(Path("out"), "old");
  File f = Output("out", true);
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  {
    FileSizeLimit limit(BlockSize + 10);  // the write fails part-way
    FileIO::WriteString(f, Pattern(2 * BlockSize + 1));
    EXPECT_FALSE(FileIO::Okay);
    // Every later write fails too: nothing more is written.
    FileIO::WriteString(f, Pattern(BlockSize));
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(FileIO::Failure(f), EFBIG);
    FileIO::Close(f);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Path("out") + ": " + std::strerror(EFBIG) + "\n");
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::Failures(), 1u);
  EXPECT_EQ(Slurp(Path("out")), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out"});
}

TEST_F(OutputTest, ABufferThatFailsAtCloseFailsTheClose) {
  File f = Output("plain", false);
  ASSERT_NE(f, nullptr);
  {
    FileSizeLimit limit(10);
    FileIO::WriteString(f, Pattern(100));  // waits in the buffer
    EXPECT_TRUE(FileIO::Okay);
    FileIO::Close(f);
  }
  EXPECT_FALSE(FileIO::Okay);
}

// A replacement dropped part-way leaves the old file and no new one, and its
// bytes still waiting never reach the next file opened, which may get the same
// descriptor number.
TEST_F(OutputTest, ADroppedReplacementLeavesNothingBehind) {
  struct Case {
    const char* name;
    void (*drop)(File&);
  } cases[] = {
      {"Discard", [](File& f) { FileIO::Discard(f); }},
      {"DiscardAll", [](File&) { FileIO::DiscardAll(); }},
      {"Init", [](File&) { FileIO::Init(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile(Path("old"), "previous");
    File f = Output("old", true);
    ASSERT_NE(f, nullptr);
    FileIO::WriteString(f, Pattern(3 * BlockSize + 7));
    c.drop(f);
    File g = Output("next", false);
    FileIO::WriteString(g, "next");
    FileIO::Close(g);
    EXPECT_EQ(Slurp(Path("next")), "next");
    EXPECT_EQ(Slurp(Path("old")), "previous");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"next", "old"}));
    std::filesystem::remove(Path("next"));
  }
}

TEST_F(OutputTest, RewriteEmptiesTheFile) {
  for (bool replacement : {false, true}) {
    SCOPED_TRACE(replacement ? "replacement" : "plain file");
    File f = Output("r.txt", replacement);
    ASSERT_NE(f, nullptr);
    FileIO::WriteString(f, Pattern(3 * BlockSize + 7));
    FileIO::Rewrite(f);
    ASSERT_TRUE(FileIO::Okay);
    EXPECT_EQ(FileIO::Length(f), 0u);
    FileIO::WriteString(f, "new");
    FileIO::Close(f);
    EXPECT_TRUE(FileIO::Okay);
    EXPECT_EQ(Slurp(Path("r.txt")), "new");
  }
}

TEST_F(OutputTest, PositionAndLengthCountTheBytesWaiting) {
  File f = Output("p.txt", false);
  ASSERT_NE(f, nullptr);
  std::string text = Pattern(2 * BlockSize + 7);
  FileIO::WriteString(f, text);
  EXPECT_EQ(FileIO::Length(f), text.size());
  EXPECT_EQ(FileIO::GetPos(f), text.size());
  FileIO::SetPos(f, 1);
  FileIO::WriteString(f, Pattern(BlockSize + 1, 3));
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  text.replace(1, BlockSize + 1, Pattern(BlockSize + 1, 3));
  EXPECT_TRUE(Holds(Path("p.txt"), text));
}

// Every slot at once, half of them replacements, written in turns with pieces
// of several sizes, through the buffer and as whole blocks.
TEST_F(OutputTest, EveryFileGetsItsOwnBytesInOrder) {
  File files[FileIO::MaxFiles];
  std::string want[FileIO::MaxFiles];
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) files[i] = Output("f" + std::to_string(i), i % 2 == 0);
  for (unsigned round = 0; round < 40; ++round)
    for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
      std::string piece = Pattern(1000 + 977 * ((round + i) % 11), round + i);
      if (round % 3 == 0)
        FileIO::WriteBlock(files[i], piece);
      else
        FileIO::WriteString(files[i], piece);
      EXPECT_TRUE(FileIO::Okay);
      want[i] += piece;
    }
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
    FileIO::Close(files[i]);
    EXPECT_TRUE(FileIO::Okay);
    EXPECT_TRUE(Holds(Path("f" + std::to_string(i)), want[i]));
  }
  EXPECT_EQ(Entries().size(), FileIO::MaxFiles);
}

// Text written into the room of a file's block reaches the file in its place
// among the other writes, however the pieces fall on the block's end; a room
// is given only to an output file, and a Take outside it is refused.
TEST_F(OutputTest, TextWrittenIntoTheRoomKeepsItsPlace) {
  File f = Output("room", true);
  std::string want;
  for (unsigned round = 0; round < 60; ++round) {
    std::string piece = Pattern(1 + 4099 * round % 9001, round);
    if (round % 4 == 0) {
      FileIO::WriteString(f, "<w>");
      want += "<w>";
    }
    std::span<char> room = FileIO::Room(f, piece.size());
    ASSERT_GE(room.size(), piece.size());
    std::memcpy(room.data(), piece.data(), piece.size());
    FileIO::Take(f, room.data() + piece.size());
    EXPECT_TRUE(FileIO::Okay);
    want += piece;
  }
  std::span<char> room = FileIO::Room(f, 0);
  FileIO::Take(f, room.data() + room.size() + 1);
  EXPECT_FALSE(FileIO::Okay);
  FileIO::Take(f, room.data() - 1);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_TRUE(FileIO::Room(f, BlockSize + 1).empty());
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_TRUE(Holds(Path("room"), want));
  for (File h : {FileIO::StdOut, FileIO::err, FileIO::con, f}) EXPECT_TRUE(FileIO::Room(h, 1).empty());
}

// Blocks handed over whole, among text written through the buffer, and
// refused on the console and on standard error.
TEST(FileIOBlocks, BlocksKeepTheirPlaceAmongBufferedOutput) {
  char tmpl[] = "/tmp/fileio_blocks.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, path = dir + "/out.txt";
  FileIO::Init();
  FileIO::File f = nullptr;
  FileIO::Open(f, path, true);
  ASSERT_TRUE(FileIO::Okay);
  // Larger than any buffer, so that it cannot have been copied into one whole.
  std::string big(200000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  FileIO::WriteString(f, "head ");
  FileIO::WriteBlock(f, std::string_view("block, "));
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteBlock(f, std::string_view());
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteBlock(f, big);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteString(f, " tail");
  FileIO::Close(f);
  EXPECT_EQ(Slurp(path), "head block, " + big + " tail");
  for (FileIO::File h : {FileIO::con, FileIO::err}) {
    FileIO::Okay = true;
    FileIO::WriteBlock(h, std::string_view("z"));
    EXPECT_FALSE(FileIO::Okay);
  }
  std::filesystem::remove_all(dir);
}

// What was written out before the process ends reaches the file when it exits
// with files open (a piece larger than the buffer goes out at once); only
// QuitExecution writes the rest of the buffers too.
TEST_F(OutputTest, OutputWrittenReachesTheFileWhenTheProcessEnds) {
  std::string text = Pattern(3 * BlockSize + 5);
  std::string path = Path("exit.txt");
  EXPECT_EXIT(
      {
        File f = nullptr;
        FileIO::Open(f, path, true);
        FileIO::WriteString(f, text);
        FileIO::WriteString(f, "rest");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Holds(path, text));
  path = Path("quit.txt");
  EXPECT_EXIT(
      {
        File f = nullptr;
        FileIO::Open(f, path, true);
        FileIO::WriteString(f, text);
        FileIO::WriteString(f, "rest");
        FileIO::QuitExecution();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Holds(path, text + "rest"));
}

}  // namespace

// A message line reaches standard error whole and in one piece after what
// standard output held, however long its name (tolvar-cc takes names of
// any length the system takes).
TEST(FileIOErrorLine, TheLineIsWholeAfterStandardOutput) {
  struct Case {
    const char* name;
    std::string file, reason, want;
  };
  std::string longName(3000, 'd');
  const Case cases[] = {
      {"name and reason", "m.LST", "No space left on device", "m.LST: No space left on device\n"},
      {"the reason alone", "", "Too many files", "Too many files\n"},
      {"a name longer than the buffer", longName, "cannot be opened", longName + ": cannot be opened\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* both = std::tmpfile();
    ASSERT_NE(both, nullptr);
    std::fflush(stdout);
    int savedOut = dup(STDOUT_FILENO), savedErr = dup(STDERR_FILENO);
    dup2(fileno(both), STDOUT_FILENO);
    dup2(fileno(both), STDERR_FILENO);
    std::fputs("before\n", stdout);  // waits in stdio's buffer of standard output
    FileIO::ErrorLine(c.file, c.reason);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedErr, STDERR_FILENO);
    close(savedOut);
    close(savedErr);
    std::string got(8192, '\0');
    got.resize(pread(fileno(both), got.data(), got.size(), 0));
    std::fclose(both);
    EXPECT_EQ(got, "before\n" + c.want);
  }
}
