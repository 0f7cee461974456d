// A run ended by SIGINT, SIGTERM or SIGHUP removes the new files of its
// replacements still open before it ends by that signal; the files they were
// to replace stay as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "tests/scratch_folder.h"

namespace {

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> v;
  for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
  return v;
}

TEST(Signals, RemoveTheNewFilesAndEndTheRunBySignal) {
  char tmpl[] = "/tmp/fileio_signal.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  ScratchFolder::Write(dir + "/out", "previous");
  for (bool anonymous : {false, true})
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(anonymous ? "anonymous " : "named ") + strsignal(sig));
      EXPECT_EXIT(
          {
            FileIO::Init();
            FileIO::detail::UseAnonymousFiles(anonymous);
            FileIO::File a = nullptr;
            FileIO::File b = nullptr;
            FileIO::OpenReplacement(a, dir + "/out");
            FileIO::OpenReplacement(b, dir + "/new");
            FileIO::WriteString(a, std::string(100000, 'x'));
            FileIO::WriteString(b, "new");
            if (!anonymous && Entries(dir).size() != 3) std::_Exit(3);  // the two new files have names
            raise(sig);
            std::_Exit(2);  // not reached
          },
          testing::KilledBySignal(sig), "");
      EXPECT_EQ(Entries(dir), std::vector<std::string>{"out"});
      EXPECT_EQ(ScratchFolder::Read(dir + "/out"), "previous");
    }
  std::filesystem::remove_all(dir);
}

// A signal that the run was started to ignore stays ignored.
TEST(Signals, AnIgnoredSignalStaysIgnored) {
  struct sigaction old {};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &old);
  FileIO::Init();
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &old, nullptr);
  FileIO::Init();
}

}  // namespace
