// The errors of a parse as a C compiler prints them. Every message is made
// from what the error store keeps: the error's number, where it points and
// the culprit that the production raising it recorded (the name, the types on
// both sides, the construct). Nothing here reads the source but the line an
// error stands on, which the store hands over, nor the symbol table. The
// listing's texts are not touched.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cc/cc.h"
#include "fileio/fileio.h"
#include "frontend/errors.h"
#include "frontend/tokens.h"
#include "qbe/qbe.h"

namespace Cc {

namespace {

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The spelling of an operator's token in a message.
std::string_view OperatorText(int op) {
  if (op < 0 || op >= Tok::Count) return {};
  return Tok::spelling[op];
}

// The message of stored error nr with culprit c.
std::string Describe(std::int32_t nr, const Errors::Culprit& c) {
  using Errors::About;
  std::string table(Errors::Message(nr, true));
  if (table.empty()) table = "Error: " + std::to_string(nr);
  switch (c.about) {
    case About::Table: return c.name.Empty() ? table : table + " " + Quoted(c.name.View());
    case About::Target: return "cannot assign to " + std::string(c.word.View()) + " " + Quoted(c.name.View());
    case About::Mismatch: {
      if (c.left.Empty() || c.right.Empty()) return table;
      if (c.op == Tok::becomes) return table + ": " + std::string(c.left.View()) + " := " + std::string(c.right.View());
      std::string head = nr == Err::numericOperandRequired ? "incompatible operands" : table;
      std::string both = std::string(c.left.View()) + " and " + std::string(c.right.View());
      std::string_view op = OperatorText(c.op);
      return head + ": " + (op.empty() ? both : Quoted(op) + " between " + both);
    }
    case About::Found: return c.right.Empty() ? table : table + ", found " + std::string(c.right.View());
    case About::Call: return "procedures and calls are not part of this language";
    case About::Comment: return "unterminated comment";
    case About::String: return "missing closing " + std::string(c.word.View());
  }
  return table;
}

// The message of kind at e.
Diagnostic At(const Errors::Extent& e, std::string_view kind, const std::string& message);

// The messages of one stored error: the error, then its notes.
void Describe(std::int32_t i, std::vector<Diagnostic>& out) {
  std::int32_t nr, line, col;
  Errors::Stored(i, nr, line, col);
  const Errors::Culprit& c = Errors::CulpritOf(i);
  Errors::Extent at = Errors::Where(i);
  std::string message = Describe(nr, c);
  // What the whole-language translation said of it, unless the culprit is a
  // call, which no translation can mean.
  if (c.about != Errors::About::Call) {
    if (std::string detail = Qbe::Detail(nr, line, col); !detail.empty()) message += ": " + detail;
  }
  out.push_back(At(at, "error", message));
  const Errors::Extent& about = c.noteAt.pos >= 0 ? c.noteAt : at;
  if (c.keyword >= 0 && c.keyword < Tok::Count)
    out.push_back(At(about, "note", "keywords are upper case: " + std::string(Tok::spelling[c.keyword])));
  else if (!c.suggestion.Empty())
    out.push_back(At(about, "note", "did you mean " + Quoted(c.suggestion.View()) + "?"));
  if (c.about == Errors::About::Call && !c.form.Empty())
    out.push_back(At(at, "note", "write it as an assignment: " + std::string(c.form.View())));
  if (c.previous.pos >= 0) out.push_back(At(c.previous, "note", Quoted(c.name.View()) + " is declared here first"));
  if (c.openString.pos >= 0)
    out.push_back(At(c.openString, "note", "this string runs over a line end: is its closing quote missing?"));
  if (c.semicolon.pos >= 0)
    out.push_back(At(Errors::ExtentOf(c.semicolon.pos + c.semicolon.len, 0), "note",
                     "a ';' is probably missing at the end of this line"));
}

// A quoted source line is cut to a window of this many bytes around the
// caret, and a message to this many bytes: a line of 500,000 characters with
// thousands of errors on it must not print each error as large as the line.
constexpr std::int32_t Window = 200;
constexpr std::size_t MaxMessage = 400;

// The message up to its first line end (a string token may run over one),
// and cut to MaxMessage bytes; "..." where cut.
std::string OneLine(const std::string& message) {
  std::size_t n = std::min(message.find_first_of("\r\n"), message.size());
  bool cut = n < message.size();
  if (n > MaxMessage) n = MaxMessage, cut = true;
  while (cut && n > 0 && (static_cast<unsigned char>(message[n]) & 0xC0) == 0x80) --n;
  return cut ? message.substr(0, n) + "..." : message;
}

Diagnostic At(const Errors::Extent& e, std::string_view kind, const std::string& message) {
  return {e.line, e.pos, e.len, kind, OneLine(message)};
}

// Writes "file:line:col: kind: message", the source line of d and a caret
// under it (the line's tabs kept, so that it lines up). A line longer than
// Window is shown from Window bytes around the caret, "..." where it is cut,
// never inside a UTF-8 character.
void Show(std::string_view file, const Diagnostic& d) {
  Errors::Extent at = Errors::ExtentOf(d.pos, d.len);
  std::string_view line = Errors::LineText(at);
  auto end = static_cast<std::int32_t>(line.size());
  std::int32_t p = std::max(at.col - 1, 0);  // the caret's byte in the line
  std::int32_t from = 0, to = end;
  if (end > Window) {
    from = std::max(0, std::min(p, end) - Window / 2);
    to = std::min(end, from + Window);
    from = std::max(0, to - Window);
    auto inside = [&](std::int32_t i) { return (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80; };
    while (from > 0 && from < end && inside(from)) ++from;
    while (to < end && to > from && inside(to)) --to;
  }
  std::string_view before = from > 0 ? "..." : "", after = to < end ? "..." : "";
  std::string caret(before.size(), ' ');
  for (std::int32_t i = from; i < p; ++i) caret += i < end && line[i] == '\t' ? '\t' : ' ';
  // The place is the line's name, the message with the quoted line and the
  // caret below it its reason.
  std::string place, text;
  place.append(file).append(":").append(std::to_string(d.line)).append(":").append(std::to_string(p + 1));
  text.append(d.kind).append(": ").append(d.message).append("\n");
  text.append(before).append(line.substr(from, to - from)).append(after).append("\n");
  text.append(caret).append("^");
  FileIO::ErrorLine(place, text);
}

}  // namespace

std::vector<Diagnostic> Diagnose() {
  std::vector<Diagnostic> out;
  // An error that heads a cascade: the errors after it in its segment follow from it.
  std::int32_t shadow = -1;
  for (std::int32_t i = 0; i < Errors::Count(); ++i) {
    const Errors::Culprit& c = Errors::CulpritOf(i);
    if (c.repeat || Errors::Segment(i) == shadow) continue;
    shadow = c.heads ? Errors::Segment(i) : -1;
    Describe(i, out);
  }
  for (const Qbe::Note& w : Qbe::Warnings()) out.push_back(At(Errors::ExtentAt(w.line, w.col), "warning", w.text));
  return out;
}

void ReportErrors(std::string_view file, std::int32_t maxErrors) {
  std::int32_t count = 0;
  bool shown = true;
  for (const Diagnostic& d : Diagnose()) {
    // Past the limit an error is counted, not printed, nor its notes.
    if (d.kind == "error") {
      shown = maxErrors == 0 || count < maxErrors;
      ++count;
    }
    if (shown) Show(file, d);
  }
  auto errors = [](std::int32_t n, std::string_view more) {
    return std::to_string(n) + std::string(more) + (n == 1 ? " error" : " errors");
  };
  if (maxErrors > 0 && count > maxErrors)
    FileIO::ErrorLine("tolvar-cc", "note: " + errors(count - maxErrors, " more") + " not shown (-fmax-errors=0 shows all)");
  FileIO::ErrorLine({}, errors(count, "") + " generated.");
}

void ReportWarnings(std::string_view file) {
  if (Qbe::Warnings().empty()) return;
  for (const Diagnostic& d : Diagnose())
    if (d.kind == "warning") Show(file, d);
}

}  // namespace Cc
