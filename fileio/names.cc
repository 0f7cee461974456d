// FileIO: environment lookup, search along a path variable, deletion,
// closing of all files, directory and extension handling, and the four text
// routines. Every written text is cut to its destination; a destination may be
// the same array as a source.
#include <cstdio>
#include <cstring>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"
#include "fileio/text.h"

extern char** environ;

namespace FileIO {

using namespace detail;

namespace {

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

}  // namespace

void GetEnv(std::string_view name, std::span<char> value) {
  name = CutAtNul(name);
  std::string_view found;
  if (!name.empty() && name.find('=') == std::string_view::npos) {
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      std::string_view entry(*e);
      if (entry.size() > name.size() && entry[name.size()] == '=' && entry.starts_with(name)) {
        found = entry.substr(name.size() + 1);
        break;
      }
    }
  }
  Store(found, value);
}

void SearchFile(File& f, std::string_view varName, std::string_view fileName, bool newFile) {
  char var[NameSize];
  std::size_t n = Store(varName, var);
  for (std::size_t i = 0; i < n; ++i)
    if (var[i] >= 'a' && var[i] <= 'z') var[i] = static_cast<char>(var[i] - 'a' + 'A');
  char value[NameSize];
  GetEnv(std::string_view(var, n), value);
  std::string_view rest = TextView(value);
  for (;;) {
    std::size_t colon = rest.find(':');
    char path[NameSize];
    std::size_t len = Store(rest.substr(0, colon), path);
    if (len == 0 || path[len - 1] != '/') Concat(std::string_view(path, len), "/", path);
    Concat(TextView(path), fileName, path);
    Open(f, TextView(path), newFile);
    if (Okay || colon == std::string_view::npos) return;
    rest.remove_prefix(colon + 1);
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
  // The second part goes first: the first part may be dst's own text.
  if (lb > 0) std::memmove(dst.data() + la, b.data(), lb);
  if (la > 0) std::memmove(dst.data(), a.data(), la);
  if (la + lb < dst.size()) dst[la + lb] = '\0';
}

}  // namespace FileIO
