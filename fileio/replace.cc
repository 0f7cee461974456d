// FileIO: replacement of output files, the protected source, and the report
// of failed reads and writes.
//
// A replacement's new file is made in the folder of its name without a name
// of its own (O_TMPFILE) where the file system allows it, so that a run that
// dies leaves nothing behind. At Close it is linked at the name itself where
// there is none yet, else at a name with random bits beside it (through
// /proc/self/fd) that is renamed over the name at once. Where that is
// refused, the new file is created at once under such a name, exclusively and
// never through a link, so the name never leads elsewhere; its random bits
// keep anybody from predicting it and blocking it beforehand. Every signal that ends the run removes such a
// named file before the run ends; what a SIGKILL leaves (a complete hidden
// file of the name's pattern) the next replacement of the same name removes
// once it is a minute old.
//
// A name that leads to a device, a FIFO or a socket is opened and written
// through: nothing on disk holds its contents, so there is nothing to
// replace.
#include "fileio/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "fileio/fileio_internal.h"
#include "fileio/text.h"

namespace FileIO {

using namespace detail;

namespace {

constexpr std::size_t TempSize = NameSize + 32;
constexpr std::size_t PartSize = 200;  // the file part kept in a new file's name
constexpr int LeftoverAge = 60;        // seconds after which a killed run's new file is removed

bool guarded = false;  // a protected file is known
dev_t guardDev;
ino_t guardIno;
unsigned failures = 0;

// Per slot: the new file's name on disk once it has one, and the name the
// signal handler removes (null when none: until Close, a new file without a
// name).
char temps[MaxFiles][TempSize];
const char* volatile named[MaxFiles];
bool tryAnonymous = true;
bool kernelRandom = true;  // FALSE: the kernel's generator is passed over, as where it refuses

constexpr std::string_view NotTheSource = "not written: it is the source file";

// Removes the run's unfinished new files, then ends the process with the
// signal as if it had not been caught. The kernel's own SIGXFSZ, for a write
// past the limit on the file size, is passed over: that write fails (EFBIG)
// and is reported like a full disk.
extern "C" void RemoveAndEnd(int sig, siginfo_t* info, void*) {
  if (sig == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  RemoveUnfinished();
  signal(sig, SIG_DFL);
  raise(sig);  // held until the handler returns, then it ends the process
}

// Holds the ending signals while a new file's name appears on disk or goes,
// so that the handler never misses a name nor removes one no longer ours.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : EndingSignals) sigaddset(&set, sig);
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
  if (kernelRandom && getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits) return bits;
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
    if (part.size() > PartSize) part = part.substr(0, PartSize);  // a folder entry holds at most 255
  }
};

// A new name beside name: its folder, then "." and the file part cut to 200
// characters, then "." and 16 random hex digits and "~". It always fits: the
// name has fewer than NameSize characters and 19 are added.
void TempName(const char* name, char (&temp)[TempSize]) {
  Split s(name);
  std::snprintf(temp, TempSize, "%.*s.%.*s.%016llx~", static_cast<int>(s.dir.size()), s.dir.data(),
                static_cast<int>(s.part.size()), s.part.data(), static_cast<unsigned long long>(RandomBits()));
}

// TRUE when entry is a name that TempName gives for a name whose file part is part.
bool IsTempName(std::string_view entry, std::string_view part) {
  constexpr std::size_t Digits = 16;
  if (entry.size() != part.size() + Digits + 3 || entry[0] != '.' || entry.substr(1, part.size()) != part ||
      entry[part.size() + 1] != '.' || entry.back() != '~')
    return false;
  for (char c : entry.substr(part.size() + 2, Digits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The folder of name, "." when it has none.
std::string Folder(const char* name) {
  std::string_view dir = Split(name).dir;
  if (dir.empty()) return ".";
  return std::string(dir.size() == 1 ? dir : dir.substr(0, dir.size() - 1));
}

// Removes the new files that runs ended by SIGKILL left for name: regular
// files of the caller's own under a name TempName gives for it, not written
// to for a minute (a run still writing one touches it all the time).
void RemoveLeftovers(const char* name) {
  DIR* d = opendir(Folder(name).c_str());
  if (d == nullptr) return;
  std::string_view part = Split(name).part;
  uid_t me = geteuid();
  std::time_t now = std::time(nullptr);
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (IsTempName(e->d_name, part) && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == me && now - st.st_mtime > LeftoverAge)
      unlinkat(dirfd(d), e->d_name, 0);  // one that cannot go is tried again by the next run
  }
  closedir(d);
}

// The name under which /proc shows the open file fd.
struct ProcPath {
  char text[40];
  explicit ProcPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
};

// TRUE when st is the protected file.
bool IsProtected(const struct stat& st) { return guarded && st.st_dev == guardDev && st.st_ino == guardIno; }

// The kinds of file an output is written into rather than replaced.
bool WrittenThrough(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Why an output was not opened.
enum class Refused { No, Error, Source, Slots };

// When name leads, through any links, to a device, a FIFO or a socket: TRUE,
// with fd open for writing on it as any program opens one (a FIFO waits for
// its reader), or -1 and Error with errno, or Source for the protected file.
// FALSE when name is a file to replace.
bool OpenThrough(const char* name, int& fd, Refused& why) {
  fd = -1;
  struct stat st;
  if (stat(name, &st) != 0 || !WrittenThrough(st.st_mode)) return false;
  why = Refused::Error;
  if (IsProtected(st)) {
    why = Refused::Source;
    errno = EPERM;
    return true;
  }
  fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;
  if (fstat(fd, &st) != 0 || !WrittenThrough(st.st_mode) || IsProtected(st)) {
    // The name was changed under the run: nothing is written.
    why = IsProtected(st) ? Refused::Source : Refused::Error;
    close(fd);
    fd = -1;
    errno = why == Refused::Source ? EPERM : EAGAIN;
    return true;
  }
  why = Refused::No;
  return true;
}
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

// Gives the anonymous new file fd the name to, through /proc/self/fd (which
// CreateAnonymous found to show it). FALSE (errno set) when refused; EEXIST
// when something has that name.
bool Link(int fd, const char* to) {
  return linkat(AT_FDCWD, ProcPath(fd).text, AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0;
}

// Gives the anonymous new file fd of slot a name: name itself where nothing
// has it (the file is then in place), else a random name beside it in
// temps[slot], which the signal handler knows from then on. 0 or the errno.
int LinkAnonymous(std::uint32_t slot, int fd, const char* name) {
  if (Link(fd, name)) return 0;
  if (errno != EEXIST) return errno;
  TempName(name, temps[slot]);
  if (!Link(fd, temps[slot])) return errno;
  named[slot] = temps[slot];
  return 0;
}

// The ACL of a file, in the form the kernel keeps it in the attribute:
// a version word, then per entry a tag, its permissions and an id.
constexpr char AclAttribute[] = "system.posix_acl_access";
constexpr unsigned AclGroupObj = 0x04;

// The new file fd takes the permissions of the file name that it replaces,
// the caller's own with permission bits mode: those bits without the setuid,
// setgid and sticky bits, and its ACL where it has one. The group bits of a
// file with an ACL are the ACL's mask, which may give more than its owning
// group has: where the ACL cannot be copied, the group bits are the owning
// group's own permissions within that mask.
// False (errno the reason) when the permission bits could not be set: the
// new file would give more than the old one.
bool KeepPermissions(const char* name, mode_t mode, int fd) {
  mode &= 0777;
  ssize_t n = lgetxattr(name, AclAttribute, nullptr, 0);
  std::vector<unsigned char> acl(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (n > 0) n = lgetxattr(name, AclAttribute, acl.data(), acl.size());
  if (n <= 4) return fchmod(fd, mode) == 0;
  mode_t group = (mode >> 3) & 7;
  for (std::size_t i = 4; i + 8 <= static_cast<std::size_t>(n); i += 8) {
    unsigned tag = acl[i] | acl[i + 1] << 8, perm = acl[i + 2] | acl[i + 3] << 8;
    if (tag == AclGroupObj) group &= perm;
  }
  if (fchmod(fd, (mode & ~070) | group << 3) != 0) return false;
  // An ACL the new file's file system refuses leaves the bits just set, which
  // give no more than the old file's owner, owning group and others had.
  (void)fsetxattr(fd, AclAttribute, acl.data(), static_cast<std::size_t>(n), 0);
  return true;
}

// A new file for slot in name's folder: without a name where the system
// allows it, else under a random name beside it, made exclusively, which the
// signal handler knows from then on. Nobody can predict that name, so a name
// already taken is a failure (EEXIST) like any other. -1 (errno set) when no
// new file can be made. Signals are held by the caller.
int CreateNew(std::uint32_t slot, const char* name) {
  int fd = tryAnonymous ? CreateAnonymous(name) : -1;
  if (fd >= 0) return fd;
  TempName(name, temps[slot]);
  fd = open(temps[slot], O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) named[slot] = temps[slot];
  return fd;
}

// Removes slot's named new file, if it has one. Signals are held by the
// caller. A removal refused (the folder's rights changed under the run)
// leaves what a SIGKILL leaves, which the next replacement removes.
void RemoveNamed(std::uint32_t slot) {
  if (named[slot] != nullptr) unlink(temps[slot]);
  named[slot] = nullptr;
}

}  // namespace

void detail::UseAnonymousFiles(bool use) { tryAnonymous = use; }

void detail::UseKernelRandom(bool use) { kernelRandom = use; }

void detail::ResetReplacements() {
  guarded = false;
  failures = 0;
  for (int sig : EndingSignals) {
    struct sigaction old {};
    // A signal the run was started to ignore stays ignored, and one that the
    // program has a handler of its own for (a fuzzer's SIGALRM) keeps it.
    if (sigaction(sig, nullptr, &old) != 0) continue;
    bool ours = (old.sa_flags & SA_SIGINFO) != 0 && old.sa_sigaction == RemoveAndEnd;
    if (!ours && old.sa_handler != SIG_DFL) continue;
    struct sigaction act {};
    act.sa_sigaction = RemoveAndEnd;
    sigemptyset(&act.sa_mask);
    for (int other : EndingSignals) sigaddset(&act.sa_mask, other);
    act.sa_flags = SA_SIGINFO;
    // A handler refused (for a valid signal, never) leaves the signal's
    // default: the run it ends leaves what a SIGKILL leaves.
    (void)sigaction(sig, &act, nullptr);
  }
}

void RemoveUnfinished() {
  for (const char* name : named)
    if (name != nullptr) unlink(name);
}

namespace {

// OpenReplacement, saying why it refused.
Refused Open(File& f, std::string_view fileName) {
  fileName = CutAtNul(fileName);
  f = nullptr;
  Okay = false;
  if (fileName.empty() || fileName.size() >= NameSize) {
    errno = fileName.empty() ? ENOENT : ENAMETOOLONG;
    return Refused::Error;
  }
  std::uint32_t slot = FreeSlot();
  if (slot == MaxFiles) {
    errno = EMFILE;
    return Refused::Slots;
  }
  char path[NameSize];
  ASCIIZ(path, fileName);
  // What is at the name now: nothing, a device, FIFO or socket to write
  // into, or a file that can be replaced. A name too long for its folder is
  // known here too.
  struct stat old;
  bool exists = lstat(path, &old) == 0;
  if (!exists && errno != ENOENT) return Refused::Error;
  int fd = -1;
  Refused why = Refused::No;
  bool through = exists && OpenThrough(path, fd, why);
  if (through && fd < 0) return why;
  if (!through && exists && !Replaceable(path, old)) return Refused::Error;
  if (!through) RemoveLeftovers(path);
  std::FILE* s = nullptr;
  {
    SignalsHeld held;
    if (!through) fd = CreateNew(slot, path);
    if (fd < 0) return Refused::Error;
    // The new file takes the permissions of the file it replaces only where
    // that file is the caller's own; otherwise it has those of any new file.
    bool own = !through && exists && S_ISREG(old.st_mode) && old.st_uid == geteuid();
    if (!own || KeepPermissions(path, old.st_mode, fd)) s = fdopen(fd, "wb");
    if (s == nullptr) {
      int e = errno;
      close(fd);
      RemoveNamed(slot);
      errno = e;
      return Refused::Error;
    }
  }
  f = Adopt(slot, s, fileName, true);
  f->replacing = true;
  f->through = through;
  Okay = true;
  return Refused::No;
}

}  // namespace

void OpenReplacement(File& f, std::string_view fileName) { Open(f, fileName); }

void OpenOutput(File& f, std::string_view fileName) {
  switch (Open(f, fileName)) {
    case Refused::No: break;
    case Refused::Source: ReportFailure(CutAtNul(fileName), NotTheSource); break;
    case Refused::Slots:
      // One line, as every failure: the library's own text for full slots.
      ErrorLine({}, "Too many files");
      ++failures;
      break;
    case Refused::Error:
      // The one silent failure: the output's folder is missing.
      if (errno != ENOENT) ReportFailure(CutAtNul(fileName), errno);
      break;
  }
}

void MakeExecutable(File f) {
  struct stat st;
  if (!Valid(f) || !f->replacing || f->through || fstat(fileno(f->channel), &st) != 0) return;
  mode_t mask = umask(0);
  umask(mask);
  // A program that cannot be made executable is not put in place: Close
  // reports it.
  if (fchmod(fileno(f->channel), (st.st_mode | (((st.st_mode & 0444) >> 2) & ~mask)) & 07777) != 0 && f->error == 0)
    f->error = errno;
}

bool detail::FinishReplacement(FileRec& r, bool written) {
  std::uint32_t slot = r.slot;
  SignalsHeld held;
  int e = written ? 0 : r.error != 0 ? r.error : EIO;
  std::string_view text;
  struct stat st;
  if (r.through) {
    // Nothing is put in place: the bytes went where the name leads.
  } else if (e == 0 && guarded && stat(r.name, &st) == 0 && IsProtected(st)) {
    text = NotTheSource;
  } else if (e == 0) {
    // Link and rename follow each other at once: only between the two can a
    // SIGKILL leave the complete new file under its hidden name. A rename
    // over a file does two slow things that are done outside that moment
    // instead: the new file's blocks are allocated (its writing out is
    // started here, without waiting for it), and the old file's are freed
    // (it is held open until after the rename). That makes the moment some
    // 20 microseconds instead of up to 2 ms for a file of some MiB.
    int old = open(r.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // Only a head start: a refused start leaves the work to the rename.
    if (old >= 0) (void)sync_file_range(fileno(r.channel), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (named[slot] == nullptr) e = LinkAnonymous(slot, fileno(r.channel), r.name);
    if (e == 0 && named[slot] != nullptr) {
      if (std::rename(temps[slot], r.name) == 0)
        named[slot] = nullptr;
      else
        e = errno;
    }
    if (old >= 0) close(old);  // a path only, which holds no data to lose
  }
  // A close that fails once the file is in place (which a local file system
  // never does) is reported all the same.
  if (std::fclose(r.channel) != 0 && e == 0) e = errno;
  RemoveNamed(slot);
  if (e != 0) text = std::strerror(e);
  if (text.empty()) return true;
  ReportFailure(r.name, text);
  return false;
}

void detail::DropReplacement(FileRec& r) {
  SignalsHeld held;
  std::fclose(r.channel);  // the new file is removed: what its close says cannot matter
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

void ReportFailure(std::string_view name, int error) { ReportFailure(name, std::strerror(error)); }

void ReportFailure(std::string_view name, std::string_view text) {
  ErrorLine(name, text);
  ++failures;
}

}  // namespace FileIO
