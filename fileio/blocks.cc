// FileIO: whole blocks for a writer that gathers its text in blocks of its
// own. Without the writer thread they are written straight from the caller's
// memory, which an output file's buffer would only copy once more; with it,
// they are copied to the buffer, whose blocks the writer thread writes.
#include "fileio/fileio.h"
#include "fileio/fileio_internal.h"

namespace FileIO {

using namespace detail;

void WriteBlock(File f, std::span<const char> block) {
  if (NotWrite(f) || f == con || f == err) {
    Okay = false;
    return;
  }
  if (block.empty()) {
    Okay = true;
    return;
  }
  // The writer thread writes the blocks of the output file's own buffer: the
  // caller's block is copied there, as it is to be filled again at once. A
  // block that fits the buffer is copied anyway, since it costs no write.
  if (!f->ownBuffer || block.size() <= BlockSize - f->used || WriterStart()) {
    Okay = PutBlock(f, block.data(), block.size());
    return;
  }
  // Without the writer thread: the waiting bytes go first, then the block itself.
  bool ok = Drain(f) && WriteOut(f, block.data(), block.size());
  Okay = ok;
}

}  // namespace FileIO
