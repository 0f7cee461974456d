#include "frontend/errors.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "fileio/fileio.h"
#include "frontend/scanner.h"
#include "frontend/tokens.h"

namespace Errors {

FileIO::File lst = nullptr;

namespace {

struct ErrRec {
  std::int32_t nr, line, col;
  std::int32_t pos = -1, len = 0;  // the token it was marked at; pos -1: not known
  std::int32_t segment = 0;        // the boundaries passed before it
  std::int32_t culprit = -1;       // its index in culprits, -1 for none
};

// The records live until the end of the run; their number is bounded only by the source.
std::vector<ErrRec> errs;
// The culprits blamed, apart: most errors have none, and a culprit is large.
std::vector<Culprit> culprits;
bool withQbeMessages = false;
// The error raised last, while Blame may fill its culprit; -1 when it was
// damped or none was raised since the last boundary.
std::int32_t lastRaised = -1;
std::int32_t segment = 0;
// The culprit that Expect left for the next error stored, and whether it is set.
Culprit expected;
bool hasExpected = false;
const Culprit noCulprit{};
// The first byte of each line of the loaded source, made on the first call
// of ExtentOf after Init: an error's line and column are found by a search.
std::vector<std::int32_t> lineStarts;

void IndexLines() {
  lineStarts.assign(1, 0);
  std::int32_t n = Scanner::InputLen();
  for (std::int32_t p = 0; p < n; ++p)
    if (Scanner::EndsLine(Scanner::text, p)) lineStarts.push_back(Scanner::AfterLineEnd(Scanner::text, p, n));
}

// One listed line: its first position and its length in the source.
struct Line {
  std::int32_t start = 0, len = 0;
};

struct NumberedMessage {
  std::int32_t nr;
  std::string_view text;
};

constexpr NumberedMessage numbered[] = {
#define X(name, number, message) {number, message},
    KIT_ERRORS(X)
#undef X
};

constexpr bool InOrderBeyondTokens() {
  std::int32_t last = Tok::Count - 1;
  for (const NumberedMessage& m : numbered) {
    if (m.nr <= last) return false;
    last = m.nr;
  }
  return true;
}
static_assert(InOrderBeyondTokens(), "the errors' numbers rise and lie beyond the tokens' codes");

// The lines of the loaded source, one after the other. A line ends at a CR,
// LF, NUL or byte 26, which is consumed with it (CR LF as one); from the
// first CR LF on, markers stand one column further left. Most sources
// hold only LF among these, so a line end is found with memchr for LF as long
// as no other ender lies ahead; `other` is the position of the next CR, NUL or
// 26 at or after the search (the source's length when none is left). Against
// a test of each character for the four enders: -2.44 M instructions (5.1% of
// tolvar's, 6.2% of brenic's) on the 510 KiB bench module.
class Lines {
 public:
  Lines() : src(Scanner::Slice(0, Scanner::InputLen())), other(OtherEnd(src)) {}
  // Reads the next line. eof: nothing was taken and the end of the source was met.
  void Next(Line& text, bool& eof) {
    std::string_view rest = pos < src.size() ? src.substr(pos) : std::string_view();
    if (other < pos) other = pos + OtherEnd(rest);
    // No CR, NUL or 26 lies before other: the line ends at the first LF
    // before it, or else at it.
    std::size_t n = other - pos;
    const void* lf = n == 0 ? nullptr : std::memchr(rest.data(), '\n', n);
    if (lf != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(lf) - rest.data());
    char c = n < rest.size() ? rest[n] : '\0';
    text.start = static_cast<std::int32_t>(pos);
    text.len = static_cast<std::int32_t>(n);
    pos += n + 1;
    eof = n == 0 && (c == '\0' || c == 26);
    if (c == '\r' && pos < src.size() && src[pos] == '\n') {
      ++pos;
      extra = 0;
    }
  }
  // The marker's offset: 1 until a CR LF has ended a line, then 0.
  std::int32_t Extra() const { return extra; }
  // The characters of a line read by Next.
  std::string_view View(const Line& text) const {
    return src.substr(static_cast<std::size_t>(text.start), static_cast<std::size_t>(text.len));
  }

 private:
  // The position of the first CR, NUL or 26 in rest, or rest's size.
  static std::size_t OtherEnd(std::string_view rest) {
    std::size_t n = rest.size();
    for (char c : {'\r', '\0', static_cast<char>(26)}) {
      const void* hit = n == 0 ? nullptr : std::memchr(rest.data(), c, n);
      if (hit != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(hit) - rest.data());
    }
    return n;
  }

  std::string_view src;
  std::size_t other;  // searched again once pos has passed it
  std::size_t pos = 0;
  std::int32_t extra = 1;
};

// The numbered source lines, written straight into the listing file's block
// (FileIO::Room; line by line where the listing goes to standard output):
// each line is its number right-aligned in five positions (wider when it has
// more digits), two blanks, its text and a line end. The number is kept as
// decimal digits, counted up in place.
class ListedLines {
 public:
  explicit ListedLines(FileIO::File f) : dest(f) {}
  // Adds the next line; the first call numbers it 1.
  void Add(std::string_view s) {
    number.Step();
    std::string_view prefix = number.Padded(5, 2);
    std::size_t w = prefix.size();
    std::size_t need = w + s.size() + 1;
    if (need > static_cast<std::size_t>(end - at)) {
      Flush();
      std::span<char> room = FileIO::Room(dest, need);
      if (room.size() < need) {  // standard output, or a line longer than a block
        FileIO::WriteString(dest, prefix);
        FileIO::WriteString(dest, s);
        FileIO::WriteLn(dest);
        return;
      }
      at = room.data();
      end = at + room.size();
    }
    std::memcpy(at, prefix.data(), w);
    at += w;
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
    at += s.size();
    *at++ = '\n';
  }
  // Hands the lines written to the file; the room is the file's again.
  void Flush() {
    if (at != nullptr) FileIO::Take(dest, at);
    at = end = nullptr;
  }

 private:
  char* at = nullptr;  // the room in the file's block: where the next line goes
  char* end = nullptr;
  DecimalCount number;  // of the line added last; 0 before the first
  FileIO::File dest;
};

// A marker's padding ends at this column. On longer lines the caret of a later
// error stands here: without the cap, one long line with an error every two
// tokens would list some 68 GB of blanks from a 512 KiB source.
constexpr std::int32_t MaxMarkerPad = 1024;

// The marker: tabs of the listed line are copied so that the caret lines up.
void Pointer(FileIO::File f, const Line& text, std::int32_t extra, std::int32_t col) {
  FileIO::WriteString(f, "*****  ");
  std::int32_t pad = extra + col - 2;
  if (pad > MaxMarkerPad) pad = MaxMarkerPad;
  for (std::int32_t i = 0; i < pad; ++i) {
    bool tab = i < text.len && Scanner::CharAt(text.start + i) == '\t';
    FileIO::Write(f, tab ? '\t' : ' ');
  }
  FileIO::WriteString(f, "^ ");
}

void PrintErr(FileIO::File f, const Line& text, std::int32_t extra, std::int32_t nr, std::int32_t col) {
  Pointer(f, text, extra, col);
  if (std::string_view m = Message(nr, withQbeMessages); !m.empty()) {
    FileIO::WriteString(f, m);
  } else {
    FileIO::WriteString(f, "Error: ");
    FileIO::WriteInt(f, nr, 0);
  }
  FileIO::WriteLn(f);
}

// Where a listing pass stands: the next error to list, the number of the line
// after the last listed, the marker's offset those lines called for, and the
// errors listed so far.
struct Pass {
  std::size_t cur = 0;
  std::int32_t lnr = 1;
  std::int32_t extra = 1;
  std::int32_t count = 0;
};

// Writes the listing's head and the numbered lines of the loaded source to f,
// each line followed by the errors of marks (in the order of marking) from
// p.cur on that belong to it. Reads nothing but the loaded source and marks.
void ListLines(FileIO::File f, std::span<const ErrRec> marks, Pass& p) {
  FileIO::WriteString(f, "Listing:");
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
  Line text;
  bool eof = false;
  Lines lines;
  ListedLines out(f);
  lines.Next(text, eof);
  while (!eof) {
    out.Add(lines.View(text));
    if (p.cur < marks.size() && marks[p.cur].line == p.lnr) {
      out.Flush();
      do {
        PrintErr(f, text, lines.Extra(), marks[p.cur].nr, marks[p.cur].col);
        ++p.count;
        ++p.cur;
      } while (p.cur < marks.size() && marks[p.cur].line == p.lnr);
    }
    lines.Next(text, eof);
    ++p.lnr;
  }
  out.Flush();
  p.extra = lines.Extra();
}

// The listing's last lines: the count of errors listed.
void PrintCount(FileIO::File f, std::int32_t count) {
  FileIO::WriteLn(f);
  FileIO::WriteInt(f, count, 5);
  FileIO::WriteString(f, " error");
  if (count != 1) FileIO::WriteString(f, "s");
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
  FileIO::WriteLn(f);
}

}  // namespace

std::string_view Message(std::int32_t nr, bool withQbe) {
  if (nr >= 0 && nr < Tok::Count) return Tok::message[nr];
  if (nr >= Err::notInScalarSubset && !withQbe) return {};
  for (const NumberedMessage& m : numbered)
    if (m.nr == nr) return m.text;
  return {};
}

void Init(bool withQbe) {
  errs.clear();
  culprits.clear();
  withQbeMessages = withQbe;
  lastRaised = -1;
  segment = 0;
  hasExpected = false;
  lineStarts.clear();
}

void Mark(std::int32_t nr, std::int32_t line, std::int32_t col) { MarkAt(nr, line, col, -1, 0); }

void MarkAt(std::int32_t nr, std::int32_t line, std::int32_t col, std::int32_t pos, std::int32_t len) {
  ErrRec e{nr, line, col, pos, len, segment, -1};
  if (hasExpected) {
    e.culprit = static_cast<std::int32_t>(culprits.size());
    culprits.push_back(expected);
    hasExpected = false;
  }
  lastRaised = static_cast<std::int32_t>(errs.size());
  errs.push_back(e);
}

void Damped() { lastRaised = -1; }

Culprit* Blame() { return BlameAt(lastRaised); }

Culprit* BlameAt(std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= errs.size()) return nullptr;
  ErrRec& e = errs[static_cast<std::size_t>(i)];
  if (e.culprit < 0) {
    e.culprit = static_cast<std::int32_t>(culprits.size());
    culprits.emplace_back();
  }
  return &culprits[static_cast<std::size_t>(e.culprit)];
}

void Expect(const Culprit& c) {
  expected = c;
  hasExpected = true;
}

void Boundary() {
  ++segment;
  lastRaised = -1;
  hasExpected = false;
}

const Culprit& CulpritOf(std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= errs.size() || errs[static_cast<std::size_t>(i)].culprit < 0)
    return noCulprit;
  return culprits[static_cast<std::size_t>(errs[static_cast<std::size_t>(i)].culprit)];
}

std::int32_t Segment(std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= errs.size()) return 0;
  return errs[static_cast<std::size_t>(i)].segment;
}

Extent ExtentOf(std::int32_t pos, std::int32_t len) {
  std::int32_t n = Scanner::InputLen();
  if (pos < 0) return {};
  if (pos > n) pos = n;
  if (len < 0) len = 0;
  if (len > n - pos) len = n - pos;
  if (lineStarts.empty()) IndexLines();
  auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
  auto line = static_cast<std::int32_t>(after - lineStarts.begin());
  return {pos, len, line, pos - *(after - 1) + 1};
}

Extent Where(std::int32_t i) {
  if (i < 0 || static_cast<std::size_t>(i) >= errs.size()) return {};
  const ErrRec& r = errs[static_cast<std::size_t>(i)];
  const Culprit& c = CulpritOf(i);
  if (c.at.pos >= 0) return c.at;
  if (r.pos >= 0) return ExtentOf(r.pos, r.len);
  return ExtentAt(r.line, r.col);
}

Extent ExtentAt(std::int32_t line, std::int32_t col) {
  // Line 1 counts from -2, a later line from the character that ended the
  // one before (the CR of a CR LF).
  if (lineStarts.empty()) IndexLines();
  std::int32_t start = -2;
  if (line > 1) {
    auto l = static_cast<std::size_t>(line - 1);
    if (l >= lineStarts.size()) l = lineStarts.size() - 1;
    std::int32_t first = lineStarts[l];
    start = first - 1;
    if (first >= 2 && Scanner::text[first - 1] == '\n' && Scanner::text[first - 2] == '\r') start = first - 2;
  }
  std::int32_t p = start + col;
  return ExtentOf(p < 0 ? 0 : p, 0);
}

std::string_view LineText(const Extent& e) {
  if (e.pos < 0) return {};
  std::int32_t n = Scanner::InputLen();
  std::int32_t start = e.pos - (e.col - 1), end = e.pos;
  if (start < 0) start = 0;
  while (end < n && Scanner::text[end] != '\n' && Scanner::text[end] != '\r' && Scanner::text[end] != '\0' &&
         Scanner::text[end] != 26)
    ++end;
  return {Scanner::text + start, static_cast<std::size_t>(end - start)};
}

std::int32_t Count() { return static_cast<std::int32_t>(errs.size()); }

void Stored(std::int32_t i, std::int32_t& nr, std::int32_t& line, std::int32_t& col) {
  ErrRec e{-1, 0, 0};
  if (i >= 0 && static_cast<std::size_t>(i) < errs.size()) e = errs[static_cast<std::size_t>(i)];
  nr = e.nr;
  line = e.line;
  col = e.col;
}

void PrintListing() {
  FileIO::File f = lst;
  Pass p;
  ListLines(f, errs, p);
  // The errors not listed under a line (marked beyond the last line, or out
  // of the lines' order) follow the number of the line after the last.
  if (p.cur < errs.size()) {
    FileIO::WriteInt(f, p.lnr, 5);
    FileIO::WriteLn(f);
    for (const Line text{}; p.cur < errs.size(); ++p.cur) {
      PrintErr(f, text, p.extra, errs[p.cur].nr, errs[p.cur].col);
      ++p.count;
    }
  }
  PrintCount(f, p.count);
}

}  // namespace Errors
