// FileIO: records and standard handles, start-up, opening and closing, the
// command line, block reads, and text output of characters, strings and
// whole numbers.
#include "fileio/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "fileio/fileio_internal.h"
#include "fileio/text.h"

namespace FileIO {

File StdIn, StdOut, err, con;
bool Okay;
char EOFChar = 4;

namespace {

// The standard records and one record per slot live as long as the process and
// are never freed: a handle that outlived its file still points into the pool,
// where its use count tells that it is stale.
FileRec conRec, inRec, outRec, errRec;
FileRec fileRecs[MaxFiles];

}  // namespace

namespace detail {

File Opened[MaxFiles];
std::uint32_t Handles;
bool ToScreen, FromKeyboard;
int res;
int Hrs0, Mins0, Secs0, Hsecs0;
int Hrs1, Mins1, Secs1, Hsecs1;

bool NotRead(File f) { return !Valid(f) || f->noInput; }

bool NotFile(File f) {
  return !Valid(f) || f == con || f == err || (f == StdIn && FromKeyboard) || (f == StdOut && ToScreen);
}

std::uint32_t FreeSlot() {
  std::uint32_t slot = 0;
  while (slot < MaxFiles && (Handles & (1u << slot)) != 0) ++slot;
  return slot;
}

void Bind(FileRec& r, std::FILE* s, bool newFile) {
  // Output files go through the record's own buffer, never stdio's.
  if (newFile) std::setvbuf(s, nullptr, _IONBF, 0);
  r.channel = s;
  r.output = s;
  r.ownBuffer = newFile;
  r.error = 0;
  r.used = 0;
  r.savedChar = '\0';
  r.readAgain = false;
  r.atEof = newFile;
  r.atEol = newFile;
  r.noInput = newFile;
  r.noOutput = !newFile;
}

File Adopt(std::uint32_t slot, std::FILE* s, std::string_view fileName, bool newFile) {
  FileRec* r = &fileRecs[slot];
  Bind(*r, s, newFile);
  r->replacing = false;
  r->through = false;
  r->textMode = false;
  r->valid = true;
  ASCIIZ(r->name, fileName);
  r->slot = slot;
  Handles |= 1u << slot;
  Opened[slot] = File(r, r->use);
  return Opened[slot];
}

void Release(FileRec& r) {
  Handles &= ~(1u << r.slot);
  Opened[r.slot] = nullptr;
  r.valid = false;
  ++r.use;
}

bool PutSlow(File f, char ch) {
  if (f->ownBuffer) {
    if (!Drain(f)) return false;
    f->block[f->used++] = ch;
    return true;
  }
  std::FILE* s = f->output;
  if (s != nullptr && putc_unlocked(static_cast<unsigned char>(ch), s) != EOF) return true;
  if (f->error == 0) f->error = s != nullptr ? errno : EBADF;
  return false;
}

// An output file's pieces are copied into its own buffer, which goes out in
// whole blocks; a piece that does not fit goes out after the waiting bytes,
// straight from the caller's memory. Standard streams take them through
// stdio's public calls.
bool PutBlockSlow(File f, const char* p, std::size_t n) {
  if (f->ownBuffer) {
    if (!Drain(f)) return false;
    if (n >= BlockSize) return WriteOut(f, p, n);
    std::memcpy(f->block, p, n);
    f->used = static_cast<std::uint32_t>(n);
    return true;
  }
  std::FILE* s = f->output;
  if (s != nullptr && fwrite_unlocked(p, 1, n, s) == n) return true;
  if (f->error == 0) f->error = s != nullptr ? errno : EBADF;
  return false;
}

int WriteAll(int fd, const char* p, std::size_t n) {
  if (fd < 0) return n > 0 ? EBADF : 0;
  std::size_t done = 0;
  while (done < n) {
    ssize_t k = ::write(fd, p + done, n - done);
    if (k > 0)
      done += static_cast<std::size_t>(k);
    else if (k == 0)
      return EIO;
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

bool WriteOut(File f, const char* p, std::size_t n) {
  if (f->error == 0) f->error = WriteAll(f->channel != nullptr ? fileno(f->channel) : -1, p, n);
  return f->error == 0;
}

bool Drain(File f) {
  if (!f->ownBuffer) return true;
  WriteOut(f, f->block, f->used);
  f->used = 0;  // what could not be written is lost: the error says so
  return f->error == 0;
}

void DrainAll() {
  for (File o : Opened)
    if (Valid(o)) Drain(o);
}

void Sink::Flush() {
  if (n > 0) ok = PutBlock(f, buf, n) && ok;
  n = 0;
}

std::size_t Store(std::string_view src, std::span<char> dest) {
  src = CutAtNul(src);
  std::size_t n = src.size() < dest.size() ? src.size() : dest.size();
  if (n > 0) std::memmove(dest.data(), src.data(), n);
  if (n < dest.size()) dest[n] = '\0';
  return n;
}

void ASCIIZ(std::span<char> dest, std::string_view src) {
  if (dest.empty()) return;
  dest[Store(src, dest.first(dest.size() - 1))] = '\0';
}

}  // namespace detail

using namespace detail;

namespace {


int argCount;
char** argValues;
int argNext;

char consoleDevice[NameSize];  // empty: the terminal

void CheckRedirection() {
  FromKeyboard = true;
  ToScreen = true;
}

std::FILE* OpenDevice(const char* path, int flags, const char* mode) {
  int fd = open(path, flags | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  std::FILE* s = fdopen(fd, mode);
  if (s == nullptr) close(fd);
  return s;
}

// A directory opens for reading but cannot be read: it is no file to open.
std::FILE* OpenToRead(const char* path) {
  std::FILE* s = std::fopen(path, "rbe");
  struct stat st;
  if (s != nullptr && fstat(fileno(s), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(s);
    s = nullptr;
  }
  return s;
}

void MakeStandard(FileRec& r, std::FILE* in, std::FILE* out, bool noOutput, bool noInput) {
  r.channel = in;
  r.output = out;
  r.valid = true;
  r.slot = 0;
  r.savedChar = '\0';
  r.textMode = true;
  r.atEof = noInput;
  r.atEol = noInput;
  r.noOutput = noOutput;
  r.noInput = noInput;
  r.readAgain = false;
  r.error = 0;
  r.ownBuffer = false;
  r.replacing = false;
  r.through = false;
  r.used = 0;
  r.name[0] = '\0';
}

void OpenConsole() {
  if (conRec.channel != nullptr) std::fclose(conRec.channel);
  if (conRec.output != nullptr) std::fclose(conRec.output);
  const char* path = consoleDevice[0] != '\0' ? consoleDevice : "/dev/tty";
  std::FILE* in = OpenDevice(path, O_RDONLY, "r");
  std::FILE* out = in != nullptr ? OpenDevice(path, O_WRONLY, "w") : nullptr;
  res = out != nullptr ? 0 : errno;
  if (out == nullptr && in != nullptr) {
    std::fclose(in);
    in = nullptr;
  }
  MakeStandard(conRec, in, out, false, false);
}

}  // namespace

void detail::SetConsoleDevice(const char* path) { ASCIIZ(consoleDevice, path != nullptr ? path : ""); }

void SetArgs(int argc, char** argv) {
  argCount = argv != nullptr ? argc : 0;
  argValues = argv;
}

void Init() {
  // A closed standard descriptor would be taken by the next file opened, and
  // what the run says on that stream would land in the file.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      int null = open("/dev/null", O_RDWR | O_NOCTTY);
      if (null >= 0 && null != fd) close(null);  // only the lowest free number is of use
    }
  // A write to a pipe whose reader is gone fails (EPIPE), instead of ending
  // the program with a signal: it is reported, and the new file dropped, like
  // a full disk. A write past a limit on the file size fails (EFBIG) in the
  // same way: the handler of the ending signals (ResetReplacements) passes
  // over the kernel's own SIGXFSZ.
  std::signal(SIGPIPE, SIG_IGN);
  CheckRedirection();
  argNext = 1;
  GetTime(Hrs0, Mins0, Secs0, Hsecs0);
  Hrs1 = Hrs0;
  Mins1 = Mins0;
  Secs1 = Secs0;
  Hsecs1 = Hsecs0;
  // Files still open from an earlier run are closed, and their handles refused.
  // A replacement's new file goes with it: the name it was to replace stays.
  for (FileRec& r : fileRecs)
    if (r.valid) {
      Release(r);
      if (r.replacing)
        DropReplacement(r);
      else
        std::fclose(r.channel);
    }
  Handles = 0;
  for (File& o : Opened) o = nullptr;
  Okay = false;
  EOFChar = 4;
  OpenConsole();
  ResetReplacements();
  MakeStandard(inRec, stdin, nullptr, true, false);
  MakeStandard(outRec, nullptr, stdout, false, true);
  MakeStandard(errRec, nullptr, stderr, false, true);
  con = File(&conRec, conRec.use);
  StdIn = File(&inRec, inRec.use);
  StdOut = File(&outRec, outRec.use);
  err = File(&errRec, errRec.use);
}

void Open(File& f, std::string_view fileName, bool newFile) {
  fileName = CutAtNul(fileName);
  char part[NameSize];
  ExtractFileName(fileName, part);
  std::size_t n = strnlen(part, NameSize);
  for (std::size_t i = 0; i < n && i < NameSize - 1; ++i)
    if (part[i] >= 'a' && part[i] <= 'z') part[i] = static_cast<char>(part[i] - 'a' + 'A');
  std::string_view upper(part, n);
  if (upper.empty() || upper == "CON") {
    f = con;
    con->savedChar = '\0';
    con->readAgain = false;
    con->atEof = false;
    con->atEol = false;
    ASCIIZ(con->name, "CON");
    Okay = true;
    return;
  }
  if (upper == "ERR") {
    f = err;
    Okay = true;
    return;
  }
  f = nullptr;
  // The record keeps the name for Rewrite and Delete, so a longer one is refused.
  if (fileName.size() >= NameSize) {
    Okay = false;
    return;
  }
  char path[NameSize];
  ASCIIZ(path, fileName);
  // A file to read is opened before a slot is looked for, so that a missing
  // file fails quietly even when every slot is taken. A file to write is
  // created only once its slot is known, so that a refused open never creates
  // or truncates it.
  std::FILE* s = newFile ? nullptr : OpenToRead(path);
  if (!newFile && s == nullptr) {
    Okay = false;
    return;
  }
  std::uint32_t slot = FreeSlot();
  if (slot == MaxFiles) {
    if (s != nullptr) std::fclose(s);
    WriteString(err, "Too many files");
    Okay = false;
    return;
  }
  if (newFile) s = std::fopen(path, "wbe");
  if (s == nullptr) {
    Okay = false;
    return;
  }
  f = Adopt(slot, s, fileName, newFile);
  Okay = true;
}

void Close(File& f) {
  if (NotFile(f) || f == StdIn || f == StdOut) {
    Okay = false;
    return;
  }
  File h = f;  // f may be the entry of Opened itself, which Release clears
  // A failing write or close lost output: that is reported.
  bool drained = Drain(h);
  FileRec& r = *h.Rec();
  Release(r);
  f = nullptr;
  if (r.replacing) {
    Okay = FinishReplacement(r, drained);
  } else {
    bool closed = std::fclose(r.channel) == 0;
    if (!closed && r.error == 0) r.error = errno;
    Okay = drained && closed && r.error == 0;
  }
  r.channel = nullptr;
  r.output = nullptr;
}

void NextParameter(std::span<char> s) {
  std::size_t n = 0;
  if (argNext < argCount) {
    const char* a = argValues[argNext++];
    if (a != nullptr) {
      while (*a == ' ') ++a;
      while (n < s.size() && a[n] != '\0' && a[n] != ' ') {
        s[n] = a[n];
        ++n;
      }
    }
  }
  if (n < s.size()) s[n] = '\0';
}

void ReadBytes(File f, std::span<char> buf, std::uint32_t& len) {
  if (NotRead(f) || f == con) {
    Okay = false;
    len = 0;
    if (Valid(f)) f->atEof = true;
    return;
  }
  if (len == 0) {
    Okay = true;
    return;
  }
  bool cut = len > buf.size();
  std::size_t want = cut ? buf.size() : len;
  std::size_t n = want > 0 ? std::fread(buf.data(), 1, want, f->channel) : 0;
  if (n < want && std::ferror(f->channel) && f->error == 0) f->error = errno != 0 ? errno : EIO;
  Okay = n == want && n != 0 && !cut;
  len = static_cast<std::uint32_t>(n);
  if (!Okay) f->atEof = true;
}

// A line end is the single line feed on this platform, on text streams and
// raw files alike, so characters go out unchanged.
void Write(File f, char ch) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  Okay = Put(f, ch);
}

void WriteLn(File f) { Write(f, '\n'); }

void WriteString(File f, std::string_view s) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  s = CutAtNul(s);
  if (s.empty()) return;
  Okay = PutBlock(f, s.data(), s.size());
}

void WriteInt(File f, std::int32_t n, std::uint32_t w) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  std::uint32_t mag = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  char digits[10];
  std::uint32_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  Sink out(f);
  if (w == 0) out.Put(' ');
  while (d + 1 < w) {
    out.Put(' ');
    --w;
  }
  if (n < 0 || d < w) out.Put(n < 0 ? '-' : ' ');
  while (d > 0) out.Put(digits[--d]);
  Okay = out.Done();
}

void ExtractFileName(std::string_view fullName, std::span<char> name) {
  fullName = CutAtNul(fullName);
  std::size_t sep = fullName.find_last_of(":/");
  Store(sep == std::string_view::npos ? fullName : fullName.substr(sep + 1), name);
}

void WriteBlock(File f, std::span<const char> block) {
  if (NotWrite(f) || f == con || f == err) {
    Okay = false;
    return;
  }
  Okay = block.empty() || PutBlock(f, block.data(), block.size());
}

std::span<char> Room(File f, std::size_t n) {
  if (NotWrite(f) || !f->ownBuffer || n > BlockSize) return {};
  if (BlockSize - f->used < n) Drain(f);
  return {f->block + f->used, BlockSize - f->used};
}

void Take(File f, const char* end) {
  if (NotWrite(f) || !f->ownBuffer || end < f->block + f->used || end > f->block + BlockSize) {
    Okay = false;
    return;
  }
  f->used = static_cast<std::uint32_t>(end - f->block);
  Okay = f->error == 0;
}

void ErrorLine(std::string_view name, std::string_view reason) {
  const std::string_view pieces[] = {name, name.empty() ? "" : ": ", reason, "\n"};
  char line[1024];
  std::size_t n = 0;
  for (std::string_view piece : pieces) {
    if (n + piece.size() <= sizeof line) std::copy(piece.begin(), piece.end(), line + n);
    n += piece.size();
  }
  std::fflush(stdout);  // what the run said before comes first
  // Standard error is the last place to tell anything: a line it refuses
  // cannot be told elsewhere. A line too long for the buffer goes piece by
  // piece.
  if (n <= sizeof line) {
    WriteAll(STDERR_FILENO, line, n);
  } else {
    for (std::string_view piece : pieces) WriteAll(STDERR_FILENO, piece.data(), piece.size());
  }
}

bool SameFile(File f, std::string_view name) {
  if (!Valid(f) || f->channel == nullptr) return false;
  char path[NameSize];
  if (CutAtNul(name).size() >= sizeof path) return false;
  detail::ASCIIZ(path, name);
  struct stat a, b;
  return fstat(fileno(f->channel), &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int Compare(std::string_view a, std::string_view b) {
  int c = CutAtNul(a).compare(CutAtNul(b));  // by unsigned character code
  return (c > 0) - (c < 0);
}

}  // namespace FileIO
