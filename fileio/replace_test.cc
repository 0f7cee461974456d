// Outputs replaced by rename (replace.h): the new file beside the old, Discard
// and the protected file, the permissions kept, the outputs that cannot be
// made, and failed writes and reads kept until Close.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/file_fixture.h"
#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "tests/scratch_folder.h"

namespace {

using FileIO::File;

// The file library's fixture. Each test runs twice: with new files made without a name where the folder's
// file system allows it, and with new files made under a random name.
class ReplaceTest : public FileIOTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    FileIOTest::SetUp();
    FileIO::detail::UseAnonymousFiles(GetParam());
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    anonymous = GetParam() && fd >= 0;
    if (fd >= 0) close(fd);
  }
  void TearDown() override {
    FileIO::detail::UseAnonymousFiles(true);
    FileIOTest::TearDown();
  }
  // The folder's entries while a replacement is open: its new file shows
  // only where it was made under a name.
  std::size_t WhileOpen(std::size_t others) const { return others + (anonymous ? 0 : 1); }

  bool anonymous = false;
};

INSTANTIATE_TEST_SUITE_P(NewFiles, ReplaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Anonymous" : "Named"; });

TEST_P(ReplaceTest, WritesBesideAndRenamesOverALinkWithoutTouchingItsTarget) {
  MakeFile(Path("target"), "keep");
  std::filesystem::create_symlink("target", Path("out"));
  File f = nullptr;
  FileIO::OpenReplacement(f, Path("out"));
  ASSERT_TRUE(FileIO::Okay);
  std::string big(200000, 'x');  // more than one block of the buffer
  FileIO::WriteString(f, big);
  FileIO::Write(f, '!');
  EXPECT_EQ(Slurp(Path("target")), "keep");
  EXPECT_EQ(Entries().size(), WhileOpen(2));  // target, out and the new file
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_FALSE(std::filesystem::is_symlink(Path("out")));
  EXPECT_EQ(Slurp(Path("out")), big + "!");
  EXPECT_EQ(Slurp(Path("target")), "keep");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out", "target"}));
  EXPECT_EQ(FileIO::Failures(), 0u);
}

// Without the kernel's random bits, the names drawn for new files still
// differ: replacements of one name open at once each get their own new file,
// and the one closed last is in place.
TEST_P(ReplaceTest, NamesWithoutTheKernelsRandomBitsStillDiffer) {
  FileIO::detail::UseKernelRandom(false);
  MakeFile(Path("out"), "old");
  File f[4];
  for (File& h : f) {
    FileIO::OpenReplacement(h, Path("out"));
    ASSERT_TRUE(FileIO::Okay);
  }
  EXPECT_EQ(Entries().size(), anonymous ? 1u : 5u);
  for (int i = 0; i < 4; ++i) {
    FileIO::WriteString(f[i], "new " + std::to_string(i));
    FileIO::Close(f[i]);
    EXPECT_TRUE(FileIO::Okay);
  }
  FileIO::detail::UseKernelRandom(true);
  EXPECT_EQ(Slurp(Path("out")), "new 3");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out"}));
  EXPECT_EQ(FileIO::Failures(), 0u);
}

TEST_P(ReplaceTest, DiscardAndAProtectedFileLeaveTheOldContents) {
  MakeFile(Path("old"), "previous");
  File f = nullptr;
  FileIO::OpenReplacement(f, Path("old"));
  FileIO::WriteString(f, "new");
  FileIO::Discard(f);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(Slurp(Path("old")), "previous");
  File src = nullptr;
  FileIO::Open(src, Path("old"), false);
  FileIO::Protect(src);
  std::filesystem::create_hard_link(Path("old"), Path("alias"));
  FileIO::OpenReplacement(f, Path("alias"));
  FileIO::WriteString(f, "new");
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(FileIO::Failures(), 1u);
  EXPECT_EQ(Slurp(Path("old")), "previous");
  EXPECT_EQ(Slurp(Path("alias")), "previous");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"alias", "old"}));
}

// A run ended by any signal whose default action ends the process, while
// replacements are open, removes their new files and dies of the signal; the
// old files stay.
TEST_P(ReplaceTest, ASignalRemovesTheNewFilesAndEndsTheRun) {
  MakeFile(Path("a"), "old a");
  MakeFile(Path("b"), "old b");
  for (int sig : FileIO::EndingSignals) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          signal(sig, SIG_DFL);  // as a run is started, not ignoring the signal
          FileIO::Init();
          File a = nullptr;
          File b = nullptr;
          FileIO::OpenReplacement(a, Path("a"));
          FileIO::OpenReplacement(b, Path("b"));
          FileIO::WriteString(a, "new a");
          // a and b, and their new files where they were made under a name
          if (a == nullptr || b == nullptr || Entries().size() != (anonymous ? 2u : 4u)) std::exit(1);
          if (sig == SIGXFSZ && fork() == 0) {  // sent by another process
            kill(getppid(), sig);
            _exit(0);
          }
          if (sig == SIGXFSZ)
            pause();
          else
            raise(sig);
          std::exit(2);
        },
        testing::KilledBySignal(sig), "");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Slurp(Path("a")), "old a");
  }
}

// The kernel's own SIGXFSZ, for a write past the limit on the file size,
// ends nothing: the write fails, and Close reports it.
TEST_P(ReplaceTest, AWritePastTheFileSizeLimitFails) {
  MakeFile(Path("a"), "old a");
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_DFL);
        FileIO::Init();
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        File a = nullptr;
        FileIO::OpenReplacement(a, Path("a"));
        for (int i = 0; i < 3; ++i) FileIO::WriteString(a, std::string(FileIO::BlockSize, 'x'));
        bool failed = FileIO::Failure(a) == EFBIG;
        FileIO::Close(a);
        std::exit(failed && !FileIO::Okay ? 3 : 4);
      },
      testing::ExitedWithCode(3), "/a: File too large");
  EXPECT_EQ(Slurp(Path("a")), "old a");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a"}));
}

// A signal the run was started to ignore (as under nohup) stays ignored: the
// run goes on and its replacement is made.
TEST_P(ReplaceTest, ASignalIgnoredAtTheStartStaysIgnored) {
  MakeFile(Path("a"), "old a");
  for (int sig : FileIO::EndingSignals) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(
        {
          signal(sig, SIG_IGN);
          FileIO::Init();
          File a = nullptr;
          FileIO::OpenReplacement(a, Path("a"));
          raise(sig);
          FileIO::WriteString(a, "new a");
          FileIO::Close(a);
          std::exit(FileIO::Okay ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(Slurp(Path("a")), "new a");
    MakeFile(Path("a"), "old a");
  }
}

// A handler of the program's own (as a fuzzer's for SIGALRM) is kept.
TEST_P(ReplaceTest, AHandlerOfTheProgramsOwnIsKept) {
  EXPECT_EXIT(
      {
        struct sigaction own {};
        own.sa_handler = [](int) { _exit(7); };
        sigaction(SIGALRM, &own, nullptr);
        FileIO::Init();
        raise(SIGALRM);
        std::exit(8);
      },
      testing::ExitedWithCode(7), "");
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
  EXPECT_EQ(Entries().size(), WhileOpen(1));  // out and the one new file
  FileIO::Close(f);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_EQ(Slurp(Path("out")), "new");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"out"}));

  FileIO::OpenReplacement(f, Path("out"));
  FileIO::WriteString(f, "lost");
  close(fileno(f->channel));  // the descriptor is gone: the file cannot be emptied
  FileIO::Rewrite(f);
  EXPECT_FALSE(FileIO::Okay);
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
  EXPECT_EQ(FileIO::Failures(), 3u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"plain", "sub"}));
}

// A replaced file's permission bits are kept where it is the caller's own,
// without its setuid, setgid and sticky bits; another user's file gives the
// mode of any new file.
TEST_P(ReplaceTest, OnlyTheCallersOwnPermissionsAreKept) {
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
    EXPECT_EQ(st.st_uid, geteuid());
    std::filesystem::remove(path);
  }
  umask(mask);
}

// Every slot in use: OpenReplacement says nothing, OpenOutput one line.
TEST_P(ReplaceTest, FullSlotsAreOneFailure) {
  File files[FileIO::MaxFiles];
  for (unsigned i = 0; i < FileIO::MaxFiles; ++i) FileIO::OpenReplacement(files[i], Path("f" + std::to_string(i)));
  File f = nullptr;
  testing::internal::CaptureStderr();
  FileIO::OpenReplacement(f, Path("extra"));
  EXPECT_EQ(errno, EMFILE);
  FileIO::OpenOutput(f, Path("extra"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many files\n");
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(FileIO::Failures(), 1u);
  FileIO::DiscardAll();
  EXPECT_TRUE(Entries().empty());
}

// A name that leads to a device or a FIFO is written through: the bytes
// arrive there, nothing in the folder changes, and Rewrite and Discard take
// nothing back. The test holds the FIFO open at both ends itself, with room
// for all that is written, so that nothing waits.
TEST_P(ReplaceTest, ADeviceOrFIFOIsWrittenThrough) {
  std::filesystem::create_symlink("/dev/null", Path("null"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  int fifo = open(Path("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_GE(fcntl(fifo, F_SETPIPE_SZ, 1 << 20), 1 << 17);
  File n = nullptr, p = nullptr;
  FileIO::OpenReplacement(n, Path("null"));
  ASSERT_TRUE(FileIO::Okay);
  FileIO::OpenReplacement(p, Path("fifo"));
  ASSERT_TRUE(FileIO::Okay);
  FileIO::WriteString(n, "gone");
  std::string block(FileIO::BlockSize + 10, 'x');  // goes out at once
  FileIO::WriteString(p, block);
  FileIO::Rewrite(p);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteString(p, "end");
  FileIO::Close(p);
  EXPECT_TRUE(FileIO::Okay);
  std::string got(1 << 18, '\0');
  ssize_t k = read(fifo, got.data(), got.size());
  close(fifo);
  got.resize(k > 0 ? static_cast<std::size_t>(k) : 0);
  EXPECT_EQ(got.size(), block.size() + 3);
  EXPECT_TRUE(got == block + "end");
  FileIO::Discard(n);
  EXPECT_TRUE(FileIO::Okay);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("null")));
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"fifo", "null"}));
  EXPECT_EQ(FileIO::Failures(), 0u);
}

// The ACL of the caller's own file is kept: the new file gives nobody more
// than the old one did, and its group bits are not the ACL's mask.
TEST_P(ReplaceTest, TheACLOfAReplacedFileIsKept) {
  std::string path = Path("m");
  MakeFile(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // user::rw- user:65534:rw- group::r-- mask::rw- other::---
  const unsigned char acl[] = {2, 0, 0, 0, 1, 0, 6, 0, 0xff, 0xff, 0xff, 0xff, 2, 0, 6, 0, 0xfe, 0xff, 0, 0,
                               4, 0, 4, 0, 0xff, 0xff, 0xff, 0xff, 0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff,
                               0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
  if (setxattr(path.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) != 0)
    GTEST_SKIP() << "no ACLs here: " << std::strerror(errno);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  mode_t before = st.st_mode & 07777;  // 0660: the mask shows as the group bits
  File f = nullptr;
  FileIO::OpenReplacement(f, path);
  FileIO::WriteString(f, "new");
  FileIO::Close(f);
  ASSERT_TRUE(FileIO::Okay);
  unsigned char now[sizeof acl + 8];
  ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", now, sizeof now);
  ASSERT_EQ(n, static_cast<ssize_t>(sizeof acl));
  EXPECT_EQ(std::memcmp(now, acl, sizeof acl), 0);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, before);
  EXPECT_EQ(Slurp(path), "new");
}

TEST_P(ReplaceTest, AFailedWriteIsKeptAndReportedAtClose) {
  File f = nullptr;
  FileIO::Open(f, "/dev/full", true);
  ASSERT_TRUE(FileIO::Okay);
  FileIO::WriteString(f, std::string(FileIO::BlockSize + 4464, 'x'));  // one block goes out and fails
  EXPECT_EQ(FileIO::Failure(f), ENOSPC);            // once it is written
  FileIO::WriteString(f, "more");
  EXPECT_FALSE(FileIO::Okay);
  FileIO::Close(f);
  EXPECT_FALSE(FileIO::Okay);
}

TEST_P(ReplaceTest, AReadErrorIsKeptApartFromTheEnd) {
  File f = nullptr;
  FileIO::Open(f, "/proc/self/mem", false);
  ASSERT_TRUE(FileIO::Okay);
  char buf[16];
  std::uint32_t n = sizeof buf;
  FileIO::ReadBytes(f, buf, n);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(FileIO::Failure(f), EIO);
  FileIO::Close(f);
}

}  // namespace
