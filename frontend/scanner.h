// Scanner: loads the whole source once (at most 32 blocks of 16384 bytes) and
// turns it into tokens on request, keeping line, column, position and length
// of the token accepted last and of the look-ahead token. Token texts are
// fetched by position. The scanner reports nothing itself: a malformed token
// is the code noSym, which the parser reports.
// Both compilers share it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "fileio/fileio.h"

namespace Scanner {

constexpr std::int32_t MaxSource = 512 << 10;  ///< the most bytes of source loaded

/// Where a token stands: its first byte, its length, and the line and column
/// of its first byte.
struct Token {
  std::int32_t pos, len, col, line;
};

extern FileIO::File src;  ///< the source, set by the driver
extern Token last;        ///< the token accepted last
extern Token ahead;       ///< the look-ahead token
/// The first byte of the comment that the end of the source left open, -1
/// while none has been met since Reset.
extern std::int32_t unclosedComment;

/// Start-up: empty source.
void Init();
/// Loads the source from src. FALSE when it holds more than MaxSource bytes
/// (nothing beyond the blocks is kept).
[[nodiscard]] bool Load();
/// Loads the source from bytes instead of src, for a program that edits it in
/// memory. FALSE when it holds more than MaxSource bytes (nothing is kept).
[[nodiscard]] bool LoadText(std::string_view bytes);
/// Positions on the first character (loading the source first if needed).
void Reset();
/// Scans the next token and returns its code.
int Get();
/// The source character at p; NUL beyond the end and for the byte 26.
char CharAt(std::int32_t p);
/// s := the len characters at p, cut to s's size minus one, NUL-terminated.
void GetString(std::int32_t p, std::int32_t n, std::span<char> s);
/// Number of source bytes loaded.
std::int32_t InputLen();
/// The raw source bytes from p, at most n of them, cut at the end of the source.
std::string_view Slice(std::int32_t p, std::int32_t n);
/// The loaded source: InputLen bytes and a NUL, to be read only.
extern const char* const text;
/// The raw source bytes of the token accepted last, as Slice(last.pos, last.len)
/// gives them. A token lies inside the source (0 <= pos, pos + len <= InputLen,
/// len 0 for the end and before the first token), so Slice's checks are not
/// needed; it is read for every name and literal, so it is inline.
inline std::string_view Spelling() { return {text + last.pos, static_cast<std::size_t>(last.len)}; }

/// The one rule for the end of a line, for the scanner's count, the error
/// positions and the language server: a CR, an LF and a CR LF each end one
/// line. TRUE when the character at p of s ends a line: a CR, or an LF that
/// follows no CR (the CR ended that line).
inline bool EndsLine(const char* s, std::int32_t p) {
  return s[p] == '\r' || (s[p] == '\n' && (p == 0 || s[p - 1] != '\r'));
}
/// The first position of the line after the end at p of s, which holds n
/// characters: behind the LF of a CR LF.
inline std::int32_t AfterLineEnd(const char* s, std::int32_t p, std::int32_t n) {
  return s[p] == '\r' && p + 1 < n && s[p + 1] == '\n' ? p + 2 : p + 1;
}

}  // namespace Scanner
