// FileIO: whole blocks written straight from the caller's memory, for a writer
// that gathers its text in blocks of its own: an output file's buffer would
// only copy them once more.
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
  // The waiting bytes go first, then the block itself.
  bool ok = Drain(f) && WriteOut(f, block.data(), block.size());
  Okay = ok;
}

}  // namespace FileIO
