// FileIO: environment lookup, search along a path variable, deletion,
// closing of all files, directory and extension handling, and the four text
// routines. Every written text is cut to its destination; a destination may be
// the same array as a source.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "fileio/text.h"

extern char** environ;

namespace FileIO {

using namespace detail;

namespace {

// TRUE when the characters of s and the n characters at p share an address.
bool Overlaps(std::string_view s, const char* p, std::size_t n) {
  std::less<const char*> before;
  return !s.empty() && n > 0 && before(s.data(), p + n) && before(p, s.data() + s.size());
}

void Move(char* to, std::string_view s) {
  if (!s.empty()) std::memmove(to, s.data(), s.size());
}

void NewExtension(std::string_view oldName, std::string_view ext, std::span<char> newName, bool keepDot) {
  oldName = CutAtNul(oldName);
  ext = CutAtNul(ext);
  char base[NameSize];
  ExtractFileName(oldName, base);
  std::size_t len = strnlen(base, NameSize);
  if (!(keepDot && len > 0 && base[len - 1] == '.')) {
    std::size_t dot = std::string_view(base, len).rfind('.');
    if (dot != std::string_view::npos) len = dot;
    if (!ext.empty() && ext[0] != '.' && len < NameSize) base[len++] = '.';
    for (std::size_t i = 0; i < ext.size() && len < NameSize; ++i) base[len++] = ext[i];
  }
  // base is complete before newName is written, since ext may be newName itself.
  ExtractDirectory(oldName, newName);
  Concat(TextView(newName), std::string_view(base, len), newName);
}

// The value of the environment variable of exactly that name, whole; empty when unset.
std::string_view EnvValue(std::string_view name) {
  name = CutAtNul(name);
  if (name.empty() || name.find('=') != std::string_view::npos) return {};
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name))
      return entry.substr(name.size() + 1);
  }
  return {};
}

}  // namespace

void GetEnv(std::string_view name, std::span<char> value) { Store(EnvValue(name), value); }

// The value is read into a buffer of NameSize characters and each entry, with
// "/" and fileName behind it, into a path buffer of the same size. An entry
// that the value's buffer does not hold whole, or whose path does not fit its
// buffer whole, is skipped: a cut path names another file or folder, or even
// the console, and is never opened.
void SearchFile(File& f, std::string_view varName, std::string_view fileName, bool newFile) {
  fileName = CutAtNul(fileName);
  char var[NameSize];
  std::size_t n = Store(varName, var);
  for (std::size_t i = 0; i < n; ++i)
    if (var[i] >= 'a' && var[i] <= 'z') var[i] = static_cast<char>(var[i] - 'a' + 'A');
  std::string_view value = EnvValue(std::string_view(var, n));
  f = nullptr;
  Okay = false;
  for (std::size_t start = 0;;) {
    std::size_t colon = value.find(':', start);
    std::size_t end = colon == std::string_view::npos ? value.size() : colon;
    if (end > NameSize) return;  // this entry and all after it lie beyond the value's buffer
    std::string_view entry = value.substr(start, end - start);
    bool slash = entry.empty() || entry.back() != '/';
    // The path needs its NUL, as the name Open keeps.
    if (entry.size() + slash + fileName.size() < NameSize) {
      char path[NameSize];
      std::size_t len = Store(entry, path);
      if (slash) path[len++] = '/';
      Store(fileName, std::span<char>(path).subspan(len));
      Open(f, TextView(path), newFile);
      if (Okay) return;
    }
    if (colon == std::string_view::npos) return;
    start = colon + 1;
  }
}

void CloseAll() {
  for (std::uint32_t slot = 0; slot < MaxFiles; ++slot)
    if ((Handles & (1u << slot)) != 0) Close(Opened[slot]);
}

void Delete(File& f) {
  if (NotFile(f) || f == StdIn || f == StdOut) {
    Okay = false;
    return;
  }
  char name[NameSize];
  ASCIIZ(name, TextView(f->name));
  Close(f);
  Okay = std::remove(name) == 0;
}

void ExtractDirectory(std::string_view fullName, std::span<char> dir) {
  fullName = CutAtNul(fullName);
  std::size_t sep = fullName.find_last_of(":/");
  Store(fullName.substr(0, sep == std::string_view::npos ? 0 : sep + 1), dir);
}

void ChangeExtension(std::string_view oldName, std::string_view ext, std::span<char> newName) {
  NewExtension(oldName, ext, newName, false);
}

void AppendExtension(std::string_view oldName, std::string_view ext, std::span<char> newName) {
  NewExtension(oldName, ext, newName, true);
}

std::uint32_t SLENGTH(std::string_view s) { return static_cast<std::uint32_t>(CutAtNul(s).size()); }

void Assign(std::string_view src, std::span<char> dst) { Store(src, dst); }

void Extract(std::string_view src, std::uint32_t start, std::uint32_t count, std::span<char> dst) {
  src = CutAtNul(src);
  Store(start < src.size() ? src.substr(start, count) : std::string_view(), dst);
}

void Concat(std::string_view a, std::string_view b, std::span<char> dst) {
  a = CutAtNul(a);
  b = CutAtNul(b);
  std::size_t la = a.size() < dst.size() ? a.size() : dst.size();
  std::size_t lb = b.size() < dst.size() - la ? b.size() : dst.size() - la;
  a = a.substr(0, la);
  b = b.substr(0, lb);
  char* d = dst.data();
  // Each part is moved whole, so it may overlap its own place. The part written
  // second must not lie where the first one goes; when each lies where the
  // other goes, the shorter is kept aside first.
  if (!Overlaps(a, d + la, lb)) {
    Move(d + la, b);
    Move(d, a);
  } else if (!Overlaps(b, d, la)) {
    Move(d, a);
    Move(d + la, b);
  } else {
    bool keepA = la <= lb;
    std::string_view kept = keepA ? a : b;
    char small[NameSize];
    std::unique_ptr<char[]> large;
    char* spare = small;
    if (kept.size() > sizeof small) {
      large.reset(new char[kept.size()]);  // a refusal ends the run, as everywhere
      spare = large.get();
    }
    std::memcpy(spare, kept.data(), kept.size());
    if (keepA) {
      Move(d + la, b);
      Move(d, std::string_view(spare, la));
    } else {
      Move(d, a);
      Move(d + la, std::string_view(spare, lb));
    }
  }
  if (la + lb < dst.size()) dst[la + lb] = '\0';
}

}  // namespace FileIO
