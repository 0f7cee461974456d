// Fixed-capacity texts. A text lives in a character array of N positions and
// ends at its first NUL or at the end of the array. Every routine that writes
// a text cuts it to the capacity of its destination, so the cut rule lives here
// and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

template <std::size_t N>
struct Text {
  char s[N] = {};

  /// The characters before the first NUL, or all N when there is none.
  std::size_t Len() const { return strnlen(s, N); }
  std::string_view View() const { return {s, Len()}; }
  bool Empty() const { return s[0] == '\0'; }
  std::span<char> Span() { return {s, N}; }
};

/// A fixed-capacity text that keeps its length beside its characters, for
/// texts made and read often (the values the grammar carries, IL operands):
/// reading one needs no search for its end. It holds at most N-1 characters,
/// never a NUL, and occupies N bytes; the characters after its length are
/// not part of it.
template <std::size_t N>
struct SizedText {
  static_assert(N >= 2 && N <= 256, "the length is kept in one byte");
  char s[N - 1];  // not cleared: nothing past the length is ever read
  std::uint8_t n = 0;

  SizedText() = default;
  /// The text src, cut as Assign cuts it: such a text may be written as its
  /// characters, as the IL operand "0" is.
  SizedText(std::string_view src) { Assign(src, *this); }
  SizedText(const char* src) : SizedText(std::string_view(src)) {}

  std::size_t Len() const { return n; }
  std::string_view View() const { return {s, n}; }
  bool Empty() const { return n == 0; }
};

using Ident = Text<64>;     // an identifier: at most 63 characters and a NUL
using LiteralText = Text<256>;  // a literal's token text: at most 255 characters

/// The text held in a whole array: up to its first NUL or its end.
inline std::string_view TextView(std::span<const char> a) { return {a.data(), strnlen(a.data(), a.size())}; }

/// The text of a string view, cut at its first NUL.
inline std::string_view CutAtNul(std::string_view v) {
  std::size_t n = v.find('\0');
  return n == std::string_view::npos ? v : v.substr(0, n);
}

/// dst := src cut to N-1 characters, always NUL-terminated.
template <std::size_t N>
void Assign(std::string_view src, Text<N>& dst) {
  src = CutAtNul(src);
  std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
  if (n > 0) std::memmove(dst.s, src.data(), n);  // src may lie inside dst; an empty view may have no data
  dst.s[n] = '\0';
}

/// Appends src behind dst's text, cut so that dst holds at most N-1 characters.
template <std::size_t N>
void Append(Text<N>& dst, std::string_view src) {
  src = CutAtNul(src);
  std::size_t len = dst.Len();
  if (len >= N) len = N - 1;  // a full array without NUL: keep N-1 and end it
  std::size_t room = N - 1 - len;
  std::size_t n = src.size() < room ? src.size() : room;
  if (n > 0) std::memmove(dst.s + len, src.data(), n);
  dst.s[len + n] = '\0';
}

/// dst := src cut at its first NUL and to N-1 characters.
template <std::size_t N>
void Assign(std::string_view src, SizedText<N>& dst) {
  src = CutAtNul(src);
  std::size_t n = src.size() < N - 1 ? src.size() : N - 1;
  if (n > 0) std::memmove(dst.s, src.data(), n);  // src may lie inside dst
  dst.n = static_cast<std::uint8_t>(n);
}

/// Appends src, cut at its first NUL, behind dst's text, cut so that dst holds
/// at most N-1 characters.
template <std::size_t N>
void Append(SizedText<N>& dst, std::string_view src) {
  src = CutAtNul(src);
  std::size_t room = N - 1 - dst.n;
  std::size_t n = src.size() < room ? src.size() : room;
  if (n > 0) std::memmove(dst.s + dst.n, src.data(), n);
  dst.n = static_cast<std::uint8_t>(dst.n + n);
}

/// A count from 0 kept as its decimal text too, counted on in place with no
/// division, and wrapping to 0 as a 32-bit count does. The digits stand
/// right-aligned in the first Digits bytes of the text, with blanks before
/// them and Digits blanks behind them, so that a move of a fixed size may be
/// made from them.
class DecimalCount {
 public:
  static constexpr std::size_t Digits = 10;  ///< the digits of the largest count

  DecimalCount() { Reset(); }
  void Reset() {
    value = 0;
    first = Digits - 1;
    std::memset(text, ' ', sizeof text);
    text[first] = '0';
  }
  /// The count plus one.
  void Step() {
    if (++value == 0) {
      Reset();
      return;
    }
    std::size_t i = Digits;
    while (i > first && text[i - 1] == '9') text[--i] = '0';
    if (i > first)
      ++text[i - 1];
    else  // all nines: one digit more, a 1 and zeros
      text[--first] = '1';
  }
  /// Writes Digits bytes from the first digit on at p (a move of a fixed size:
  /// the bytes behind the digits are the caller's to overwrite) and returns
  /// the end of the digits.
  char* Copy(char* p) const {
    std::memcpy(p, text + first, Digits);
    return p + (Digits - first);
  }
  /// The digits right-aligned in at least w positions (blanks before them)
  /// and tail blanks behind them; w and tail are at most Digits.
  std::string_view Padded(std::size_t w, std::size_t tail) const {
    std::size_t from = first < Digits - w ? first : Digits - w;
    return {text + from, Digits - from + tail};
  }

 private:
  std::uint32_t value;
  std::size_t first;  // the digits are text[first, Digits)
  char text[2 * Digits];
};
