// Output files whose blocks the writer thread writes: the same bytes in the
// same order, failures reported at Close, nothing written after a file was
// closed, dropped or emptied, and two threads writing files of their own.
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
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "tests/scratch_folder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KIT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KIT_SANITIZED 1
#endif
#endif

namespace {

using FileIO::BlockSize;
using FileIO::File;

// Whole files, read and written as the scratch folder does.
constexpr auto Slurp = ScratchFolder::Read;
constexpr auto MakeFile = ScratchFolder::Write;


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

// Every write past n bytes of a file fails with EFBIG, on every thread of the
// process, as long as it lives.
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

class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fileio_writer.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    FileIO::Init();
    ASSERT_TRUE(FileIO::detail::WriterStart()) << "no writer thread: these tests would test nothing new";
  }
  void TearDown() override {
    FileIO::CloseAll();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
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

  std::string dir;
};

TEST_F(WriterTest, AFailedBlockIsReportedAtCloseAndTheOldFileStays) {
  MakeFile(Path("out"), "old");
  File f = Output("out", true);
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  {
    FileSizeLimit limit(BlockSize + 10);  // the second block fails part-way
    FileIO::WriteString(f, Pattern(2 * BlockSize + 1));
    EXPECT_TRUE(f->inFlight);  // the failing block is with the writer thread
    EXPECT_TRUE(FileIO::Okay);
    // Known once the next block is handed over: nothing more is written.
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

TEST_F(WriterTest, AFailedBlockNotKnownBeforeCloseFailsTheClose) {
  File f = Output("plain", false);
  ASSERT_NE(f, nullptr);
  {
    FileSizeLimit limit(10);
    FileIO::WriteString(f, Pattern(BlockSize + 1));  // the first block fails with the writer
    EXPECT_TRUE(FileIO::Okay);                       // not known yet
    FileIO::Close(f);
  }
  EXPECT_FALSE(FileIO::Okay);
}

// A replacement dropped while one of its blocks is written leaves the old file
// and no new one, and the writer uses the dropped file's descriptor no more:
// the next file opened, which may get the same number, holds its own bytes.
TEST_F(WriterTest, ADroppedReplacementWithABlockInFlightLeavesNothingBehind) {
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
    FileIO::WriteString(f, Pattern(3 * BlockSize));
    EXPECT_TRUE(f->inFlight);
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

TEST_F(WriterTest, RewriteWithABlockInFlightEmptiesTheFile) {
  for (bool replacement : {false, true}) {
    SCOPED_TRACE(replacement ? "replacement" : "plain file");
    File f = Output("r.txt", replacement);
    ASSERT_NE(f, nullptr);
    FileIO::WriteString(f, Pattern(3 * BlockSize));
    EXPECT_TRUE(f->inFlight);
    FileIO::Rewrite(f);
    ASSERT_TRUE(FileIO::Okay);
    EXPECT_EQ(FileIO::Length(f), 0u);
    FileIO::WriteString(f, "new");
    FileIO::Close(f);
    EXPECT_TRUE(FileIO::Okay);
    EXPECT_EQ(Slurp(Path("r.txt")), "new");
  }
}

TEST_F(WriterTest, PositionAndLengthCountTheBlockInFlight) {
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
TEST_F(WriterTest, EveryFileGetsItsOwnBytesInOrder) {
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

// The compilers write their output on one thread and the listing on another.
TEST_F(WriterTest, TwoThreadsWriteTheirOwnFilesAtOnce) {
  File a = Output("a", true), b = Output("b", true);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  auto body = [](File f, unsigned seed, std::string& want, bool& okay) {
    okay = true;
    for (unsigned i = 0; i < 300; ++i) {
      std::string piece = Pattern(100 + 131 * (i % 17), seed + i);
      FileIO::WriteString(f, piece);
      okay = okay && FileIO::Okay;
      want += piece;
    }
  };
  std::string wantA, wantB;
  bool okA = false, okB = false;
  std::thread other(body, a, 1u, std::ref(wantA), std::ref(okA));
  body(b, 2u, wantB, okB);
  other.join();
  EXPECT_TRUE(okA && okB);
  FileIO::Close(a);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Close(b);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_TRUE(Holds(Path("a"), wantA));
  EXPECT_TRUE(Holds(Path("b"), wantB));
}

// What was handed over before the process ends reaches the file, whether the
// process exits with files open or quits; only QuitExecution writes the rest
// of the buffers too.
TEST_F(WriterTest, BlocksHandedOverReachTheFileWhenTheProcessEnds) {
  // The child runs the test anew rather than forking from a process with a
  // writer thread, which thread checkers do not follow; it finds the parent's
  // folder in the environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* parent = getenv("FILEIO_WRITER_TEST_DIR");
  std::string folder = parent != nullptr ? parent : dir;
  if (parent != nullptr) std::filesystem::remove_all(dir);  // the child's own folder is not used
  setenv("FILEIO_WRITER_TEST_DIR", folder.c_str(), 1);
  std::string text = Pattern(3 * BlockSize + 5);
  // Every slot has a block with the writer when the process exits.
  EXPECT_EXIT(
      {
        for (unsigned i = 0; i < FileIO::MaxFiles; ++i) {
          File f = nullptr;
          FileIO::Open(f, folder + "/exit" + std::to_string(i), true);
          FileIO::WriteString(f, text);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i)
    EXPECT_TRUE(Holds(folder + "/exit" + std::to_string(i), text.substr(0, 3 * BlockSize)));
  std::string path = folder + "/quit.txt";
  EXPECT_EXIT(
      {
        File f = nullptr;
        FileIO::Open(f, path, true);
        FileIO::WriteString(f, text);
        FileIO::QuitExecution();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Holds(path, text));
  unsetenv("FILEIO_WRITER_TEST_DIR");
}

// Where no thread can be had (here: no address space is left for its stack),
// output files are written at once, as without the writer thread.
TEST(WriterFallback, WithoutTheThreadOutputIsWrittenAtOnce) {
#ifdef KIT_SANITIZED
  GTEST_SKIP() << "a sanitizer maps address space of its own as it runs";
#endif
  // A child run anew, so that no writer thread runs in it yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* parent = getenv("FILEIO_WRITER_FALLBACK_DIR");
  std::string folder;
  if (parent != nullptr) {
    folder = parent;
  } else {
    char tmpl[] = "/tmp/fileio_writer.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder = tmpl;
    setenv("FILEIO_WRITER_FALLBACK_DIR", tmpl, 1);
  }
  std::string path = folder + "/out", text = Pattern(3 * BlockSize + 5);
  EXPECT_EXIT(
      {
        FileIO::Init();
        File f = nullptr;
        FileIO::Open(f, path, true);
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit lim;
        getrlimit(RLIMIT_AS, &lim);
        lim.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        setrlimit(RLIMIT_AS, &lim);  // no mapping more
        FileIO::WriteString(f, text);
        bool atOnce = f != nullptr && !f->inFlight && FileIO::Okay;
        FileIO::Close(f);
        std::_Exit(atOnce && FileIO::Okay ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(Holds(path, text));
  if (parent == nullptr) {
    std::filesystem::remove_all(folder);
    unsetenv("FILEIO_WRITER_FALLBACK_DIR");
  }
}

}  // namespace
