// FileIO: the system's only door to the platform's files, standard streams,
// console, command line, environment and clock. Every open file or stream is a
// File handle; every operation on a handle reports its success in the shared
// flag FileIO::Okay, which the caller reads afterwards. Nothing here throws or
// ends the program, except QuitExecution and a refused allocation, which
// throws std::bad_alloc as everywhere in the kit.
//
// Output files are written in whole blocks: a block that could not be written
// makes that write's Okay FALSE, and every later one's, and Close's.
//
// Read-only texts are string views that end at their first NUL (or at their
// end); written texts are spans over the caller's whole array and are cut to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>

namespace FileIO {

struct FileRec;

/// A handle: one record of the library's fixed pool and the use of that record
/// it was handed out for. Records are never freed; each close starts a new use,
/// so a handle kept after its file was closed is refused, whatever the record
/// holds since. The default handle, equal to nullptr, means no file.
class File {
 public:
  constexpr File() = default;
  constexpr File(std::nullptr_t) {}
  constexpr File(FileRec* rec, std::uint32_t use) : rec_(rec), use_(use) {}
  /// The record; only the library looks into it, and only after a validity check.
  FileRec* operator->() const { return rec_; }
  FileRec* Rec() const { return rec_; }
  std::uint32_t Use() const { return use_; }
  friend constexpr bool operator==(const File&, const File&) = default;

 private:
  FileRec* rec_ = nullptr;
  std::uint32_t use_ = 0;
};

constexpr unsigned MaxFiles = 16;   ///< files open at a time (standard handles excluded)
constexpr unsigned NameSize = 257;  ///< a record's name buffer, as path buffers
constexpr std::uint32_t BlockSize = 1 << 16;  ///< an output file's block buffer

extern File StdIn, StdOut, err, con;
/// Result of the last operation.
extern bool Okay;
extern char EOFChar;  ///< end of console input, 4 at start-up

/// Hands over the command line; the program entry calls it before Init.
void SetArgs(int argc, char** argv);
/// Start-up: standard handles and console, start time, empty slot table. Each
/// of the descriptors 0, 1 and 2 that is closed is opened on /dev/null, so that
/// no file of the run takes its number; a write past a limit on the file size
/// or to a closed pipe fails instead of raising SIGXFSZ or SIGPIPE.
/// May run again (the fuzz targets do): it closes the files the previous run
/// left open, whose handles are refused from then on.
void Init();

// ---- files, channels and text output ------------------------------------

/// Opens fileName for reading (newFile false) or creates/truncates it for
/// writing. The file-name parts "", "CON" and "ERR" (any case) are the console
/// and standard error. f is nullptr on failure.
void Open(File& f, std::string_view fileName, bool newFile);
/// Closes a file opened by Open; f becomes nullptr. Refuses standard handles.
void Close(File& f);
/// The next command-line argument as one blank-delimited token, or "".
void NextParameter(std::span<char> s);
/// Reads up to len bytes into buf; len returns the count that arrived.
void ReadBytes(File f, std::span<char> buf, std::uint32_t& len);
void Write(File f, char ch);
void WriteLn(File f);
void WriteString(File f, std::string_view s);
/// n right-aligned in w positions, one reserved for the sign; w 0: one blank first.
void WriteInt(File f, std::int32_t n, std::uint32_t w);
/// The part of fullName after its last ":" or "/".
void ExtractFileName(std::string_view fullName, std::span<char> name);
/// -1, 0 or 1 as a is less than, equal to or greater than b (by character code).
int Compare(std::string_view a, std::string_view b);
/// TRUE when a file named name exists and is the very file behind f, under
/// another name or through a link. Leaves Okay unchanged.
bool SameFile(File f, std::string_view name);

// ---- file names, strings and search path ----------------------------------

void GetEnv(std::string_view name, std::span<char> value);
/// Opens fileName in each ":"-separated directory of the variable in turn.
void SearchFile(File& f, std::string_view varName, std::string_view fileName, bool newFile);
void CloseAll();
/// Closes f and removes its file.
void Delete(File& f);
void ExtractDirectory(std::string_view fullName, std::span<char> dir);
void ChangeExtension(std::string_view oldName, std::string_view ext, std::span<char> newName);
void AppendExtension(std::string_view oldName, std::string_view ext, std::span<char> newName);
std::uint32_t SLENGTH(std::string_view s);
void Assign(std::string_view src, std::span<char> dst);
void Extract(std::string_view src, std::uint32_t start, std::uint32_t count, std::span<char> dst);
void Concat(std::string_view a, std::string_view b, std::span<char> dst);

// ---- text input, numbers and clock ----------------------------------------

std::uint32_t Length(File f);
std::uint32_t GetPos(File f);
void SetPos(File f, std::uint32_t pos);
void Reset(File f);
/// Empties the file and makes it an output file. On failure f is closed and
/// becomes nullptr; a replacement's new file is emptied in place, and a
/// failure to do so is kept for Close to report.
void Rewrite(File& f);
bool EndOfLine(File f);
bool EndOfFile(File f);
void Read(File f, char& ch);
void ReadAgain(File f);
void ReadLn(File f);
void ReadString(File f, std::span<char> s);
void ReadLine(File f, std::span<char> s);
void ReadToken(File f, std::span<char> s);
void ReadInt(File f, std::int32_t& n);
void ReadCard(File f, std::uint32_t& n);
void WriteText(File f, std::string_view s, std::int32_t w);
void WriteCard(File f, std::uint32_t n, std::uint32_t w);
void WriteBytes(File f, std::span<const char> buf, std::uint32_t count);
/// The free end of f's block buffer, at least n bytes of it (the bytes waiting
/// there are written out first when fewer are free), for the caller to write
/// its text into and hand over with Take; the text goes into the file with the
/// block, copied no more. Empty when f is no output file or n exceeds BlockSize.
std::span<char> Room(File f, std::size_t n);
/// Counts the bytes written into the room that Room gave last, up to end, as
/// written to f. Okay: FALSE when a block of f failed, now or before, or end
/// lies outside that room.
void Take(File f, const char* end);
/// Writes the whole block to f after the bytes waiting in its buffer (straight
/// from the caller's memory when it does not fit there). Refuses the console
/// and standard error, as WriteBytes.
void WriteBlock(File f, std::span<const char> block);
void WriteDate(File f);
void WriteTime(File f);
void WriteElapsedTime(File f);
void WriteExecutionTime(File f);
std::int32_t ORDL(std::int32_t x);
std::int32_t INTL(std::int32_t x);
std::int32_t INT(std::int32_t x);
/// Writes "name: reason" (an empty name: the reason alone) as one line to
/// standard error, after everything written to standard output so far: the
/// one way the kit's messages reach standard error (a diagnostic's reason
/// carries its quoted source line and caret below it). Allocates nothing (it
/// reports refused memory too); a line of up to 1024 bytes is one write.
void ErrorLine(std::string_view name, std::string_view reason);
/// Makes room for one more element behind the n held in the array a of cap
/// elements (nullptr and 0 at first): doubles it, from 16. Throws
/// std::bad_alloc when memory is refused or the count would wrap, which ends
/// the run.
template <typename T>
void Grow(T*& a, std::uint32_t n, std::uint32_t& cap) {
  if (n < cap) return;
  std::uint32_t newCap = cap == 0 ? 16 : cap * 2;
  if (newCap <= cap) throw std::bad_alloc();
  T* b = new T[newCap];
  for (std::uint32_t i = 0; i < n; ++i) b[i] = a[i];
  delete[] a;
  a = b;
  cap = newCap;
}
/// Ends the process at once with the halt code -1 (exit status 255); all
/// output written so far reaches its file, except that a replacement still
/// open (replace.h) is dropped and its file left as it was.
[[noreturn]] void QuitExecution();

}  // namespace FileIO
