// Token codes of the language. A code doubles as the number of the error
// "<token> expected"; noSym stands for an illegal character or a malformed
// literal.
#pragma once

namespace Tok {

enum : int {
  eof = 0, ident = 1, number = 2, real = 3, string = 4, module = 5, semicolon = 6, period = 7,
  from = 8, import = 9, comma = 10, begin = 11, end = 12, constKw = 13, typeKw = 14, var = 15,
  eql = 16, colon = 17, lbrack = 18, upto = 19, rbrack = 20, lparen = 21, rparen = 22,
  array = 23, of = 24, record = 25, set = 26, pointer = 27, to = 28, exit = 29, becomes = 30,
  ifKw = 31, then = 32, elsif = 33, elseKw = 34, caseKw = 35, bar = 36, whileKw = 37, doKw = 38,
  repeat = 39, until = 40, loop = 41, forKw = 42, by = 43, with = 44, caret = 45, hash = 46,
  neq = 47, lss = 48, leq = 49, gtr = 50, geq = 51, in = 52, plus = 53, minus = 54, orKw = 55,
  times = 56, slash = 57, div = 58, mod = 59, andKw = 60, amp = 61, notKw = 62, tilde = 63,
  lbrace = 64, rbrace = 65, noSym = 66
};

}  // namespace Tok
