// Private to FileIO: the file record, the slot table, the start and lap times
// and the helpers that fileio.cc, names.cc and input.cc share. Tests include it
// to replace the clock and the console device; nothing else may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "fileio/fileio.h"

namespace FileIO {

struct FileRec {
  std::FILE* channel;  // the stream read from, and written to except for the console
  std::FILE* output;   // the stream written to (the console has one of each direction)
  bool valid;          // the record holds an open file or a standard stream
  std::uint32_t use;   // counts the record's uses; a handle matches only the current one
  std::uint32_t slot;  // index in Opened (files only)
  char savedChar;      // the last character delivered
  bool textMode;       // standard streams and console
  bool atEof;
  bool atEol;
  bool noOutput;
  bool noInput;
  bool readAgain;      // the next Read delivers savedChar again
  char name[NameSize];
  // Output files go through the kit's own block buffer (block, used): whole
  // blocks are written with write(2) on the stream's descriptor, which stdio
  // never buffers (it is set unbuffered), so no stdio state is touched.
  bool ownBuffer;        // an output file: written through block
  bool replacing;        // opened by OpenReplacement: Close puts its new file in place of name
  bool through;          // a replacement written straight into the device, FIFO or socket at name
  int error;             // errno of the first failed read or write, 0 when none
  std::uint32_t used;    // bytes waiting in block
  char block[BlockSize];  // the output file's own block
};

namespace detail {

extern File Opened[MaxFiles];
extern std::uint32_t Handles;  // bit i: slot i is in use
extern bool ToScreen, FromKeyboard;
extern int res;  // errno of the console's open at start-up, 0 when it opened
extern int Hrs0, Mins0, Secs0, Hsecs0;  // start time
extern int Hrs1, Mins1, Secs1, Hsecs1;  // last lap

/// TRUE when f is a handle of the current use of a valid record.
inline bool Valid(File f) { return f.Rec() != nullptr && f->valid && f->use == f.Use(); }
bool NotRead(File f);
inline bool NotWrite(File f) { return !Valid(f) || f->noOutput; }
/// TRUE unless f is a real file opened by Open.
bool NotFile(File f);

/// Gives r the stream s, read from or (newFile) written to through r's own
/// buffer, with an empty buffer, no error and its position flags at the start.
void Bind(FileRec& r, std::FILE* s, bool newFile);
/// Makes the pool's record of a free slot the open file behind s (written
/// through its own buffer when newFile) and returns its handle.
File Adopt(std::uint32_t slot, std::FILE* s, std::string_view fileName, bool newFile);
/// The first free slot, or MaxFiles when every slot is in use.
std::uint32_t FreeSlot();
/// Frees the slot of an open file's record and ends the record's current use,
/// so that every handle of it is refused from now on. The stream is the
/// caller's to close.
void Release(FileRec& r);
/// The general paths of Put and PutBlock: a full buffer, a standard stream.
bool PutSlow(File f, char ch);
bool PutBlockSlow(File f, const char* p, std::size_t n);

/// Writes one character to f's stream; false when it could not be written
/// (for an output file: when a block of it is known to have failed).
inline bool Put(File f, char ch) {
  if (f->ownBuffer && f->used < BlockSize) {
    f->block[f->used++] = ch;
    return f->error == 0;
  }
  return PutSlow(f, ch);
}
/// n bytes at p to f; false when they could not all be written (for an output
/// file: when a block of it failed, now or before).
inline bool PutBlock(File f, const char* p, std::size_t n) {
  if (f->ownBuffer && n <= BlockSize - f->used) {
    std::memcpy(f->block + f->used, p, n);
    f->used += static_cast<std::uint32_t>(n);
    return f->error == 0;
  }
  return PutBlockSlow(f, p, n);
}
/// Writes n bytes at p to f's descriptor with write(2); false (and f->error
/// set) on failure, or at once when an earlier write failed.
bool WriteOut(File f, const char* p, std::size_t n);
/// Writes f's waiting bytes with write(2): everything written to f is in the
/// file after it. False (and f->error set) on failure, now or before. True at
/// once for a record without its own buffer.
bool Drain(File f);
/// Drains every open file (the end of the program).
void DrainAll();
/// errno of writing n bytes at p to the descriptor fd whole (EBADF when fd is
/// negative), 0 when they were written.
int WriteAll(int fd, const char* p, std::size_t n);

/// replace.cc: ends a replacement whose record was just released (written:
/// every byte reached its new file): closes the stream and puts the new file
/// in place of the name, or removes the new file and reports. Returns the
/// success.
bool FinishReplacement(FileRec& r, bool written);
/// replace.cc: closes a replacement's stream and removes its new file (a
/// record left open by an earlier run, a discarded replacement).
void DropReplacement(FileRec& r);
/// replace.cc: forgets the protected source and the failures (Init), and
/// makes each of EndingSignals still at its default action remove
/// the new files still open before it ends the process.
void ResetReplacements();

/// Gathers the characters of one output routine and hands them to f's stream
/// in blocks, so that an unbuffered stream (standard error) costs one write per
/// routine and not one per character.
struct Sink {
  File f;
  std::size_t n = 0;
  bool ok = true;
  char buf[128];

  explicit Sink(File to) : f(to) {}
  void Put(char ch) {
    if (n == sizeof buf) Flush();
    buf[n++] = ch;
  }
  void Text(std::string_view s) {
    for (char ch : s) Put(ch);
  }
  void Flush();
  /// Hands over the rest; false when any character could not be written.
  bool Done() {
    Flush();
    return ok;
  }
};
/// Copies src (up to its NUL) into dest, cut to dest's size; NUL-terminated
/// when shorter. Returns the count copied. dest may overlap src.
std::size_t Store(std::string_view src, std::span<char> dest);
/// Copies src (up to its NUL) into dest and ends it with NUL, cutting src so
/// that the NUL fits.
void ASCIIZ(std::span<char> dest, std::string_view src);

void GetTime(int& h, int& m, int& s, int& hs);
void GetDate(int& year, int& month, int& day);

using TimeSource = void (*)(int& h, int& m, int& s, int& hs);
using DateSource = void (*)(int& year, int& month, int& day);
/// Replaces the clock (nullptr: the platform's local time of day).
void SetClock(TimeSource source);
/// Replaces the calendar (nullptr: the platform's local date).
void SetCalendar(DateSource source);
/// FALSE: new files of replacements are made under a random name at once,
/// as where the file system cannot make them without a name (TRUE at start).
void UseAnonymousFiles(bool use);
/// FALSE: the random names of new files come from the fallback of the clock,
/// the process and a counter, as where the kernel's generator refuses (TRUE
/// at start).
void UseKernelRandom(bool use);
/// The device that Init opens as the console (nullptr: the terminal).
void SetConsoleDevice(const char* path);

}  // namespace detail
}  // namespace FileIO
