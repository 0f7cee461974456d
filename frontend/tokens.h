// The tokens of the language, written once: each row gives a token's code
// (its place in the list), its name in the enum, its spelling (keywords and
// symbols; empty for the literal classes and noSym) and the message of the
// error "<token> expected", whose number is the code. The enum, the scanner's
// keyword lookup and the messages 0 to 66 all come from this list. noSym
// stands for an illegal character or a malformed literal.
#pragma once

#include <string_view>

// X(name, spelling, message), one row per token in code order.
#define KIT_TOKENS(X)                               \
  X(eof, "", "EOF expected")                        \
  X(ident, "", "ident expected")                    \
  X(number, "", "integer expected")                 \
  X(real, "", "real expected")                      \
  X(string, "", "string expected")                  \
  X(module, "MODULE", "'MODULE' expected")          \
  X(semicolon, ";", "';' expected")                 \
  X(period, ".", "'.' expected")                    \
  X(from, "FROM", "'FROM' expected")                \
  X(import, "IMPORT", "'IMPORT' expected")          \
  X(comma, ",", "',' expected")                     \
  X(begin, "BEGIN", "'BEGIN' expected")             \
  X(end, "END", "'END' expected")                   \
  X(constKw, "CONST", "'CONST' expected")           \
  X(typeKw, "TYPE", "'TYPE' expected")              \
  X(var, "VAR", "'VAR' expected")                   \
  X(eql, "=", "'=' expected")                       \
  X(colon, ":", "':' expected")                     \
  X(lbrack, "[", "'[' expected")                    \
  X(upto, "..", "'..' expected")                    \
  X(rbrack, "]", "']' expected")                    \
  X(lparen, "(", "'(' expected")                    \
  X(rparen, ")", "')' expected")                    \
  X(array, "ARRAY", "'ARRAY' expected")             \
  X(of, "OF", "'OF' expected")                      \
  X(record, "RECORD", "'RECORD' expected")          \
  X(set, "SET", "'SET' expected")                   \
  X(pointer, "POINTER", "'POINTER' expected")       \
  X(to, "TO", "'TO' expected")                      \
  X(exit, "EXIT", "'EXIT' expected")                \
  X(becomes, ":=", "':=' expected")                 \
  X(ifKw, "IF", "'IF' expected")                    \
  X(then, "THEN", "'THEN' expected")                \
  X(elsif, "ELSIF", "'ELSIF' expected")             \
  X(elseKw, "ELSE", "'ELSE' expected")              \
  X(caseKw, "CASE", "'CASE' expected")              \
  X(bar, "|", "'|' expected")                       \
  X(whileKw, "WHILE", "'WHILE' expected")           \
  X(doKw, "DO", "'DO' expected")                    \
  X(repeat, "REPEAT", "'REPEAT' expected")          \
  X(until, "UNTIL", "'UNTIL' expected")             \
  X(loop, "LOOP", "'LOOP' expected")                \
  X(forKw, "FOR", "'FOR' expected")                 \
  X(by, "BY", "'BY' expected")                      \
  X(with, "WITH", "'WITH' expected")                \
  X(caret, "^", "'^' expected")                     \
  X(hash, "#", "'#' expected")                      \
  X(neq, "<>", "'<>' expected")                     \
  X(lss, "<", "'<' expected")                       \
  X(leq, "<=", "'<=' expected")                     \
  X(gtr, ">", "'>' expected")                       \
  X(geq, ">=", "'>=' expected")                     \
  X(in, "IN", "'IN' expected")                      \
  X(plus, "+", "'+' expected")                      \
  X(minus, "-", "'-' expected")                     \
  X(orKw, "OR", "'OR' expected")                    \
  X(times, "*", "'*' expected")                     \
  X(slash, "/", "'/' expected")                     \
  X(div, "DIV", "'DIV' expected")                   \
  X(mod, "MOD", "'MOD' expected")                   \
  X(andKw, "AND", "'AND' expected")                 \
  X(amp, "&", "'&' expected")                       \
  X(notKw, "NOT", "'NOT' expected")                 \
  X(tilde, "~", "'~' expected")                     \
  X(lbrace, "{", "'{' expected")                    \
  X(rbrace, "}", "'}' expected")                    \
  X(noSym, "", "not expected")

namespace Tok {

enum : int {
#define X(name, spelling, message) name,
  KIT_TOKENS(X)
#undef X
};

constexpr int Count = noSym + 1;  ///< codes 0 .. Count-1

/// The spelling of each token by code; empty for the literal classes and noSym.
inline constexpr std::string_view spelling[Count] = {
#define X(name, spelling, message) spelling,
    KIT_TOKENS(X)
#undef X
};

/// The message of error number code: the token was expected there.
inline constexpr std::string_view message[Count] = {
#define X(name, spelling, message) message,
    KIT_TOKENS(X)
#undef X
};

/// A keyword is a token spelt with a letter (they are all upper case).
constexpr bool IsKeyword(int code) {
  return !spelling[code].empty() && spelling[code][0] >= 'A' && spelling[code][0] <= 'Z';
}

}  // namespace Tok
