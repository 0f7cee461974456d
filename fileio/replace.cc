// FileIO: replacement of output files, the protected source, and the report
// of failed reads and writes.
//
// A replacement's new file is made in the folder of its name without a name
// of its own (O_TMPFILE) where the file system allows it: a run that dies,
// even by SIGKILL, leaves nothing behind. At Close it gets a name with random
// bits beside its name (through /proc/self/fd) and is renamed over the name.
// Where that is refused, the new file is created at once under such a name,
// exclusively and never through a link, and SIGINT, SIGTERM and SIGHUP remove
// it before they end the process. Nobody can predict the name, so nobody can
// block it or make it lead elsewhere.
#include "fileio/replace.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio/fileio_internal.h"
#include "fileio/text.h"

namespace FileIO {

using namespace detail;

namespace {

constexpr std::size_t TempSize = NameSize + 32;

bool guarded = false;  // a protected file is known
dev_t guardDev;
ino_t guardIno;
unsigned failures = 0;

// Per slot: the new file's name on disk once it has one, whether it was made
// without a name, and the name the signal handler removes (null when none).
char temps[MaxFiles][TempSize];
bool anonymous[MaxFiles];
const char* volatile named[MaxFiles];
bool tryAnonymous = true;

constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the run's unfinished new files, then ends the process with the
// signal as if it had not been caught (the handler was reset on entry).
extern "C" void RemoveAndEnd(int sig) {
  for (const char* name : named)
    if (name != nullptr) unlink(name);
  raise(sig);
}

// Holds SIGINT, SIGTERM and SIGHUP while a new file's name appears on disk or
// goes, so that the handler never misses a name nor removes one no longer ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : CleanedSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// 64 bits no other process can guess: from the kernel's generator, or where
// it refuses, from the clock, the process and a counter.
std::uint64_t RandomBits() {
  std::uint64_t bits;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits) return bits;
  static std::uint64_t counter = 0;
  auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  bits = (ticks << 20) ^ (ticks >> 44) ^ (static_cast<std::uint64_t>(getpid()) << 40) ^
         (++counter * 0x9E3779B97F4A7C15u);
  bits ^= bits >> 29;
  return bits * 0xBF58476D1CE4E5B9u;
}

// name's folder with its "/" (empty when it has none) and its file part.
struct Split {
  std::string_view dir, part;
  explicit Split(std::string_view full) {
    std::size_t sep = full.rfind('/');
    dir = sep == std::string_view::npos ? std::string_view() : full.substr(0, sep + 1);
    part = full.substr(dir.size());
  }
};

// A new name beside name: its folder, then "." and the file part cut to 200
// characters (a folder entry holds at most 255), then 16 random hex digits.
void TempName(const char* name, char (&temp)[TempSize]) {
  Split s(name);
  std::string_view dir = s.dir, part = s.part;
  if (part.size() > 200) part = part.substr(0, 200);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(RandomBits()));
  std::string t;
  t.append(dir).append(".").append(part).append(suffix);
  ASCIIZ(temp, t);
}

// The folder of name, "." when it has none.
std::string Folder(const char* name) {
  std::string_view dir = Split(name).dir;
  if (dir.empty()) return ".";
  return std::string(dir.size() == 1 ? dir : dir.substr(0, dir.size() - 1));
}

// The name under which /proc shows the open file fd.
struct ProcPath {
  char text[40];
  explicit ProcPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
};

// FALSE (errno set) when the existing file at name, as old describes it,
// cannot be replaced: a folder, a file that may not be renamed over (marked
// immutable or append-only), or another user's file in a sticky folder. So
// that a listing that could never be put in place is known before the parse.
bool Replaceable(const char* name, const struct stat& old) {
  if (S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (S_ISREG(old.st_mode)) {
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      int flags = 0;
      bool fixed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
      close(fd);
      if (fixed) {
        errno = EPERM;
        return false;
      }
    }
  }
  uid_t me = geteuid();
  if (me == 0 || old.st_uid == me) return true;
  struct stat dir;
  if (stat(Folder(name).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) != 0 && dir.st_uid != me) {
    errno = EPERM;
    return false;
  }
  return true;
}

// A new file without a name in name's folder, which can be given one later
// through /proc/self/fd; -1 (errno set) when either is refused.
int CreateAnonymous(const char* name) {
  int fd = open(Folder(name).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (lstat(ProcPath(fd).text, &st) != 0) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Gives the anonymous new file fd a random name beside name, in temp:
// through /proc/self/fd, or where that is refused, through the descriptor
// itself (which only a process with the right to search any folder may).
bool LinkAnonymous(int fd, const char* name, char (&temp)[TempSize]) {
  ProcPath proc(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    TempName(name, temp);
    if (linkat(AT_FDCWD, proc.text, AT_FDCWD, temp, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) continue;
    int e = errno;
    if (linkat(fd, "", AT_FDCWD, temp, AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) continue;
    errno = e;
    return false;
  }
  return false;
}

// A new file under a random name beside name, in temp, made exclusively.
int CreateNamed(const char* name, char (&temp)[TempSize]) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    TempName(name, temp);
    int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Removes slot's named new file, if it has one. Signals are held by the caller.
void RemoveNamed(std::uint32_t slot) {
  if (named[slot] != nullptr) unlink(temps[slot]);
  named[slot] = nullptr;
}

void Say(std::string_view name, std::string_view text) {
  std::string line;
  line.append(name).append(": ").append(text).append("\n");
  std::fflush(stdout);  // what the run said before comes first
  std::fwrite(line.data(), 1, line.size(), stderr);
  ++failures;
}

}  // namespace

void detail::UseAnonymousFiles(bool use) { tryAnonymous = use; }

void detail::ResetReplacements() {
  guarded = false;
  failures = 0;
  for (int sig : CleanedSignals) {
    struct sigaction old {};
    // A signal the run was started to ignore stays ignored.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act {};
    act.sa_handler = RemoveAndEnd;
    sigemptyset(&act.sa_mask);
    for (int other : CleanedSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_RESETHAND;
    sigaction(sig, &act, nullptr);
  }
}

void OpenReplacement(File& f, std::string_view fileName) {
  fileName = CutAtNul(fileName);
  f = nullptr;
  Okay = false;
  if (fileName.empty() || fileName.size() >= NameSize) {
    errno = fileName.empty() ? ENOENT : ENAMETOOLONG;
    return;
  }
  std::uint32_t slot = FreeSlot();
  if (slot == MaxFiles) {
    WriteString(err, "Too many files");
    Okay = false;
    errno = EMFILE;
    return;
  }
  char path[NameSize];
  ASCIIZ(path, fileName);
  // What is at the name now: nothing, or a file that can be replaced. A name
  // too long for its folder is known here too.
  struct stat old;
  bool exists = lstat(path, &old) == 0;
  if (!exists && errno != ENOENT) return;
  if (exists && !Replaceable(path, old)) return;
  std::FILE* s = nullptr;
  {
    SignalsHeld held;
    int fd = tryAnonymous ? CreateAnonymous(path) : -1;
    anonymous[slot] = fd >= 0;
    if (fd < 0) {
      fd = CreateNamed(path, temps[slot]);
      if (fd >= 0) named[slot] = temps[slot];
    }
    if (fd < 0) return;
    // The new file takes the permissions of the file it replaces only where
    // that file is the caller's own, and never its setuid, setgid and sticky
    // bits; otherwise it has those of any new file.
    if (exists && S_ISREG(old.st_mode) && old.st_uid == geteuid()) (void)fchmod(fd, old.st_mode & 0777);
    s = fdopen(fd, "wb");
    if (s == nullptr) {
      int e = errno;
      close(fd);
      RemoveNamed(slot);
      errno = e;
      return;
    }
  }
  f = Adopt(slot, s, fileName, true);
  f->replacing = true;
  Okay = true;
}

void OpenOutput(File& f, std::string_view fileName) {
  OpenReplacement(f, fileName);
  // The one silent failure: the output's folder is missing.
  if (!Okay && errno != ENOENT) ReportFailure(CutAtNul(fileName), errno);
}

bool detail::FinishReplacement(FileRec& r, bool written) {
  std::uint32_t slot = r.slot;
  SignalsHeld held;
  int e = written ? 0 : r.error != 0 ? r.error : EIO;
  if (e == 0 && anonymous[slot]) {
    if (LinkAnonymous(fileno(r.channel), r.name, temps[slot]))
      named[slot] = temps[slot];
    else
      e = errno;
  }
  if (std::fclose(r.channel) != 0 && e == 0) e = errno;
  if (e != 0) {
    RemoveNamed(slot);
    Say(r.name, std::strerror(e));
    return false;
  }
  struct stat st;
  if (guarded && stat(r.name, &st) == 0 && st.st_dev == guardDev && st.st_ino == guardIno) {
    RemoveNamed(slot);
    Say(r.name, "not written: it is the source file");
    return false;
  }
  if (std::rename(temps[slot], r.name) != 0) {
    e = errno;
    RemoveNamed(slot);
    Say(r.name, std::strerror(e));
    return false;
  }
  named[slot] = nullptr;
  return true;
}

void detail::DropReplacement(FileRec& r) {
  SignalsHeld held;
  std::fclose(r.channel);
  RemoveNamed(r.slot);
  r.channel = nullptr;
  r.output = nullptr;
}

void Discard(File& f) {
  if (!Valid(f) || !f->replacing) {
    Okay = false;
    return;
  }
  FileRec& r = *f.Rec();
  f = nullptr;
  Release(r);
  DropReplacement(r);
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

int Failure(File f) { return Valid(f) ? f->error : 0; }

void ReportFailure(std::string_view name, int error) { Say(name, std::strerror(error)); }

void ReportFailure(std::string_view name, std::string_view text) { Say(name, text); }

}  // namespace FileIO
