// The fixed pieces of the regenerated text, written once: one per point where
// the grammar consumes a keyword, operator or delimiter (or requires one that
// is missing). Each row gives the piece's name in the enum Parser::Piece, its
// text in brenic's layout and its layout steps around the text. The enum, the
// source writer's layout table and the test's names all come from this list.
// The steps are names that only the layout table defines (Modgen): DedBefore,
// BrkBefore (dedent, break before the text), IndAfter, BrkAfter (indent,
// break after it) and ApartAfterPoint (a blank first after a literal ending in
// "."); 0 for none.
#pragma once

// X(name, text, steps), one row per piece in enum order.
#define KIT_PIECES(X) \
  X(HeadSemi, ";", BrkAfter)                                        \
  X(From, "FROM ", 0)                                               \
  X(FromImport, " IMPORT ", 0)                                      \
  X(Import, "IMPORT ", 0)                                           \
  X(ImportSemi, ";", BrkAfter)                                      \
  X(Begin, "BEGIN", IndAfter | BrkAfter)                            \
  X(ModuleEnd, "END ", DedBefore | BrkBefore)                       \
  X(Period, ".", 0)                                                 \
  X(Const, "CONST", IndAfter)                                       \
  X(Type, "TYPE", IndAfter)                                         \
  X(Var, "VAR", IndAfter)                                           \
  X(DeclBreak, "", BrkBefore)                                       \
  X(Semi, ";", 0)                                                   \
  X(SectionEnd, "", DedBefore | BrkBefore)                          \
  X(DeclEq, " = ", 0)                                               \
  X(Colon, " : ", 0)                                                \
  X(Comma, ", ", 0)                                                 \
  X(Dot, ".", 0)                                                    \
  X(LBrack, "[", 0)                                                 \
  X(Range, "..", ApartAfterPoint)                                   \
  X(RBrack, "]", 0)                                                 \
  X(LParen, "(", 0)                                                 \
  X(RParen, ")", 0)                                                 \
  X(LBrace, "{", 0)                                                 \
  X(RBrace, "}", 0)                                                 \
  X(Caret, "^", 0)                                                  \
  X(Array, "ARRAY ", 0)                                             \
  X(ArrayOf, " OF ", 0)                                             \
  X(Record, "RECORD", IndAfter | BrkAfter)                          \
  X(FieldSemi, ";", BrkAfter)                                       \
  X(RecordEnd, "END", DedBefore | BrkBefore)                        \
  X(Set, "SET ", 0)                                                 \
  X(SetOf, "OF ", 0)                                                \
  X(Pointer, "POINTER ", 0)                                         \
  X(PointerTo, "TO ", 0)                                            \
  X(SignPlus, "+", 0)                                               \
  X(SignMinus, "-", 0)                                              \
  X(Not, "NOT ", 0)                                                 \
  X(Tilde, "~", 0)                                                  \
  X(Times, " * ", 0)                                                \
  X(Slash, " / ", 0)                                                \
  X(Div, " DIV ", 0)                                                \
  X(Mod, " MOD ", 0)                                                \
  X(And, " AND ", 0)                                                \
  X(Amp, " & ", 0)                                                  \
  X(Plus, " + ", 0)                                                 \
  X(Minus, " - ", 0)                                                \
  X(Or, " OR ", 0)                                                  \
  X(Eql, " = ", 0)                                                  \
  X(Hash, " # ", 0)                                                 \
  X(Neq, " <> ", 0)                                                 \
  X(Lss, " < ", 0)                                                  \
  X(Leq, " <= ", 0)                                                 \
  X(Gtr, " > ", 0)                                                  \
  X(Geq, " >= ", 0)                                                 \
  X(In, " IN ", 0)                                                  \
  X(StatSemi, ";", BrkAfter)                                        \
  X(Becomes, " := ", 0)                                             \
  X(Exit, "EXIT", 0)                                                \
  X(If, "IF ", 0)                                                   \
  X(Then, " THEN", IndAfter | BrkAfter)                             \
  X(Elsif, "ELSIF ", DedBefore | BrkBefore)                         \
  X(Else, "ELSE", DedBefore | BrkBefore | IndAfter | BrkAfter)      \
  X(End, "END", DedBefore | BrkBefore)                              \
  X(Case, "CASE ", 0)                                               \
  X(CaseOf, " OF", IndAfter | BrkAfter)                             \
  X(Bar, "| ", BrkBefore)                                           \
  X(CaseElse, "ELSE ", DedBefore | BrkBefore | IndAfter | BrkAfter) \
  X(While, "WHILE ", 0)                                             \
  X(Do, " DO", IndAfter | BrkAfter)                                 \
  X(Repeat, "REPEAT", IndAfter | BrkAfter)                          \
  X(Until, "UNTIL ", DedBefore | BrkBefore)                         \
  X(Loop, "LOOP", IndAfter | BrkAfter)                              \
  X(For, "FOR ", 0)                                                 \
  X(To, " TO ", 0)                                                  \
  X(By, " BY ", 0)                                                  \
  X(With, "WITH ", 0)
