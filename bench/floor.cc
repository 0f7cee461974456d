// The I/O floor of one compile: what a compiler cannot avoid doing to read
// its source and put its outputs in place, and nothing else.
//
//   floor SOURCE OUTPUT BYTES [OUTPUT BYTES]...
//
// Reads SOURCE whole into memory, then replaces each OUTPUT as the kit
// replaces its outputs: a new file beside it (".<name>.<pid>~", created
// exclusively), BYTES bytes written into it, closed and renamed over the old
// one. The bytes are the source's, repeated, written a source's length per
// write(2): no formatting, no buffer to fill. bench/run.sh gives the sizes of
// a compiler's real outputs, so the floor writes as much as the compiler and
// pays the same renames. Exit status 0, or 1 with a message when a step fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Fail(const char* what, const char* name) {
  std::fprintf(stderr, "floor: %s: %s: %s\n", what, name, std::strerror(errno));
  return false;
}

// The whole of name, in a buffer of its own; false when it cannot be read.
bool ReadWhole(const char* name, char*& text, std::size_t& size) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail("open", name);
  struct stat st;
  if (fstat(fd, &st) != 0) return Fail("stat", name);
  size = static_cast<std::size_t>(st.st_size);
  text = static_cast<char*>(std::malloc(size > 0 ? size : 1));
  if (text == nullptr) return Fail("read", name);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, text + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail("read", name);
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  return true;
}

// name replaced by a new file of bytes bytes taken from text, by rename.
bool Replace(const char* name, std::size_t bytes, const char* text, std::size_t size) {
  std::string path(name), temp;
  std::size_t sep = path.rfind('/');
  std::size_t part = sep == std::string::npos ? 0 : sep + 1;
  temp.append(path, 0, part).append(".").append(path, part, std::string::npos);
  temp.append(".").append(std::to_string(getpid())).append("~");
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return Fail("create", temp.c_str());
  static const char zeros[4096] = {};
  if (size == 0) {  // an empty source: zeros instead
    text = zeros;
    size = sizeof zeros;
  }
  std::size_t left = bytes;
  while (left > 0) {
    std::size_t n = left < size ? left : size;
    ssize_t w = write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      unlink(temp.c_str());
      return Fail("write", temp.c_str());
    }
    left -= static_cast<std::size_t>(w);
  }
  if (close(fd) != 0) {
    unlink(temp.c_str());
    return Fail("close", temp.c_str());
  }
  if (std::rename(temp.c_str(), name) != 0) {
    unlink(temp.c_str());
    return Fail("rename", name);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: floor SOURCE OUTPUT BYTES [OUTPUT BYTES]...\n");
    return 2;
  }
  char* text = nullptr;
  std::size_t size = 0;
  if (!ReadWhole(argv[1], text, size)) return 1;
  for (int i = 2; i < argc; i += 2) {
    char* end = nullptr;
    errno = 0;
    unsigned long long bytes = std::strtoull(argv[i + 1], &end, 10);
    if (errno != 0 || end == argv[i + 1] || *end != '\0') {
      std::fprintf(stderr, "floor: not a size: %s\n", argv[i + 1]);
      return 2;
    }
    if (!Replace(argv[i], static_cast<std::size_t>(bytes), text, size)) return 1;
  }
  return 0;
}
