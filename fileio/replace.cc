// FileIO: replacement of output files by rename, the protected source, and
// the report of failed reads and writes.
#include "fileio/replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "fileio/fileio_internal.h"
#include "fileio/text.h"

namespace FileIO {

using namespace detail;

namespace {

bool guarded = false;  // a protected file is known
dev_t guardDev;
ino_t guardIno;
unsigned failures = 0;
unsigned serial = 0;  // makes the new files' names differ within a process

// The new file's name: the folder of name, then "." and the file part cut to
// 200 characters (a name of 255 is the most a folder entry may hold), then a
// suffix from the process and a counter.
void TempName(const char* name, char (&temp)[NameSize + 32], unsigned attempt) {
  std::string_view full(name);
  std::size_t sep = full.rfind('/');
  std::string_view dir = sep == std::string_view::npos ? std::string_view() : full.substr(0, sep + 1);
  std::string_view part = sep == std::string_view::npos ? full : full.substr(sep + 1);
  if (part.size() > 200) part = part.substr(0, 200);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%x.%x~", static_cast<unsigned>(getpid()), serial++ * 131u + attempt);
  std::string t;
  t.append(dir).append(".").append(part).append(suffix);
  ASCIIZ(temp, t);
}

void Say(std::string_view name, std::string_view text) {
  std::string line;
  line.append(name).append(": ").append(text).append("\n");
  std::fflush(stdout);  // what the run said before comes first
  std::fwrite(line.data(), 1, line.size(), stderr);
  ++failures;
}

}  // namespace

void detail::ResetReplacements() {
  guarded = false;
  failures = 0;
}

void OpenReplacement(File& f, std::string_view fileName) {
  fileName = CutAtNul(fileName);
  f = nullptr;
  Okay = false;
  if (fileName.empty() || fileName.size() >= NameSize) return;
  std::uint32_t slot = FreeSlot();
  if (slot == MaxFiles) {
    WriteString(err, "Too many files");
    Okay = false;
    return;
  }
  char path[NameSize];
  ASCIIZ(path, fileName);
  // A folder at the name cannot be replaced by a file.
  struct stat old;
  bool exists = lstat(path, &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return;
  }
  char temp[NameSize + 32];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    TempName(path, temp, attempt);
    fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  std::FILE* s = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (s == nullptr) {
    int e = errno;
    if (fd >= 0) {
      close(fd);
      unlink(temp);
    }
    errno = e;
    return;
  }
  // A regular file keeps its permissions across the replacement.
  if (exists && S_ISREG(old.st_mode)) (void)fchmod(fd, old.st_mode & 07777);
  f = Adopt(slot, s, fileName, true);
  f->replacing = true;
  std::memcpy(f->temp, temp, sizeof temp);
  Okay = true;
}

bool detail::FinishReplacement(File r, bool closed) {
  if (!closed) {
    unlink(r->temp);
    Say(r->name, std::strerror(r->error != 0 ? r->error : EIO));
    return false;
  }
  struct stat st;
  if (guarded && stat(r->name, &st) == 0 && st.st_dev == guardDev && st.st_ino == guardIno) {
    unlink(r->temp);
    Say(r->name, "not written: it is the source file");
    return false;
  }
  if (std::rename(r->temp, r->name) != 0) {
    int e = errno;
    unlink(r->temp);
    Say(r->name, std::strerror(e));
    return false;
  }
  return true;
}

void Discard(File& f) {
  if (!Valid(f) || !f->replacing) {
    Okay = false;
    return;
  }
  FileRec& r = *f.Rec();
  f = nullptr;
  Settle(r);  // the block being written goes with the new file
  std::fclose(r.channel);
  unlink(r.temp);
  Release(r);
  r.channel = nullptr;
  r.output = nullptr;
  Okay = true;
}

void DiscardAll() {
  for (std::uint32_t slot = 0; slot < MaxFiles; ++slot) {
    File r = Opened[slot];
    if ((Handles & (1u << slot)) != 0 && Valid(r) && r->replacing) Discard(r);
  }
}

void Protect(File src) {
  struct stat st;
  guarded = Valid(src) && src->channel != nullptr && fstat(fileno(src->channel), &st) == 0;
  if (guarded) {
    guardDev = st.st_dev;
    guardIno = st.st_ino;
  }
}

unsigned Failures() { return failures; }

int Failure(File f) {
  if (!Valid(f)) return 0;
  Settle(*f.Rec());  // a block being written tells its result
  return f->error;
}

void ReportFailure(std::string_view name, int error) { Say(name, std::strerror(error)); }

void ReportFailure(std::string_view name, std::string_view text) { Say(name, text); }

}  // namespace FileIO
