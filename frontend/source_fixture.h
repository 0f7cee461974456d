// The tests' source: a temporary file with given bytes, opened as the
// scanner's source. For the unit tests of the scanner and the error store.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "fileio/fileio.h"
#include "frontend/scanner.h"

// A temporary file holding the given bytes; removed again at the end of its scope.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes) {
    path_ = testing::TempDir() + "frontend_test_XXXXXX";
    int fd = mkstemp(path_.data());
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Opens the source and positions the scanner on its first character.
class Source {
 public:
  explicit Source(std::string_view bytes) : file_(bytes) {
    FileIO::Init();
    FileIO::Open(Scanner::src, file_.Path(), false);
    opened_ = FileIO::Okay;
    Scanner::Init();
    Scanner::Reset();
  }
  ~Source() {
    if (opened_) FileIO::Close(Scanner::src);
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  bool Opened() const { return opened_; }

 private:
  TempFile file_;
  bool opened_ = false;
};
