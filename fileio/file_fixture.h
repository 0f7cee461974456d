// The file library tests' fixture: a fresh folder per test and the library
// started anew, with helpers that write through a file and read one back.
// Shared by the tests of handles, names, input, output and replacement.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "tests/scratch_folder.h"

// Whole files, read and written as the scratch folder does.
constexpr auto Slurp = ScratchFolder::Read;
constexpr auto MakeFile = ScratchFolder::Write;

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

inline int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/fileio_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    FileIO::Init();
  }
  void TearDown() override {
    FileIO::CloseAll();
    FileIO::SetArgs(0, nullptr);
    FileIO::detail::SetClock(nullptr);
    FileIO::detail::SetCalendar(nullptr);
    FileIO::detail::SetConsoleDevice(nullptr);
    std::filesystem::remove_all(dir);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  /// The names in the folder, sorted: new files left behind show here.
  std::vector<std::string> Entries() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  // What body writes to a fresh file, read back after closing it.
  std::string Written(const std::function<void(FileIO::File)>& body) {
    std::string path = Path("out.txt");
    FileIO::File f = nullptr;
    FileIO::Open(f, path, true);
    EXPECT_TRUE(FileIO::Okay);
    if (f == nullptr) return "<not opened>";
    body(f);
    bool okay = FileIO::Okay;
    FileIO::Close(f);
    FileIO::Okay = okay;
    return Slurp(path);
  }

  FileIO::File Reader(std::string_view content, const std::string& name = "in.txt") {
    MakeFile(Path(name), content);
    FileIO::File f = nullptr;
    FileIO::Open(f, Path(name), false);
    EXPECT_TRUE(FileIO::Okay);
    return f;
  }

  /// One number read from a file that holds input: the value and Okay.
  template <typename T>
  void ExpectNumber(void (*read)(FileIO::File, T&), const std::string& input, T n, bool okay) {
    SCOPED_TRACE(input);
    FileIO::Init();
    FileIO::File f = Reader(input);
    T got = 99;
    read(f, got);
    EXPECT_EQ(got, n);
    EXPECT_EQ(FileIO::Okay, okay);
    FileIO::Close(f);
  }

  std::string dir;
};
