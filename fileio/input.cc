// FileIO: positioning and rewriting of files, character, line, string, token
// and number input with one character of push-back, padded and unsigned
// output, raw block output, date and time output, and the end of the program.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "fileio/replace.h"
#include "fileio/text.h"

namespace FileIO {

using namespace detail;

namespace {

TimeSource timeSource;
DateSource dateSource;

void PlatformTime(int& h, int& m, int& s, int& hs) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm t{};
  time_t secs = now.tv_sec;
  localtime_r(&secs, &t);
  h = t.tm_hour;
  m = t.tm_min;
  s = t.tm_sec;
  hs = static_cast<int>(now.tv_nsec / 10000000);
}

void PlatformDate(int& year, int& month, int& day) {
  std::tm t{};
  time_t secs = std::time(nullptr);
  localtime_r(&secs, &t);
  year = t.tm_year + 1900;
  month = t.tm_mon + 1;
  day = t.tm_mday;
}

unsigned Code(char ch) { return static_cast<unsigned char>(ch); }

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

void PutCard(Sink& out, std::uint32_t n, std::uint32_t w) {
  char digits[10];
  std::uint32_t d = 0;
  do {
    digits[d++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (w == 0) out.Put(' ');
  while (d < w) {
    out.Put(' ');
    --w;
  }
  while (d > 0) out.Put(digits[--d]);
}

void Write2(Sink& out, int n) {
  out.Put(static_cast<char>('0' + n / 10));
  out.Put(static_cast<char>('0' + n % 10));
}

// The console's prompt must be visible before the terminal is read.
int NextChar(File f) {
  if (f->channel == nullptr) return EOF;
  if (f->output != nullptr && f->output != f->channel) std::fflush(f->output);
  int c = getc_unlocked(f->channel);
  if (c == EOF && std::ferror(f->channel) && f->error == 0) f->error = errno != 0 ? errno : EIO;
  return c;
}

enum class Reader { String, Line, Token };

void ReadText(File f, std::span<char> s, Reader kind) {
  if (!s.empty()) s[0] = '\0';
  if (NotRead(f)) {
    Okay = false;
    return;
  }
  unsigned lowest = kind == Reader::Token ? 33 : 32;  // the lowest code taken
  char ch;
  Read(f, ch);
  if (kind == Reader::String)
    while (Okay && ch == ' ') Read(f, ch);
  else if (kind == Reader::Token)
    while (Okay && Code(ch) <= 32) Read(f, ch);
  if (!Okay) return;
  std::size_t count = 0;
  while (Code(ch) >= lowest) {
    if (count < s.size()) s[count] = ch;
    ++count;
    Read(f, ch);
    while (ch == 8 || ch == 127) {
      if (count > 0) --count;
      Read(f, ch);
    }
  }
  if (count < s.size()) s[count] = '\0';
  Okay = count != 0;
  f->readAgain = true;
  f->savedChar = ch;
}

// Reads a token of decimal digits, with a sign when signed, no larger than
// max. Okay is FALSE and value 0 when the token is anything else.
void ReadNumber(File f, bool isSigned, std::uint32_t max, std::uint32_t& value, bool& negative) {
  value = 0;
  negative = false;
  char buf[81];
  ReadToken(f, buf);
  std::size_t len = strnlen(buf, sizeof buf);
  std::size_t i = 0;
  if (isSigned && i < len && (buf[i] == '-' || buf[i] == '+')) {
    negative = buf[i] == '-';
    ++i;
  }
  if (i >= len || !IsDigit(buf[i])) Okay = false;
  for (; i < len && IsDigit(buf[i]); ++i) {
    std::uint32_t d = static_cast<std::uint32_t>(buf[i] - '0');
    if ((max - d) / 10 < value)
      Okay = false;
    else
      value = value * 10 + d;
  }
  if (i < len || len == sizeof buf) Okay = false;
  if (!Okay) value = 0;
}

void WriteLap(File f, std::string_view label, int& h1, int& m1, int& s1, int& hs1, bool advance) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  int h, m, s, hs;
  GetTime(h, m, s, hs);
  Sink out(f);
  out.Text(label);
  std::uint32_t hours = static_cast<std::uint32_t>(h);
  if (h < h1) hours += 24;
  std::uint32_t secs = (hours - static_cast<std::uint32_t>(h1)) * 3600u +
                       (static_cast<std::uint32_t>(m) - static_cast<std::uint32_t>(m1)) * 60u +
                       static_cast<std::uint32_t>(s) - static_cast<std::uint32_t>(s1);
  int hundredths;
  if (hs < hs1) {
    hundredths = hs + 100 - hs1;
    --secs;
  } else {
    hundredths = hs - hs1;
  }
  PutCard(out, secs, 1);
  out.Put('.');
  Write2(out, hundredths);
  out.Text(" s\n");
  Okay = out.Done();
  if (advance) {
    h1 = h;
    m1 = m;
    s1 = s;
    hs1 = hs;
  }
}

}  // namespace

void detail::SetClock(TimeSource source) { timeSource = source; }

void detail::SetCalendar(DateSource source) { dateSource = source; }

void detail::GetTime(int& h, int& m, int& s, int& hs) {
  if (timeSource != nullptr)
    timeSource(h, m, s, hs);
  else
    PlatformTime(h, m, s, hs);
}

void detail::GetDate(int& year, int& month, int& day) {
  if (dateSource != nullptr)
    dateSource(year, month, day);
  else
    PlatformDate(year, month, day);
}

// ---- positioning ----------------------------------------------------------

std::uint32_t Length(File f) {
  if (NotFile(f)) {
    Okay = false;
    return 0;
  }
  struct stat st {};
  bool flushed = f->noOutput || (Drain(f) && std::fflush(f->channel) == 0);
  Okay = flushed && fstat(fileno(f->channel), &st) == 0;
  return Okay ? static_cast<std::uint32_t>(st.st_size) : 0;
}

std::uint32_t GetPos(File f) {
  if (NotFile(f)) {
    Okay = false;
    return 0;
  }
  if (!Drain(f)) {
    Okay = false;
    return 0;
  }
  // An output file is written with write(2): its descriptor knows the position.
  off_t pos = f->ownBuffer ? lseek(fileno(f->channel), 0, SEEK_CUR) : ftello(f->channel);
  Okay = pos >= 0;
  return Okay ? static_cast<std::uint32_t>(pos) : 0;
}

// A file moved to a position reads on from there, even after its end was reached.
void SetPos(File f, std::uint32_t pos) {
  if (NotFile(f)) {
    Okay = false;
    return;
  }
  f->readAgain = false;
  if (!Drain(f)) {
    Okay = false;
    return;
  }
  Okay = f->ownBuffer ? lseek(fileno(f->channel), static_cast<off_t>(pos), SEEK_SET) >= 0
                     : fseeko(f->channel, static_cast<off_t>(pos), SEEK_SET) == 0;
  if (Okay) {
    f->atEof = f->noInput;
    f->atEol = f->noInput;
  }
}

void Reset(File f) {
  SetPos(f, 0);
  if (Okay) {
    f->readAgain = false;
    f->atEof = f->noInput;
    f->atEol = f->noInput;
  }
}

void Rewrite(File& f) {
  if (NotFile(f)) {
    Okay = false;
    return;
  }
  f->used = 0;
  if (f->through) {
    // Written into a device, FIFO or socket: what went out stays out.
    Okay = true;
    return;
  }
  if (f->replacing) {
    // A replacement's new file is emptied in place: it stays the file that
    // was created for it, and a failure is kept for Close to report.
    int fd = fileno(f->channel);
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
      if (f->error == 0) f->error = errno;
      Okay = false;
      return;
    }
    f->error = 0;
    Okay = true;
    return;
  }
  std::fclose(f->channel);  // the contents are discarded anyway
  std::FILE* s = std::fopen(f->name, "wbe");
  if (s == nullptr) {
    // The record has lost its stream: the file counts as closed.
    FileRec& r = *f.Rec();
    Release(r);  // clears f too when f is the entry of Opened itself
    f = nullptr;
    r.channel = nullptr;
    r.output = nullptr;
    Okay = false;
    return;
  }
  Bind(*f.Rec(), s, true);
  Okay = true;
}

// ---- reading --------------------------------------------------------------

bool EndOfLine(File f) {
  if (NotRead(f)) {
    Okay = false;
    return true;
  }
  Okay = true;
  return f->atEol || f->atEof;
}

bool EndOfFile(File f) {
  if (NotRead(f)) {
    Okay = false;
    return true;
  }
  Okay = true;
  return f->atEof;
}

void Read(File f, char& ch) {
  if (NotRead(f)) {
    Okay = false;
    ch = '\0';
    return;
  }
  if (!f->readAgain && !f->atEof) {
    int c = NextChar(f);
    Okay = c != EOF && c != static_cast<int>(Code(EOFChar));
    ch = static_cast<char>(c);
  } else {
    ch = f->savedChar;
    Okay = ch != '\0';
  }
  if (!Okay) ch = '\0';
  f->savedChar = ch;
  f->readAgain = !Okay;
  f->atEof = ch == '\0';
  f->atEol = f->atEof || ch == '\n';
}

void ReadAgain(File f) {
  if (NotRead(f)) {
    Okay = false;
    return;
  }
  f->readAgain = true;
}

void ReadLn(File f) {
  if (NotRead(f)) {
    Okay = false;
    return;
  }
  char ch;
  while (!f->atEol) Read(f, ch);
  f->readAgain = false;
  f->atEol = false;
}

void ReadString(File f, std::span<char> s) { ReadText(f, s, Reader::String); }

void ReadLine(File f, std::span<char> s) { ReadText(f, s, Reader::Line); }

void ReadToken(File f, std::span<char> s) { ReadText(f, s, Reader::Token); }

void ReadInt(File f, std::int32_t& n) {
  n = 0;
  if (NotRead(f)) {
    Okay = false;
    return;
  }
  std::uint32_t value;
  bool negative;
  ReadNumber(f, true, 2147483647u, value, negative);
  n = negative ? -static_cast<std::int32_t>(value) : static_cast<std::int32_t>(value);
}

void ReadCard(File f, std::uint32_t& n) {
  n = 0;
  if (NotRead(f)) {
    Okay = false;
    return;
  }
  bool negative;
  ReadNumber(f, false, 4294967295u, n, negative);
}

// ---- writing --------------------------------------------------------------

void WriteText(File f, std::string_view s, std::int32_t w) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  s = CutAtNul(s);
  Sink out(f);
  for (std::int32_t i = 0; i < w; ++i) {
    std::size_t at = static_cast<std::size_t>(i);
    out.Put(at < s.size() ? s[at] : ' ');
  }
  Okay = out.Done();
}

void WriteCard(File f, std::uint32_t n, std::uint32_t w) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  Sink out(f);
  PutCard(out, n, w);
  Okay = out.Done();
}

void WriteBytes(File f, std::span<const char> buf, std::uint32_t count) {
  bool cut = count > buf.size();
  std::size_t n = cut ? buf.size() : count;
  // The common case first: only an output file opened here has its own
  // buffer, so it is neither the console nor standard error.
  if (Valid(f) && f->ownBuffer) {
    Okay = (n == 0 || PutBlock(f, buf.data(), n)) && !cut;
    return;
  }
  if (NotWrite(f) || f == con || f == err) {
    Okay = false;
    return;
  }
  bool written = n == 0 || PutBlock(f, buf.data(), n);
  Okay = written && !cut;
}

void WriteDate(File f) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  int year, month, day;
  GetDate(year, month, day);
  Sink out(f);
  Write2(out, day);
  out.Put('/');
  Write2(out, month);
  out.Put('/');
  PutCard(out, static_cast<std::uint32_t>(year), 1);
  Okay = out.Done();
}

void WriteTime(File f) {
  if (NotWrite(f)) {
    Okay = false;
    return;
  }
  int h, m, s, hs;
  GetTime(h, m, s, hs);
  Sink out(f);
  Write2(out, h);
  out.Put(':');
  Write2(out, m);
  out.Put(':');
  Write2(out, s);
  Okay = out.Done();
}

void WriteElapsedTime(File f) { WriteLap(f, "Elapsed time: ", Hrs1, Mins1, Secs1, Hsecs1, true); }

void WriteExecutionTime(File f) {
  int h = Hrs0, m = Mins0, s = Secs0, hs = Hsecs0;
  WriteLap(f, "Execution time: ", h, m, s, hs, false);
}

std::int32_t ORDL(std::int32_t x) { return x; }

std::int32_t INTL(std::int32_t x) { return x; }

std::int32_t INT(std::int32_t x) { return x; }

// std::exit flushes every stdio stream, so all output reaches its file.
// The files' own buffers are written first; a replacement still open is
// dropped, so its file stays as it was.
void QuitExecution() {
  DiscardAll();
  DrainAll();
  std::exit(255);
}

}  // namespace FileIO
