// Qbe::Writer: tolvar's writer of QBE IL. It owns the output file
// gen_qbe/<module>.ssa, the numbering of temporaries (%tN) and labels (@LN),
// the operand texts of literals, one routine per instruction line, the data
// definitions with the real-constant pool, the loop stack of EXIT labels and
// the scalar-subset guard. It is driven by tolvar's translation and knows
// nothing of the grammar. Every write is skipped while the file is not open;
// counters advance all the same. The lines are written straight into the
// output file's block buffer, which reaches the file whole. The names and texts handed in hold no
// NUL (they are identifiers, spellings and operands); a name longer than an
// operand is cut to an operand's length.
#pragma once

#include <cstdint>
#include <string_view>

#include "fileio/text.h"
#include "qbe/qbe.h"

namespace Qbe::Writer {

/// An operand of an instruction (a temporary, an immediate, a global) or a label.
/// The instructions take their operands as Operand, whose length is known, and
/// names of data as views.
using Operand = SizedText<64>;

/// The name of an operation ("add", "csltw"): at most WordMax characters,
/// checked where the word is spelt.
constexpr std::size_t WordMax = 8;
struct Word {
  char s[WordMax] = {};
  std::uint8_t n = 0;

  Word() = default;
  /// A word spelt as a literal; a longer one does not compile.
  template <std::size_t N>
  constexpr Word(const char (&text)[N]) : n(static_cast<std::uint8_t>(N - 1)) {
    static_assert(N >= 1 && N - 1 <= WordMax, "an operation's name has at most WordMax characters");
    for (std::size_t i = 0; i + 1 < N; ++i) s[i] = text[i];
  }
};

/// Program start: file closed, counters, pool, loop stack and guard reset;
/// the IL folder is gen_qbe.
void Init();
/// OpenModule writes folder/<name>.ssa from now on (folder without its final
/// "/"; cut to PathSize with the rest of the path); an empty folder: no file,
/// the translation only checks.
void SetFolder(std::string_view folder);

// ---- module frame ------------------------------------------------------------

/// Creates gen_qbe/<name>.ssa (the directory is never created), writes the header
/// and resets counters, pool, loop stack and guard.
void OpenModule(std::string_view name);
/// Writes the head of $main and the real-constant pool's copies and stores (once).
void BeginBody();
/// Writes the return (ExitCode's value or 0) and "}", then closes the file.
void EndModule();
void NewTemp(Operand& t);   ///< t := "%t" + number
void NewLabel(Operand& l);  ///< l := "@L" + number
void Remark(std::string_view text);
/// While muted (a counter), instruction lines are dropped; temporaries are still drawn.
/// Before the head of $main every instruction line is dropped in the same way,
/// so that none stands among the data definitions.
void MuteEnter();
void MuteExit();

// ---- operand texts -----------------------------------------------------------

void IntStr(std::int32_t n, Operand& s);
/// The operand of a whole-number literal (its whole spelling): a decimal one
/// as written where it fits an operand, else a shorter text of the value QBE
/// reads from the whole spelling; a hexadecimal one as its 32-bit value.
void NormInt(std::string_view lit, Operand& s);
/// "d_" and the real literal, or where that does not fit a shorter text of
/// the same value. The literal does not lie in s.
void NormReal(std::string_view lit, Operand& s);
/// The character after the opening quote; 0 for the empty literal.
char CharVal(std::string_view text);
void NegFold(std::string_view a, Operand& r);
bool IsImm(std::string_view a);
bool IsNeg(std::string_view a);

// ---- instructions --------------------------------------------------------------

void LoadVar(std::string_view name, bool real, Operand& t);
void StoreVar(std::string_view name, const Operand& value, bool real);
/// t := a op b in a new temporary.
void Op(const Word& op, const Operand& a, const Operand& b, Operand& t, bool real);
/// t := the comparison rel (a token, Tok::eql .. Tok::geq) of a and b.
void Cmp(int rel, const Operand& a, const Operand& b, Operand& t, bool real);
void NegQ(const Operand& a, Operand& t, bool real);
void NotQ(const Operand& a, Operand& t);
void ConvIR(const Operand& a, Operand& t);

/// An instruction line "  " + text, dropped where instructions are (before
/// the head of $main, while muted).
void Raw(std::string_view text);
/// A data definition line written at once, while the declarations are read.
void DataNow(std::string_view line);
/// A data definition line written after the end of $main.
void DataAfter(std::string_view line);

// ---- control flow ----------------------------------------------------------------

void EmitLabel(const Operand& l);
void Jmp(const Operand& l);
void Jnz(const Operand& c, const Operand& l1, const Operand& l2);
/// The loop stack has no fixed depth: EXIT always finds its innermost LOOP.
void PushLoop(std::string_view l);
void PopLoop();
bool TopLoop(Operand& l);

// ---- declarations and the scalar-subset guard --------------------------------------

void DeclVar(std::string_view name, std::int32_t t);
void DeclConst(std::string_view name, std::string_view value, std::int32_t t);
void NoQbeEnter();
void NoQbeExit();
bool NoQbe();

}  // namespace Qbe::Writer
