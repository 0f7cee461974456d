// Writes a large error-free module of the scalar subset and the equivalent C
// program, for timing the compilers against the I/O floor and a C compiler.
//
//   gen_module BYTES OUT.mod OUT.c
//
// The module has about 160 names (integers, booleans, characters, reals, an
// enumeration, constants) and a body of statements drawn from a fixed seed:
// assignments with arithmetic, nested IF/ELSIF/ELSE, WHILE, FOR, CASE,
// REPEAT, comments and two-space indentation, until it is BYTES long (it ends
// within a few hundred bytes below). The C program says the same with global
// variables and one main; both are written from the same draw.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// These counts bind the declarations to the body: Declarations emits this many names of each kind,
// and the generators draw their indices below the same counts, so each name used in the body is
// declared.
constexpr int Ints = 96, Bools = 16, Chars = 8, Reals = 16, Consts = 16, LoopVars = 4;
// Simple statements may stand at this depth, compound ones only above it, which ends the
// recursion. FOR picks its variable by depth % LoopVars, so nested loops stay distinct up to a
// MaxDepth of 5; with 6, depths 1 and 5 would both use i1.
constexpr int MaxDepth = 4;

// Must start nonzero: from zero the shifts and xors in Draw would give zero for ever.
std::uint64_t seed = 0x9E3779B97F4A7C15u;

// Gives 0 to n-1, n nonzero, from the high bits of the product. Each call advances the one shared
// state, so adding, dropping or moving a call changes all the text generated after it.
unsigned Draw(unsigned n) {  // xorshift64*: the same text on every machine
  seed ^= seed >> 12;
  seed ^= seed << 25;
  seed ^= seed >> 27;
  return static_cast<unsigned>((seed * 2685821657736338717u) >> 33) % n;
}

// The two texts grow side by side. Both with two arguments appends each language's own spelling;
// with one, text that is the same in both.
struct Out {
  std::string m2, c;
  void Both(const std::string& a, const std::string& b) {
    m2 += a;
    c += b;
  }
  void Both(const std::string& s) { Both(s, s); }
  void Indent(int depth) { Both(std::string(2 * static_cast<std::size_t>(depth), ' ')); }
};

std::string Int(int i) { return "n" + std::to_string(i); }
std::string Num(unsigned n) { return std::to_string(n); }

// An integer expression, the same in both languages but for the operators.
void IntExpr(Out& o, int terms) {
  // The first operand is a literal from 0 to 999 one time in four, else a variable; terms counts
  // it too, so terms = 1 writes no operator.
  o.Both(Draw(4) == 0 ? Num(Draw(1000)) : Int(static_cast<int>(Draw(Ints))));
  for (int t = 1; t < terms; ++t) {
    switch (Draw(6)) {
      case 0: o.Both(" + "); break;
      case 1: o.Both(" - "); break;
      case 2: o.Both(" * "); break;
      case 3: o.Both(" DIV ", " / "); break;
      case 4: o.Both(" MOD ", " % "); break;
      default: o.Both(" + "); break;
    }
    unsigned k = Draw(3);
    if (k == 0) {
      o.Both(Num(1 + Draw(97)));  // also the divisor: never zero
    } else if (k == 1) {
      // Safe to divide by as well, since Declarations gives the constants values from 1 to 50.
      o.Both("k" + Num(Draw(Consts)));
    } else {
      o.Both("(");
      o.Both(Int(static_cast<int>(Draw(Ints))));
      o.Both(" + 1)");
    }
  }
}

void Relation(Out& o) {
  static const char* const m2[] = {" < ", " > ", " <= ", " >= ", " = ", " # "};
  static const char* const c[] = {" < ", " > ", " <= ", " >= ", " == ", " != "};
  // One draw indexes both tables, so their entries must stay in the same order.
  unsigned r = Draw(6);
  o.Both(Int(static_cast<int>(Draw(Ints))));
  o.Both(m2[r], c[r]);
  IntExpr(o, 1 + static_cast<int>(Draw(2)));
}

void Condition(Out& o) {
  switch (Draw(4)) {
    case 0:
      // The parentheses are needed in Modula-2, where AND and OR bind tighter than relations: a <
      // b AND c < d would group as b AND c.
      o.Both("(");
      Relation(o);
      o.Both(") AND (", ") && (");
      Relation(o);
      o.Both(")");
      break;
    case 1:
      o.Both("b" + Num(Draw(Bools)));
      o.Both(" OR (", " || (");
      Relation(o);
      o.Both(")");
      break;
    default:
      Relation(o);
  }
}

// Declared ahead because Compound and Statements call each other.
void Statements(Out& o, int depth, int count);

void Simple(Out& o, int depth) {
  o.Indent(depth);
  // Draws 4 to 7 all reach the default, so half of the simple statements are integer assignments.
  switch (Draw(8)) {
    case 0: {
      std::string b = "b" + Num(Draw(Bools));
      o.Both(b + " := ", b + " = ");
      Condition(o);
      break;
    }
    case 1: {
      std::string c = "c" + Num(Draw(Chars));
      std::string ch(1, static_cast<char>('A' + Draw(26)));
      o.Both(c + " := \"" + ch + "\"", c + " = '" + ch + "'");
      break;
    }
    case 2: {
      std::string r = "r" + Num(Draw(Reals));
      std::string k = Num(Draw(100)) + "." + Num(Draw(100));
      // Halving before adding keeps the value bounded: with k at most 99.99, a variable that
      // starts at 0 stays below 199.98.
      o.Both(r + " := " + r + " * 0.5 + " + k, r + " = " + r + " * 0.5 + " + k);
      break;
    }
    case 3:
      o.Both("state := ", "state = ");
      o.Both(std::string(Draw(2) == 0 ? "Idle" : "Busy"));
      break;
    default: {
      std::string v = Int(static_cast<int>(Draw(Ints)));
      o.Both(v + " := ", v + " = ");
      IntExpr(o, 1 + static_cast<int>(Draw(4)));
    }
  }
  o.Both(";\n");
}

void Compound(Out& o, int depth) {
  // Drawn before the kind is chosen, so it uses up a draw even for CASE, whose branches hold one
  // statement each.
  int inner = 1 + static_cast<int>(Draw(3));
  switch (Draw(5)) {
    case 0: {  // IF with ELSIF and ELSE
      o.Indent(depth);
      o.Both("IF ", "if (");
      Condition(o);
      o.Both(" THEN\n", ") {\n");
      Statements(o, depth + 1, inner);
      // Draw runs once, in the loop's initializer, giving 0 to 2 ELSIF parts.
      for (unsigned e = Draw(3); e > 0; --e) {
        o.Indent(depth);
        o.Both("ELSIF ", "} else if (");
        Condition(o);
        o.Both(" THEN\n", ") {\n");
        Statements(o, depth + 1, inner);
      }
      if (Draw(2) == 0) {
        o.Indent(depth);
        o.Both("ELSE\n", "} else {\n");
        Statements(o, depth + 1, inner);
      }
      o.Indent(depth);
      o.Both("END;\n", "}\n");
      break;
    }
    case 1: {  // WHILE over a counter
      std::string v = Int(static_cast<int>(Draw(Ints)));
      o.Indent(depth);
      o.Both(v + " := 0;\n", v + " = 0;\n");
      o.Indent(depth);
      std::string bound = Num(2 + Draw(20));
      o.Both("WHILE " + v + " < " + bound + " DO\n", "while (" + v + " < " + bound + ") {\n");
      Statements(o, depth + 1, inner);
      o.Indent(depth + 1);
      o.Both(v + " := " + v + " + 1;\n", v + " = " + v + " + 1;\n");
      o.Indent(depth);
      o.Both("END;\n", "}\n");
      break;
    }
    case 2: {  // FOR with a control variable of its own depth
      std::string i = "i" + Num(static_cast<unsigned>(depth % LoopVars));
      std::string hi = Num(1 + Draw(50));
      o.Indent(depth);
      o.Both("FOR " + i + " := 1 TO " + hi + " DO\n", "for (" + i + " = 1; " + i + " <= " + hi + "; " + i + "++) {\n");
      Statements(o, depth + 1, inner);
      o.Indent(depth);
      o.Both("END;\n", "}\n");
      break;
    }
    case 3: {  // CASE over an integer
      o.Indent(depth);
      o.Both("CASE ", "switch (");
      std::string v = Int(static_cast<int>(Draw(Ints)));
      o.Both(v + " MOD 8", v + " % 8");
      o.Both(" OF\n", ") {\n");
      for (int l = 0; l < 4; ++l) {
        o.Indent(depth);
        // Label pairs 0, 1 up to 6, 7 (l = 3) give each remainder from 0 to 7 a branch.
        std::string a = Num(2u * static_cast<unsigned>(l)), b = Num(2u * static_cast<unsigned>(l) + 1);
        o.Both(std::string(l == 0 ? "  " : "| ") + a + ", " + b + ":\n", "case " + a + ": case " + b + ":\n");
        Statements(o, depth + 1, 1);
        // Only the C text gets this: a CASE branch ends by itself, while a switch would fall
        // through into the next label.
        o.c += std::string(2 * static_cast<std::size_t>(depth + 1), ' ') + "break;\n";
      }
      o.Indent(depth);
      o.Both("END;\n", "}\n");
      break;
    }
    default: {  // REPEAT
      o.Indent(depth);
      o.Both("REPEAT\n", "do {\n");
      Statements(o, depth + 1, inner);
      o.Indent(depth);
      // UNTIL stops when the condition holds, do-while when it fails, hence the negation; the
      // inner parenthesis makes it cover a whole "(...) && (...)".
      o.Both("UNTIL ", "} while (!(");
      Condition(o);
      o.Both(";\n", "));\n");
    }
  }
}

void Statements(Out& o, int depth, int count) {
  for (int s = 0; s < count; ++s) {
    // The depth test comes first, so at MaxDepth no number is drawn here; above it, one statement
    // in three is compound.
    if (depth < MaxDepth && Draw(3) == 0)
      Compound(o, depth);
    else
      Simple(o, depth);
  }
}

void Declarations(Out& o) {
  o.m2 += "MODULE Bench;\n(* Generated for timing: the scalar subset, error-free. *)\nCONST\n";
  o.c += "/* Generated for timing: the same program in C. */\n";
  for (int k = 0; k < Consts; ++k) {
    std::string v = Num(1 + Draw(50));
    o.m2 += "  k" + Num(static_cast<unsigned>(k)) + " = " + v + ";\n";
    // An enumerator is a true constant expression in C, as a CONST name is in Modula-2.
    o.c += "enum { k" + Num(static_cast<unsigned>(k)) + " = " + v + " };\n";
  }
  o.m2 += "TYPE\n  State = (Idle, Busy);\nVAR\n  state: State;\n";
  o.c += "enum State { Idle, Busy };\nenum State state;\n";
  // Writes eight names to a line, each line a declaration of its own: 96 integers take 12 lines,
  // and the comma is left out after a line's last name.
  auto vars = [&](char prefix, int n, const char* m2type, const char* ctype) {
    for (int i = 0; i < n; i += 8) {
      o.m2 += "  ";
      o.c += ctype;
      o.c += " ";
      for (int j = i; j < n && j < i + 8; ++j) {
        std::string name = prefix + Num(static_cast<unsigned>(j));
        o.m2 += name + (j + 1 < n && j + 1 < i + 8 ? ", " : "");
        o.c += name + (j + 1 < n && j + 1 < i + 8 ? ", " : "");
      }
      o.m2 += std::string(": ") + m2type + ";\n";
      o.c += ";\n";
    }
  };
  vars('n', Ints, "INTEGER", "int");
  vars('i', LoopVars, "INTEGER", "int");
  vars('b', Bools, "BOOLEAN", "_Bool");
  vars('c', Chars, "CHAR", "char");
  vars('r', Reals, "REAL", "double");
  o.m2 += "  ExitCode: INTEGER;\nBEGIN\n";
  o.c += "int ExitCode;\n\nint main(void) {\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BYTES OUT.mod OUT.c\n", argv[0]);
    return 2;
  }
  long target = std::strtol(argv[1], nullptr, 10);
  const std::string m2End = "  ExitCode := n0 MOD 256\nEND Bench.\n";
  const std::string cEnd = "  ExitCode = n0 % 256;\n  return ExitCode;\n}\n";
  Out o;
  Declarations(o);
  for (unsigned block = 0;; ++block) {
    // Each block is built apart, so one that would not fit is dropped whole from both texts and no
    // construct is cut open.
    Out next;
    if (block % 4 == 0)
      next.Both("  (* block " + Num(block) + " *)\n", "  /* block " + Num(block) + " */\n");
    Statements(next, 1, 4);
    // Only the Modula-2 text is measured, closing lines included; the C length just follows. When
    // BYTES is too small for any block, the declarations and the ending are still written.
    if (static_cast<long>(o.m2.size() + next.m2.size() + m2End.size()) > target) break;
    o.m2 += next.m2;
    o.c += next.c;
  }
  o.Both(m2End, cEnd);
  // Binary mode keeps line ends as they are, so the file's size equals the length counted above.
  std::FILE* m = std::fopen(argv[2], "wb");
  std::FILE* c = std::fopen(argv[3], "wb");
  // The fclose results count too, because buffered bytes may not be written, or fail to be, until
  // then.
  if (m == nullptr || c == nullptr || std::fwrite(o.m2.data(), 1, o.m2.size(), m) != o.m2.size() ||
      std::fwrite(o.c.data(), 1, o.c.size(), c) != o.c.size() || std::fclose(m) != 0 || std::fclose(c) != 0) {
    std::perror("gen_module");
    return 1;
  }
  return 0;
}
