// FileIO: whole blocks written straight from the caller's memory, for a writer
// that gathers its text in blocks of its own: an output file's buffer would
// only copy them once more.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"

namespace FileIO {

using namespace detail;

void WriteBlock(File f, std::span<const char> block) {
  if (NotWrite(f) || f == con || f == err) {
    Okay = false;
    return;
  }
  if (!f->ownBuffer || block.empty()) {
    Okay = block.empty() || PutBlock(f, block.data(), block.size());
    return;
  }
  // The waiting bytes go first; then the block, with the same loop as Drain's.
  bool ok = Drain(f);
  int fd = f->channel != nullptr ? fileno(f->channel) : -1;
  std::size_t done = 0;
  while (ok && done < block.size()) {
    ssize_t k = fd >= 0 ? ::write(fd, block.data() + done, block.size() - done) : -1;
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k < 0 && errno == EINTR) {
      continue;
    } else {
      f->error = k == 0 ? EIO : (fd >= 0 ? errno : EBADF);
      ok = false;
    }
  }
  Okay = ok;
}

}  // namespace FileIO
