/*
 * Checks the symbol table, the type descriptors and the compatibility rules through the public
 * functions of SymTab. The tables are global to the process, so each test starts from Init, called
 * by the fixture or by the test itself, and then builds names, scopes and types step by step as a
 * parser of declarations would. Small helpers play a type declaration and a record declaration, so
 * that the order alias, right-hand side, target and the order names, then type are the same
 * wherever they are used. Expected results stand mostly in local tables of rows, and a loop names
 * the row in its trace, so a failure shows which case broke. Handles written as plain numbers rely
 * on the predefined descriptors holding 0 to 4.
 */
#include "symtab/symtab.h"
#include "frontend/tokens.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "fileio/fileio.h"

namespace {

using SymTab::TypeHandle;

// Runs PrintTable with file descriptor 1 sent to a temporary file and returns
// what it wrote.
std::string CaptureDump() {
  // mkstemp replaces the six X in place, so the path must be a writable string; afterwards it
  // holds the real file name, which unlink needs at the end.
  std::string path = testing::TempDir() + "symtab_dump_XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return "<no temporary file>";
  // Text that stdio still holds from before must reach the real output now; flushed later it would
  // land in the temporary file and in the compared dump.
  std::fflush(stdout);
  int saved = dup(1);
  dup2(fd, 1);
  SymTab::PrintTable();
  // Flushed while descriptor 1 is still the file; after the next dup2, text left in the stdio
  // buffer would go to the real output and be missing from the result.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  char buf[4096];
  // Descriptor 1 shared its file offset with fd through dup2, so after the dump the offset stands
  // at the end. Without this step the first read would return 0 and the result would be empty.
  lseek(fd, 0, SEEK_SET);
  // read gives 0 at the end of the file and -1 on an error; both end the loop, so an error yields
  // a shorter text and the comparison in the test fails.
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fd);
  unlink(path.c_str());
  return out;
}

// The steps of a type declaration NAME = ...: the name gets a fresh alias
// before the right-hand side is built, so the right-hand side may use it.
template <typename Rhs>
TypeHandle DeclareType(std::string_view name, Rhs rhs) {
  // EXPECT, not ASSERT: the fatal macros return without a value and so do not compile in a
  // function that returns a handle.
  EXPECT_TRUE(SymTab::Enter(name, SymTab::TypeSym));
  TypeHandle a = SymTab::NewAlias();
  // This must come before rhs runs. A right-hand side that asks for the type of its own name would
  // otherwise get -1 instead of the alias.
  SymTab::SetSymType(name, a);
  TypeHandle t = rhs();
  // For U = U the right-hand side gives back the alias itself. Its target is then set to -1, so
  // the alias leads nowhere rather than to itself.
  SymTab::SetTarget(a, t == a ? -1 : t);
  return a;
}

// One field list of a record: names that share a type. An initializer_list does not own its
// elements, so these objects are meant to live only as arguments within one call of Record.
struct FieldList {
  std::initializer_list<std::string_view> names;
  TypeHandle type;
};

// RECORD name, ...: type; ... END
TypeHandle Record(std::initializer_list<FieldList> lists) {
  TypeHandle r = SymTab::NewRecord();
  for (const FieldList& l : lists) {
    // All names of a list are entered before the type is given, and FixPendingF takes them off the
    // pending list, so the next list starts with none waiting. With {a, b} INTEGER and {c} CHAR, a
    // and b get handle 0 and c gets 3.
    for (std::string_view n : l.names) EXPECT_TRUE(SymTab::FieldPending(r, n)) << n;
    SymTab::FixPendingF(r, l.type);
  }
  return r;
}

// Builds numbered names, such as v63 from "v" and 63. The stem is copied into a string first
// because the standard library long had no + for a string_view and a string.
std::string Name(std::string_view stem, int i) { return std::string(stem) + std::to_string(i); }

// SetUp runs before each test of the fixture. Without it, rows, open scopes and descriptors left
// by one test would shift the counts and handles the next one expects.
class SymTabTest : public ::testing::Test {
 protected:
  void SetUp() override { SymTab::Init(); }
};

TEST_F(SymTabTest, FreshTableHoldsThePredefinedNames) {
  // The type column holds handles in the order ResetTypes makes them: INTEGER 0, CARDINAL 1, REAL
  // 2, CHAR 3, BOOLEAN 4. NIL has no type, hence -1 and no class.
  const struct {
    const char* name;
    std::int32_t kind;
    TypeHandle type;
    std::int32_t cls;
  } rows[] = {
      {"INTEGER", SymTab::PredefSym, 0, SymTab::IntClass},  {"CARDINAL", SymTab::PredefSym, 1, SymTab::IntClass},
      {"SHORTINT", SymTab::PredefSym, 0, SymTab::IntClass}, {"LONGINT", SymTab::PredefSym, 0, SymTab::IntClass},
      {"REAL", SymTab::PredefSym, 2, SymTab::RealClass},    {"LONGREAL", SymTab::PredefSym, 2, SymTab::RealClass},
      {"CHAR", SymTab::PredefSym, 3, SymTab::CharClass},    {"BOOLEAN", SymTab::PredefSym, 4, SymTab::BoolClass},
      {"TRUE", SymTab::ConstSym, 4, SymTab::BoolClass},     {"FALSE", SymTab::ConstSym, 4, SymTab::BoolClass},
      {"NIL", SymTab::ConstSym, -1, SymTab::NoClass},
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first Init" : "Init after use");
    // Eight type names and three constants make 11 rows. They need only 5 descriptors, since
    // SHORTINT and LONGINT share that of INTEGER and LONGREAL shares that of REAL.
    EXPECT_EQ(SymTab::SymCount(), 11u);
    EXPECT_EQ(SymTab::TypeCount(), 5u);
    EXPECT_EQ(SymTab::FieldCount(), 0u);
    EXPECT_EQ(SymTab::PendCount(), 0u);
    EXPECT_EQ(SymTab::IntType(), 0);
    EXPECT_EQ(SymTab::RealType(), 2);
    EXPECT_EQ(SymTab::CharType(), 3);
    EXPECT_EQ(SymTab::BoolType(), 4);
    for (const auto& r : rows) {
      SCOPED_TRACE(r.name);
      EXPECT_TRUE(SymTab::Lookup(r.name));
      EXPECT_EQ(SymTab::SymKind(r.name), r.kind);
      EXPECT_EQ(SymTab::SymType(r.name), r.type);
      EXPECT_EQ(SymTab::ClassOf(r.type), r.cls);
    }
    // Leave traces in every table; the second round checks that Init empties them.
    ASSERT_TRUE(SymTab::EnterPending("v", SymTab::VarSym));
    // This one line marks three tables: a sixth descriptor, a field, and a field still waiting for
    // its type.
    ASSERT_TRUE(SymTab::FieldPending(SymTab::NewRecord(), "f"));
    // The scope is left open on purpose; Init has to drop the mark and the level without a
    // matching PopScope.
    SymTab::PushScope();
    SymTab::Init();
  }
  EXPECT_TRUE(SymTab::Enter("v", SymTab::VarSym)) << "the level is 0 again and v is gone";
  // The kind plays no part in the duplicate test. A predefined name sits on level 0 like a
  // module's own names, so it cannot be declared again there, though an inner scope may hide it.
  EXPECT_FALSE(SymTab::Enter("INTEGER", SymTab::TypeSym));
}

TEST_F(SymTabTest, DuplicatesInTheCurrentLevelAreRefused) {
  ASSERT_TRUE(SymTab::Enter("M", SymTab::ModuleSym));
  // The steps mix both ways of entering. M and INTEGER come back with another kind than they have
  // and must still be refused, because only name and level count.
  const struct {
    const char* name;
    std::int32_t kind;
    bool pending;
    bool ok;
  } steps[] = {
      {"x", SymTab::VarSym, true, true},    {"y", SymTab::VarSym, true, true},
      {"x", SymTab::VarSym, true, false},   {"FALSE", SymTab::ConstSym, false, false},
      {"M", SymTab::TypeSym, false, false}, {"INTEGER", SymTab::VarSym, true, false},
  };
  std::uint32_t count = SymTab::SymCount();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    bool ok = s.pending ? SymTab::EnterPending(s.name, s.kind) : SymTab::Enter(s.name, s.kind);
    EXPECT_EQ(ok, s.ok);
    if (ok) ++count;
    // A refusal must leave no row behind, so the count moves only with accepted names.
    EXPECT_EQ(SymTab::SymCount(), count);
  }
  ASSERT_EQ(SymTab::PendCount(), 2u);
  Ident n;
  // The third text belongs to index 2, which equals the count of pending names, and PendName
  // answers it with an empty name.
  const char* want[] = {"x", "y", ""};
  for (std::uint32_t i = 0; i < 3; ++i) {
    SymTab::PendName(i, n);
    EXPECT_EQ(n.View(), want[i]) << i;
  }
  SymTab::FixPending(SymTab::CharType());
  EXPECT_EQ(SymTab::PendCount(), 0u);
  EXPECT_EQ(SymTab::SymType("x"), SymTab::CharType());
  EXPECT_EQ(SymTab::SymKind("FALSE"), SymTab::ConstSym);
  EXPECT_EQ(SymTab::SymKind("M"), SymTab::ModuleSym);
  // The refused EnterPending of INTEGER must not have joined the list. Had the old row been
  // listed, FixPending would just have changed the type of INTEGER to CHAR.
  EXPECT_EQ(SymTab::SymType("INTEGER"), SymTab::IntType());
}

// The list of pending names and the table of symbols have separate limits. The 65th name, v64,
// still becomes a row and EnterPending still returns true, but the list is full, so FixPending
// passes it by and its type stays -1.
TEST_F(SymTabTest, PendingListKeeps64Names) {
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(SymTab::EnterPending(Name("v", i), SymTab::VarSym)) << i;
  EXPECT_EQ(SymTab::SymCount(), 11u + 65u);
  EXPECT_EQ(SymTab::PendCount(), 64u);
  Ident n;
  SymTab::PendName(63, n);
  EXPECT_EQ(n.View(), "v63");
  // Old text in the variable shows that PendName clears it for an index out of range, instead of
  // leaving it untouched.
  Assign("junk", n);
  SymTab::PendName(64, n);
  EXPECT_TRUE(n.Empty());
  SymTab::FixPending(SymTab::RealType());
  EXPECT_EQ(SymTab::PendCount(), 0u);
  // The first and the last name on the list are checked, so a loop in FixPending that is off by
  // one at either end would show.
  EXPECT_EQ(SymTab::SymType("v0"), SymTab::RealType());
  EXPECT_EQ(SymTab::SymType("v63"), SymTab::RealType());
  EXPECT_EQ(SymTab::SymType("v64"), -1);
}

TEST_F(SymTabTest, FullTableRefusesLikeADuplicate) {
  // Starts at the 11 predefined rows, so n11 to n255 add 245 rows and fill the table to 256.
  for (std::uint32_t i = SymTab::SymCount(); i < SymTab::MaxSyms; ++i) {
    ASSERT_TRUE(SymTab::Enter(Name("n", static_cast<int>(i)), SymTab::VarSym)) << i;
  }
  ASSERT_EQ(SymTab::SymCount(), 256u);
  EXPECT_FALSE(SymTab::Enter("extra", SymTab::VarSym));
  EXPECT_FALSE(SymTab::EnterPending("extra", SymTab::VarSym));
  EXPECT_EQ(SymTab::SymCount(), 256u);
  // NewEntry failed, so EnterPending returned before it touched the list. A row listed here would
  // be -1 turned into an unsigned index.
  EXPECT_EQ(SymTab::PendCount(), 0u);
  EXPECT_FALSE(SymTab::Lookup("extra"));
  EXPECT_EQ(SymTab::SymType("extra"), -1);
  EXPECT_EQ(SymTab::SymKind("extra"), -1);
  // Setting the type of an unknown name must do nothing; in particular it must not create the
  // entry.
  SymTab::SetSymType("extra", 0);
  EXPECT_FALSE(SymTab::Lookup("extra"));

  // WITH still opens its scope, but the fields find no room and stay invisible.
  TypeHandle r = Record({{{"f"}, SymTab::IntType()}});
  ASSERT_TRUE(SymTab::PushRecord(r));
  EXPECT_FALSE(SymTab::Lookup("f"));
  // The scope was opened although no field could be entered, so it still needs its PopScope.
  // Closing it removes no row, which the unchanged count confirms.
  SymTab::PopScope();
  EXPECT_EQ(SymTab::SymCount(), 256u);
}

TEST_F(SymTabTest, NamesAreCutTo63Characters) {
  // The first 63 characters are "Long" and 59 of the x; the last x and "abcdef" fall off when the
  // name is stored.
  const std::string name70 = "Long" + std::string(60, 'x') + "abcdef";  // 70 characters
  // The same 63 characters with another tail, so both long names have one key.
  const std::string other70 = name70.substr(0, 63) + "QQQQQQQ";
  const std::string prefix = name70.substr(0, 63);
  ASSERT_EQ(name70.size(), 70u);
  ASSERT_TRUE(SymTab::EnterPending(name70, SymTab::VarSym));
  Ident n;
  SymTab::PendName(0, n);
  EXPECT_EQ(n.View(), prefix);
  // The full name, a name with another tail and the stored part itself must reach the same row,
  // since a search cuts its argument just as an entry does.
  for (const std::string* key : {&name70, &other70, &prefix}) {
    EXPECT_TRUE(SymTab::Lookup(*key));
    EXPECT_EQ(SymTab::SymKind(*key), SymTab::VarSym);
  }
  EXPECT_FALSE(SymTab::Enter(other70, SymTab::ConstSym)) << "same name in its first 63 characters";
  EXPECT_FALSE(SymTab::Enter(prefix, SymTab::ConstSym));
  // One character fewer than the stored name is a different key: FindKey compares the lengths, 62
  // against 63, before the text, so a prefix does not match.
  EXPECT_FALSE(SymTab::Lookup(name70.substr(0, 62)));

  TypeHandle r = SymTab::NewRecord();
  // Record fields keep to the same cut as symbols, so the second long name counts as a repeated
  // field and adds none.
  ASSERT_TRUE(SymTab::FieldPending(r, name70));
  EXPECT_FALSE(SymTab::FieldPending(r, other70));
  EXPECT_TRUE(SymTab::FieldExists(r, prefix));
  EXPECT_EQ(SymTab::FieldCount(), 1u);
}

TEST_F(SymTabTest, NamesCompareExactlyUpToTheFirstNul) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of a literal with a NUL inside, 5 for "ab\0cd". Built from a
  // plain pointer, the view would end at the NUL and the rows would test nothing.
  const struct {
    std::string_view a, b;
    bool equal;
  } rows[] = {
      {"count", "count", true},  {"count", "Count", false}, {"count", "counts", false},
      {"", "", true},            {"ab\0cd"sv, "ab", true},  {"ab\0cd"sv, "ab\0xy"sv, true},
      {"a", "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.a) + " / " + std::string(r.b));
    EXPECT_EQ(SymTab::Equal(r.a, r.b), r.equal);
    EXPECT_EQ(SymTab::Equal(r.b, r.a), r.equal);
  }
  ASSERT_TRUE(SymTab::Enter("count", SymTab::VarSym));
  // A difference of case makes another name, so both entries fit into the same level.
  ASSERT_TRUE(SymTab::Enter("Count", SymTab::ConstSym));
  EXPECT_EQ(SymTab::SymKind("count"), SymTab::VarSym);
  EXPECT_EQ(SymTab::SymKind("Count"), SymTab::ConstSym);
  EXPECT_FALSE(SymTab::Lookup("COUNT"));
  // KeyOf stops hashing at the NUL, so this name falls into the bucket of "count" and compares
  // equal to it.
  EXPECT_EQ(SymTab::SymKind("count\0zz"sv), SymTab::VarSym);
}

TEST_F(SymTabTest, FindGivesTheRowTheNameQueriesAnswerFrom) {
  using namespace std::string_view_literals;
  // Has 70 characters, so the search below by its first 63 finds it and the one by its first 62
  // does not.
  const std::string long70 = "Long" + std::string(66, 'y');
  ASSERT_TRUE(SymTab::Enter("x", SymTab::VarSym));
  SymTab::SetSymType("x", SymTab::IntType());
  ASSERT_TRUE(SymTab::Enter(long70, SymTab::ConstSym));
  SymTab::SetSymType(long70, SymTab::CharType());
  TypeHandle r = Record({{{"x", "y"}, SymTab::RealType()}});
  // From here x stands in the table twice, as an INTEGER variable and as a REAL field. Find and
  // the queries by name must both settle on the newer row, the field.
  ASSERT_TRUE(SymTab::PushRecord(r));
  const std::string_view names[] = {
      "x", "y", "INTEGER", "NIL", "TRUE", long70, std::string_view(long70).substr(0, 63),
      std::string_view(long70).substr(0, 62),
      "x\0q"sv, "undeclared", "", "X",
  };
  for (std::string_view n : names) {
    SCOPED_TRACE(std::string(n));
    std::int32_t row = SymTab::Find(n);
    EXPECT_EQ(row >= 0, SymTab::Lookup(n));
    // For a name that is not there, Find gives -1 and KindOf(-1) is -1, the same answer as
    // SymKind, so found and missing names share these checks.
    EXPECT_EQ(SymTab::KindOf(row), SymTab::SymKind(n));
    EXPECT_EQ(SymTab::TypeOf(row), SymTab::SymType(n));
  }
  // The row is kept beyond the scope that holds it, to ask for it once it is gone. Here x is row
  // 11, the long name row 12, and the field y comes in at row 13.
  const std::int32_t field = SymTab::Find("y");
  ASSERT_GE(field, 0);
  SymTab::PopScope();
  // Closing the scope leaves 13 rows, so row 13 is no longer below the count and is answered with
  // -1. The other two are the value for not found and the first index past the whole array.
  for (std::int32_t row : {-1, field, static_cast<std::int32_t>(SymTab::MaxSyms)}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(SymTab::KindOf(row), -1) << "no entry in that row";
    EXPECT_EQ(SymTab::TypeOf(row), -1);
  }
  EXPECT_EQ(SymTab::KindOf(SymTab::Find("x")), SymTab::VarSym);
}

TEST_F(SymTabTest, WithFieldHidesAModuleVariable) {
  ASSERT_TRUE(SymTab::Enter("x", SymTab::VarSym));
  SymTab::SetSymType("x", SymTab::IntType());
  TypeHandle r = Record({{{"x", "y"}, SymTab::CharType()}});
  const std::uint32_t before = SymTab::SymCount();

  // PushRecord has to test the type before it opens a scope. If it raised the level and then
  // refused, the next Enter of x would succeed on that new level.
  EXPECT_FALSE(SymTab::PushRecord(SymTab::IntType()));
  EXPECT_FALSE(SymTab::PushRecord(-1));
  EXPECT_FALSE(SymTab::Enter("x", SymTab::VarSym)) << "a refused WITH opens no scope";

  ASSERT_TRUE(SymTab::PushRecord(r));
  EXPECT_EQ(SymTab::SymCount(), before + 2);
  EXPECT_EQ(SymTab::SymKind("x"), SymTab::FieldSym);
  EXPECT_EQ(SymTab::SymType("x"), SymTab::CharType());
  EXPECT_EQ(SymTab::SymType("y"), SymTab::CharType());
  SymTab::PopScope();
  EXPECT_EQ(SymTab::SymCount(), before);
  // CutBack put the older link of the field back into its bucket, so the search leads to the
  // module variable again.
  EXPECT_EQ(SymTab::SymKind("x"), SymTab::VarSym);
  EXPECT_EQ(SymTab::SymType("x"), SymTab::IntType());
  EXPECT_FALSE(SymTab::Lookup("y"));

  SymTab::PopScope();  // none open: nothing changes
  EXPECT_EQ(SymTab::SymCount(), before);
  // Also shows that the extra PopScope left the level at 0. The level is unsigned, so a decrement
  // would wrap to its largest value, and x would be accepted as if the level were new.
  EXPECT_FALSE(SymTab::Enter("x", SymTab::VarSym));
}

TEST_F(SymTabTest, ScopesHaveNoFixedDepth) {
  ASSERT_TRUE(SymTab::Enter("top", SymTab::VarSym));
  const std::uint32_t base = SymTab::SymCount();
  // Each level adds two rows. With 11 predefined names and "top" that makes 12 + 80 = 92, well
  // under 256, so the test reaches the depth without filling the symbol table.
  constexpr int depth = 40;
  for (int lev = 1; lev <= depth; ++lev) {
    SymTab::PushScope();
    ASSERT_TRUE(SymTab::Enter("top", SymTab::FieldSym)) << "a new level hides outer names";
    ASSERT_TRUE(SymTab::Enter(Name("s", lev), SymTab::VarSym));
    EXPECT_FALSE(SymTab::Enter(Name("s", lev), SymTab::VarSym));
  }
  EXPECT_EQ(SymTab::SymCount(), base + 2 * depth);
  // Each pop closes exactly the innermost scope: after pop j the scopes
  // 1 .. depth-j remain.
  for (int j = 1; j <= depth; ++j) {
    SCOPED_TRACE(j);
    SymTab::PopScope();
    const int kept = depth - j;
    EXPECT_EQ(SymTab::SymCount(), base + 2 * static_cast<std::uint32_t>(kept));
    // Once all scopes are closed there is no s0 to look for; numbering starts at 1.
    if (kept > 0) {
      EXPECT_TRUE(SymTab::Lookup(Name("s", kept)));
    }
    // This name belonged to the scope that was just closed, so together with the check above it
    // catches a pop that removes too little or too much.
    EXPECT_FALSE(SymTab::Lookup(Name("s", kept + 1)));
  }
  EXPECT_EQ(SymTab::SymCount(), base);
  EXPECT_EQ(SymTab::SymKind("top"), SymTab::VarSym);
  EXPECT_FALSE(SymTab::Enter("top", SymTab::VarSym)) << "back on level 0";
  SymTab::PushScope();
  EXPECT_TRUE(SymTab::Enter("top", SymTab::VarSym)) << "marks work again";
  SymTab::PopScope();
  EXPECT_EQ(SymTab::SymCount(), base);
}

TEST_F(SymTabTest, PrintTableWritesTheDump) {
  FileIO::Init();
  ASSERT_TRUE(SymTab::Enter("M", SymTab::ModuleSym));
  ASSERT_TRUE(SymTab::EnterPending("x", SymTab::VarSym));
  // Only x was entered as pending, so it gets type 0, while M keeps the -1 that each new entry
  // starts with.
  SymTab::FixPending(SymTab::IntType());
  // The number after # is the type handle of a row, not its position, which is why several
  // predefined names show the same one.
  const std::string module =
      "\n"
      "--- Symbol table ---\n"
      "  INTEGER : PREDEF #0\n"
      "  CARDINAL : PREDEF #1\n"
      "  SHORTINT : PREDEF #0\n"
      "  LONGINT : PREDEF #0\n"
      "  REAL : PREDEF #2\n"
      "  LONGREAL : PREDEF #2\n"
      "  CHAR : PREDEF #3\n"
      "  BOOLEAN : PREDEF #4\n"
      "  TRUE : CONST #4\n"
      "  FALSE : CONST #4\n"
      "  NIL : CONST #-1\n"
      "  M : MODULE #-1\n"
      "  x : VAR #0\n";
  EXPECT_EQ(CaptureDump(), module);

  // Every kind word, an unknown kind, a cut name, and WITH fields newest first.
  const std::string longName(70, 'L');
  ASSERT_TRUE(SymTab::Enter(longName, SymTab::TypeSym));
  ASSERT_TRUE(SymTab::Enter("i", SymTab::ImportSym));
  ASSERT_TRUE(SymTab::Enter("odd", 7));
  ASSERT_TRUE(SymTab::Enter("neg", -1));
  TypeHandle r = Record({{{"a", "b"}, SymTab::IntType()}, {{"c"}, SymTab::CharType()}});
  ASSERT_TRUE(SymTab::PushRecord(r));
  EXPECT_EQ(CaptureDump(), module + "  " + std::string(63, 'L') +
                               " : TYPE #-1\n"
                               "  i : IMPORT #-1\n"
                               "  odd : ??? #-1\n"
                               "  neg : ??? #-1\n"
                               "  c : FIELD #3\n"
                               "  b : FIELD #0\n"
                               "  a : FIELD #0\n");
  SymTab::PopScope();
}

TEST_F(SymTabTest, PointerToItself) {
  TypeHandle p = -1;
  // The lambda asks for T while T is still being declared and gets the alias, so the pointer
  // refers to the alias and the alias to the pointer. The loop does no harm to ClassOf, which
  // stops at the pointer form.
  TypeHandle a = DeclareType("T", [&] { return p = SymTab::NewPtr(SymTab::SymType("T")); });
  EXPECT_EQ(SymTab::SymType("T"), a);
  EXPECT_NE(p, a);
  EXPECT_EQ(SymTab::ClassOf(a), SymTab::PointerClass);
  // Through the alias or directly, the answer is the reference as stored, the alias a, and not the
  // pointer it resolves to.
  EXPECT_EQ(SymTab::PtrBase(a), a);
  EXPECT_EQ(SymTab::PtrBase(p), a);
  EXPECT_EQ(SymTab::ArrayElem(a), -1);

  TypeHandle u = DeclareType("U", [] { return SymTab::SymType("U"); });  // U = U
  EXPECT_EQ(SymTab::ClassOf(u), SymTab::NoClass);
  // Neither alias has a target, so both resolve to -1, and the checks accept a side without a
  // type.
  EXPECT_TRUE(SymTab::SameType(u, SymTab::NewAlias())) << "two unset aliases";

  // SetTarget acts on aliases alone; here it must leave the target of the pointer as it was.
  SymTab::SetTarget(p, SymTab::IntType());  // not an alias: no effect
  EXPECT_EQ(SymTab::PtrBase(p), a);
}

TEST_F(SymTabTest, AliasChainsResolveIn64Steps) {
  TypeHandle chain[66] = {};
  chain[0] = SymTab::IntType();
  for (int i = 1; i <= 65; ++i) {
    // T1 stands for INTEGER and each later name for the one before it, so chain[i] lies i alias
    // links away from INTEGER.
    chain[i] = DeclareType(Name("T", i), [&] { return SymTab::SymType(i == 1 ? "INTEGER" : Name("T", i - 1)); });
  }
  // Rows at both sides of MaxAliasSteps: 64 links still arrive at INTEGER, 65 do not.
  const struct {
    int n;
    std::int32_t cls;
    bool sameAsInteger;
  } rows[] = {{1, SymTab::IntClass, true}, {64, SymTab::IntClass, true}, {65, SymTab::NoClass, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(SymTab::ClassOf(chain[r.n]), r.cls);
    EXPECT_EQ(SymTab::IsIntFamily(chain[r.n]), r.cls == SymTab::IntClass);
    // After 64 steps from chain[65] the search stands on T1, which is an alias but an existing
    // descriptor, not -1. It therefore has no class, yet it is not accepted the way a missing type
    // is.
    EXPECT_EQ(SymTab::SameType(chain[r.n], SymTab::IntType()), r.sameAsInteger);
  }
}

// A set reached through 65 aliases is out of reach like any other type: the
// assignment check resolves each side once, also on its set rule.
TEST_F(SymTabTest, SetsBeyondTheAliasStepsAreNotAssignable) {
  const TypeHandle set = SymTab::NewSet(SymTab::CharType());
  TypeHandle chain[66] = {};
  chain[0] = set;
  for (int i = 1; i <= 65; ++i) {
    chain[i] = SymTab::NewAlias();
    SymTab::SetTarget(chain[i], chain[i - 1]);
  }
  // A second descriptor with the same base: the two sets are not identical, so the assignment can
  // pass only by the rule that compares their bases.
  const TypeHandle other = SymTab::NewSet(SymTab::CharType());
  EXPECT_TRUE(SymTab::Assignable(other, chain[64]));
  EXPECT_FALSE(SymTab::Assignable(other, chain[65]));
  // The limit is checked with the long chain as source as well as target, since each side is
  // resolved on its own.
  EXPECT_FALSE(SymTab::Assignable(chain[65], other));
}

TEST_F(SymTabTest, RecordFieldsAndTheirTypes) {
  TypeHandle r = Record({{{"a", "b"}, SymTab::IntType()}, {{"c"}, SymTab::CharType()}});
  EXPECT_EQ(SymTab::FieldCount(), 3u);
  const struct {
    const char* name;
    bool exists;
    TypeHandle type;
  } rows[] = {{"a", true, 0}, {"b", true, 0}, {"c", true, 3}, {"d", false, -1}, {"A", false, -1}};
  // The last two rows are an unknown name and "A", which differs from the field "a" by case and so
  // is not found.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SymTab::FieldExists(r, row.name), row.exists);
    EXPECT_EQ(SymTab::FieldType(r, row.name), row.type);
  }
  EXPECT_EQ(SymTab::ClassOf(r), SymTab::RecordClass);

  TypeHandle q = SymTab::NewRecord();
  EXPECT_TRUE(SymTab::FieldPending(q, "a"));
  EXPECT_FALSE(SymTab::FieldPending(q, "a")) << "repeated field name";
  EXPECT_TRUE(SymTab::FieldPending(q, "b"));
  SymTab::FixPendingF(q, SymTab::BoolType());
  // Three fields of r and two of q. Field names need to be unique only within their record, so "a"
  // may occur in both, while the repeated "a" in q took no room.
  EXPECT_EQ(SymTab::FieldCount(), 5u);
  EXPECT_EQ(SymTab::FieldType(q, "a"), SymTab::BoolType());
  EXPECT_FALSE(SymTab::Lookup("a")) << "fields stay out of the symbol table";

  // Handles that are no record accept the name and keep nothing.
  for (TypeHandle h : {TypeHandle{-1}, SymTab::IntType(), SymTab::NewAlias(), TypeHandle{200}}) {
    SCOPED_TRACE(h);
    // TRUE here means only that the name is no repetition. The unchanged field count below shows
    // that nothing was stored for a handle that is no record.
    EXPECT_TRUE(SymTab::FieldPending(h, "z"));
    SymTab::FixPendingF(h, SymTab::IntType());
    EXPECT_EQ(SymTab::FieldCount(), 5u);
    EXPECT_FALSE(SymTab::FieldExists(h, "z"));
  }
}

TEST_F(SymTabTest, FieldTablesRunFull) {
  TypeHandle r = SymTab::NewRecord();
  // The 65th field is accepted because the field table still has room; only the list of fields
  // waiting for a type, with its 64 places, is full.
  for (int i = 0; i < 65; ++i) ASSERT_TRUE(SymTab::FieldPending(r, Name("f", i)));
  SymTab::FixPendingF(r, SymTab::CharType());
  EXPECT_EQ(SymTab::FieldType(r, "f63"), SymTab::CharType());
  EXPECT_EQ(SymTab::FieldType(r, "f64"), -1) << "the 65th pending field keeps no type";

  TypeHandle s = SymTab::NewRecord();
  // The fields f0 to f64 already take 65 of the 512 places; the loop fills the rest under another
  // record, which shows that the limit is shared by all records.
  for (std::uint32_t i = SymTab::FieldCount(); i < SymTab::MaxFields; ++i) {
    ASSERT_TRUE(SymTab::FieldPending(s, Name("g", static_cast<int>(i)))) << i;
  }
  EXPECT_FALSE(SymTab::FieldPending(s, "last"));
  EXPECT_FALSE(SymTab::FieldExists(s, "last"));
  EXPECT_EQ(SymTab::FieldCount(), 512u);
}

// Plays a field whose type is itself a record: x is still waiting when the inner record gives its
// own fields a type. A pending field must therefore remember its record, or x would become CHAR
// together with y.
TEST_F(SymTabTest, NestedRecordFieldsWaitForTheirOwnList) {
  TypeHandle outer = SymTab::NewRecord();
  ASSERT_TRUE(SymTab::FieldPending(outer, "x"));
  TypeHandle inner = SymTab::NewRecord();
  ASSERT_TRUE(SymTab::FieldPending(inner, "y"));
  SymTab::FixPendingF(inner, SymTab::CharType());
  EXPECT_EQ(SymTab::FieldType(inner, "y"), SymTab::CharType());
  EXPECT_EQ(SymTab::FieldType(outer, "x"), -1) << "x still waits";
  SymTab::FixPendingF(outer, inner);
  EXPECT_EQ(SymTab::FieldType(outer, "x"), inner);
  EXPECT_FALSE(SymTab::FieldExists(outer, "y"));
}

// Aliases are followed on the way to a record, pointers are not. A field behind a pointer is
// reached only after PtrBase, as the line that asks for it shows.
TEST_F(SymTabTest, FieldsThroughAliasesButNotPointers) {
  TypeHandle t = DeclareType("T", [] { return Record({{{"f"}, SymTab::IntType()}}); });
  TypeHandle p = DeclareType("P", [] { return SymTab::NewPtr(SymTab::SymType("T")); });
  EXPECT_TRUE(SymTab::FieldExists(t, "f"));
  EXPECT_EQ(SymTab::FieldType(t, "f"), SymTab::IntType());
  EXPECT_FALSE(SymTab::FieldExists(p, "f"));
  EXPECT_EQ(SymTab::FieldType(p, "f"), -1);
  EXPECT_FALSE(SymTab::PushRecord(p));
  EXPECT_TRUE(SymTab::FieldExists(SymTab::PtrBase(p), "f"));
  ASSERT_TRUE(SymTab::PushRecord(t));
  EXPECT_EQ(SymTab::SymKind("f"), SymTab::FieldSym);
  SymTab::PopScope();
  TypeHandle arr = SymTab::NewArray(t);
  // The element type comes back as it was given, as the alias t and not as the record behind it.
  EXPECT_EQ(SymTab::ArrayElem(arr), t);
  EXPECT_EQ(SymTab::PtrBase(arr), -1);
}

TEST_F(SymTabTest, SubrangesTakeTheClassOfTheirBase) {
  TypeHandle e = SymTab::NewEnum();
  // A subrange that serves as base of another one below, so ClassOf has to go through two of them.
  TypeHandle ints = SymTab::NewSub(SymTab::IntType());
  const struct {
    const char* what;
    TypeHandle base;
    std::int32_t cls;
  } rows[] = {
      {"[1 .. 10]", SymTab::IntType(), SymTab::IntClass},
      {"['a' .. 'z']", SymTab::CharType(), SymTab::CharClass},
      {"enumeration", e, SymTab::EnumClass},
      {"subrange of a subrange", ints, SymTab::IntClass},
      {"no base", -1, SymTab::NoClass},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TypeHandle s = SymTab::NewSub(r.base);
    ASSERT_NE(s, -1);
    EXPECT_NE(s, r.base);
    EXPECT_EQ(SymTab::ClassOf(s), r.cls);
    EXPECT_EQ(SymTab::IsIntFamily(s), r.cls == SymTab::IntClass);
    // SameType accepts -1 on either side, so the row without a base would fail the check. For the
    // others it holds that a subrange shares the class of its base but stays a type of its own.
    if (r.base != -1) {
      EXPECT_FALSE(SymTab::SameType(s, r.base));
    }
  }
}

TEST_F(SymTabTest, SelfReferentialSubrangeTerminates) {
  // TYPE T = [T .. T]: the subrange's base is T's own alias.
  TypeHandle s = -1;
  TypeHandle a = DeclareType("T", [&] { return s = SymTab::NewSub(SymTab::SymType("T")); });
  // Two declarations that lead into each other through their subranges.
  TypeHandle b = SymTab::NewAlias(), c = SymTab::NewAlias();
  // Makes a ring from b to a subrange of c, on to c, to a subrange of b, and back to b. ClassOf
  // has to give up on it with no class instead of going round for ever.
  SymTab::SetTarget(b, SymTab::NewSub(c));
  SymTab::SetTarget(c, SymTab::NewSub(b));
  for (TypeHandle t : {a, s, b, c}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(SymTab::ClassOf(t), SymTab::NoClass);
    EXPECT_FALSE(SymTab::IsIntFamily(t));
    EXPECT_FALSE(SymTab::Assignable(t, SymTab::IntType()));
    // A type equals itself even without a class, because the same descriptor is on both sides; the
    // orderings do need a class and refuse it.
    EXPECT_TRUE(SymTab::EqCheck(t, t));
    EXPECT_FALSE(SymTab::RelCheck(t, t, Tok::lss));
  }
}

TEST_F(SymTabTest, DescriptorTableRunsFull) {
  while (SymTab::TypeCount() < SymTab::MaxTypes) ASSERT_NE(SymTab::NewEnum(), -1);
  // The calls run while the rows are being filled, when the table already holds 256 descriptors.
  // SetFor belongs to them because it makes a new set descriptor each time.
  const struct {
    const char* what;
    TypeHandle got;
  } rows[] = {
      {"NewAlias", SymTab::NewAlias()},   {"NewSub", SymTab::NewSub(0)},     {"NewEnum", SymTab::NewEnum()},
      {"NewArray", SymTab::NewArray(0)},  {"NewRecord", SymTab::NewRecord()}, {"NewSet", SymTab::NewSet(0)},
      {"NewPtr", SymTab::NewPtr(0)},      {"NewStr", SymTab::NewStr()},       {"SetFor", SymTab::SetFor(0)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.got, -1);
  }
  EXPECT_EQ(SymTab::TypeCount(), 256u);
  // A record that could not be made: its fields are accepted and kept nowhere.
  EXPECT_TRUE(SymTab::FieldPending(-1, "f"));
  SymTab::FixPendingF(-1, 0);
  SymTab::SetTarget(-1, 0);
  EXPECT_EQ(SymTab::FieldCount(), 0u);
  EXPECT_FALSE(SymTab::PushRecord(-1));
  EXPECT_EQ(SymTab::ClassOf(-1), SymTab::NoClass);
  // The first handle past the table: ClassOf must test the range before it reads a descriptor.
  EXPECT_EQ(SymTab::ClassOf(256), SymTab::NoClass);
}

TEST_F(SymTabTest, ChecksAcceptNoType) {
  const TypeHandle others[] = {SymTab::IntType(), SymTab::BoolType(), SymTab::NewRecord(),
                               SymTab::NewSet(SymTab::CharType()), SymTab::NewStr(), -1};
  TypeHandle res = 0;
  for (TypeHandle x : others) {
    SCOPED_TRACE(x);
    // Each type is tried as second argument and then as first, and the -1 in the list covers the
    // case with no type on both sides.
    for (int side = 0; side < 2; ++side) {
      TypeHandle a = side == 0 ? -1 : x, b = side == 0 ? x : -1;
      EXPECT_TRUE(SymTab::SameType(a, b));
      EXPECT_TRUE(SymTab::Assignable(a, b));
      EXPECT_TRUE(SymTab::EqCheck(a, b));
      EXPECT_TRUE(SymTab::InCheck(a, b));
      EXPECT_TRUE(SymTab::SetElemCheck(a, b));
      for (int rel : {Tok::eql, Tok::hash, Tok::neq, Tok::lss, Tok::leq, Tok::gtr, Tok::geq, Tok::in})
        EXPECT_TRUE(SymTab::RelCheck(a, b, rel)) << rel;
      for (bool intOnly : {false, true}) {
        // Reset to a valid handle before each call, so that a check which forgets to write its
        // result is seen.
        res = 0;
        EXPECT_TRUE(SymTab::ArithCheck(a, b, intOnly, res));
        EXPECT_EQ(res, -1);
      }
    }
  }
  res = 0;
  EXPECT_TRUE(SymTab::UnaryCheck(-1, res));
  EXPECT_EQ(res, -1);
  EXPECT_TRUE(SymTab::BoolCheck(-1));
}

TEST_F(SymTabTest, ArithmeticResultTypes) {
  const TypeHandle I = SymTab::IntType(), R = SymTab::RealType(), C = SymTab::SymType("CARDINAL");
  const TypeHandle sub = SymTab::NewSub(C), set = SymTab::SetFor(I);
  // An integer operation gives INTEGER, handle 0, even when both operands are CARDINAL, and one on
  // REAL gives 2. With intOnly set, as for DIV, two REAL operands are refused.
  const struct {
    const char* what;
    TypeHandle a, b;
    bool intOnly, ok;
    TypeHandle result;
  } rows[] = {
      {"INTEGER + CARDINAL", I, C, false, true, 0},      {"CARDINAL DIV CARDINAL", C, C, true, true, 0},
      {"subrange * INTEGER", sub, I, false, true, 0},    {"REAL / LONGREAL", R, SymTab::SymType("LONGREAL"), false, true, 2},
      {"REAL DIV REAL", R, R, true, false, -1},           {"INTEGER + REAL", I, R, false, false, -1},
      {"CHAR + CHAR", 3, 3, false, false, -1},            {"set + set", set, set, false, false, -1},
      {"BOOLEAN * BOOLEAN", 4, 4, false, false, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // 99 is a value no row expects, so a refused operation must have written its -1.
    TypeHandle res = 99;
    EXPECT_EQ(SymTab::ArithCheck(r.a, r.b, r.intOnly, res), r.ok);
    EXPECT_EQ(res, r.result);
  }
  const struct {
    TypeHandle a;
    bool ok;
    TypeHandle result;
  } unary[] = {{C, true, 0}, {R, true, 2}, {SymTab::CharType(), false, -1}, {set, false, -1}};
  for (const auto& u : unary) {
    SCOPED_TRACE(u.a);
    TypeHandle res = 99;
    EXPECT_EQ(SymTab::UnaryCheck(u.a, res), u.ok);
    EXPECT_EQ(res, u.result);
  }
}

TEST_F(SymTabTest, SingleChecks) {
  const TypeHandle I = SymTab::IntType(), R = SymTab::RealType(), CH = SymTab::CharType(), B = SymTab::BoolType();
  const TypeHandle subCh = SymTab::NewSub(CH);
  const TypeHandle setCh = SymTab::NewSet(CH);
  const TypeHandle str = SymTab::NewStr();
  const TypeHandle intArray = SymTab::NewArray(I);
  const TypeHandle target = DeclareType("T", [] { return Record({}); });
  const TypeHandle ptr1 = SymTab::NewPtr(target), ptr2 = SymTab::NewPtr(target);
  // Two calls for the same type give two descriptors. The rows below use them to show that sets
  // with one base can be assigned to each other without being the same type.
  const TypeHandle lit1 = SymTab::SetFor(I), lit2 = SymTab::SetFor(I);
  // Resolves to -1, so Assignable and EqCheck take it like a missing type; as the set operand of
  // InCheck it is refused, because there a set is required.
  const TypeHandle unset = SymTab::NewAlias();
  // The checks are called while the table is filled; the loop afterwards only compares, so the
  // stored text is what tells which call gave the wrong answer.
  const struct {
    const char* what;
    bool got, want;
  } rows[] = {
      {"Assignable(INTEGER, REAL)", SymTab::Assignable(I, R), true},
      {"Assignable(REAL, INTEGER)", SymTab::Assignable(R, I), false},
      {"Assignable(CHAR, CHAR subrange)", SymTab::Assignable(CH, subCh), false},
      {"Assignable(string, ARRAY [0..1] OF INTEGER)", SymTab::Assignable(str, intArray), true},
      {"Assignable(ARRAY, string)", SymTab::Assignable(intArray, str), false},
      {"Assignable(unset alias, INTEGER)", SymTab::Assignable(unset, I), true},
      {"EqCheck(pointer, NIL)", SymTab::EqCheck(ptr1, SymTab::SymType("NIL")), true},
      {"EqCheck(two POINTER TO T)", SymTab::EqCheck(ptr1, ptr2), false},
      {"EqCheck(unset alias, INTEGER)", SymTab::EqCheck(unset, I), true},
      {"RelCheck(BOOLEAN, BOOLEAN, <)", SymTab::RelCheck(B, B, Tok::lss), false},
      {"RelCheck(BOOLEAN, BOOLEAN, =)", SymTab::RelCheck(B, B, Tok::eql), true},
      {"RelCheck(CHAR, SET OF CHAR, IN)", SymTab::RelCheck(CH, setCh, Tok::in), true},
      {"RelCheck(SET OF CHAR, CHAR, IN)", SymTab::RelCheck(setCh, CH, Tok::in), false},
      {"InCheck(CHAR, SET OF CHAR)", SymTab::InCheck(CH, setCh), true},
      {"InCheck(CHAR subrange, SET OF CHAR)", SymTab::InCheck(subCh, setCh), true},
      {"InCheck(INTEGER, SET OF CHAR)", SymTab::InCheck(I, setCh), false},
      {"InCheck(INTEGER, INTEGER)", SymTab::InCheck(I, I), false},
      {"InCheck(CARDINAL, set literal)", SymTab::InCheck(SymTab::SymType("CARDINAL"), lit1), true},
      {"InCheck(INTEGER, unset alias)", SymTab::InCheck(I, unset), false},
      {"InCheck(INTEGER, SET OF no type)", SymTab::InCheck(I, SymTab::NewSet(-1)), true},
      {"SetElemCheck(CHAR, CHAR subrange)", SymTab::SetElemCheck(CH, subCh), false},
      {"SetElemCheck(CHAR, CHAR)", SymTab::SetElemCheck(CH, CH), true},
      {"SetElemCheck(INTEGER, CARDINAL)", SymTab::SetElemCheck(I, SymTab::SymType("CARDINAL")), true},
      {"BoolCheck(BOOLEAN)", SymTab::BoolCheck(B), true},
      {"BoolCheck(INTEGER)", SymTab::BoolCheck(I), false},
      {"two set literals differ", lit1 != lit2, true},
      {"Assignable(set literal, set literal)", SymTab::Assignable(lit1, lit2), true},
      {"SameType(set literal, set literal)", SymTab::SameType(lit1, lit2), false},
      {"SameType(T, its alias)", SymTab::SameType(target, SymTab::SymType("T")), true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.got, r.want);
  }
  // SetFor resolves its base and takes INTEGER for no type.
  TypeHandle fromNone = SymTab::SetFor(-1), fromAlias = SymTab::SetFor(DeclareType("C", [] { return 3; }));
  // SetFor(-1) must give a set of INTEGER. The set made through the alias C is built on CHAR,
  // handle 3, so it accepts a CHAR element and refuses an INTEGER.
  EXPECT_TRUE(SymTab::SameType(fromNone, fromNone));
  EXPECT_TRUE(SymTab::InCheck(I, fromNone));
  EXPECT_FALSE(SymTab::InCheck(I, fromAlias));
  EXPECT_TRUE(SymTab::InCheck(CH, fromAlias));
}

TEST_F(SymTabTest, StringLengths) {
  // The quotes belong to the literal and are counted: 'x' has length 3 and '' has length 2.
  LiteralText x;
  Assign("'x'", x);
  LiteralText empty;
  Assign("''", empty);
  LiteralText two;
  Assign("\"ab\"", two);
  char full[256];
  // No NUL anywhere, so the limit alone decides: 256 characters give 255. By the same rule a
  // single byte gives 0, and an empty span must give 0 rather than wrap below it.
  std::memset(full, 'a', sizeof full);
  const char withNul[] = {'a', 'b', '\0', 'c', 'd'};
  const struct {
    const char* what;
    std::span<const char> s;
    std::uint32_t len;
  } rows[] = {
      {"'x'", x.s, 3},        {"''", empty.s, 2},       {"\"ab\"", two.s, 4},
      {"full 256", full, 255}, {"NUL inside", withNul, 2}, {"no room", std::span<const char>{}, 0},
      {"one byte", std::span<const char>(full, 1), 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(SymTab::StrLen(r.s), r.len);
  }
}

// What the checks admit, by pair of types: assignment (first to second),
// equality and the orderings.
TEST_F(SymTabTest, ConsequencesByPairOfTypes) {
  const TypeHandle I = SymTab::IntType(), C = SymTab::SymType("CARDINAL"), R = SymTab::RealType();
  const TypeHandle CH = SymTab::CharType(), B = SymTab::BoolType();
  const TypeHandle subI = SymTab::NewSub(I), subCh = SymTab::NewSub(CH);
  // An enumeration and its subrange have the same class, yet the checks treat them as different
  // types, unlike INTEGER and its subrange.
  const TypeHandle e = SymTab::NewEnum(), subE = SymTab::NewSub(e);
  const TypeHandle str1 = SymTab::NewStr(), str2 = SymTab::NewStr();
  const TypeHandle arr1 = SymTab::NewArray(CH), arr2 = SymTab::NewArray(CH);
  const TypeHandle rec1 = SymTab::NewRecord(), rec2 = SymTab::NewRecord();
  const TypeHandle ptr1 = SymTab::NewPtr(rec1), ptr2 = SymTab::NewPtr(rec1);
  const TypeHandle setCh = SymTab::NewSet(CH), setSubCh = SymTab::NewSet(subCh), setI = SymTab::NewSet(I);
  const TypeHandle setC = SymTab::NewSet(C), setE = SymTab::NewSet(e), setE2 = SymTab::NewSet(e);
  const TypeHandle setSubE = SymTab::NewSet(subE);
  const TypeHandle aliasI = DeclareType("Int", [] { return SymTab::IntType(); });
  // The three columns differ on purpose. INTEGER may be assigned to REAL but not compared with it,
  // CHAR and its subrange compare but do not assign, and BOOLEAN can be tested for equality but
  // has no order. A row with -1 passes everything.
  const struct {
    const char* pair;
    TypeHandle a, b;
    bool assign, eq, order;
  } rows[] = {
      {"INTEGER, CARDINAL", I, C, true, true, true},
      {"CARDINAL, INTEGER subrange", C, subI, true, true, true},
      {"SHORTINT, LONGINT", SymTab::SymType("SHORTINT"), SymTab::SymType("LONGINT"), true, true, true},
      {"alias of INTEGER, INTEGER", aliasI, I, true, true, true},
      {"INTEGER to REAL", I, R, true, false, false},
      {"INTEGER subrange to REAL", subI, R, true, false, false},
      {"REAL to INTEGER", R, I, false, false, false},
      {"REAL, LONGREAL", R, SymTab::SymType("LONGREAL"), true, true, true},
      {"CHAR, CHAR", CH, CH, true, true, true},
      {"CHAR, CHAR subrange", CH, subCh, false, true, true},
      {"CHAR subrange, CHAR", subCh, CH, false, true, true},
      {"BOOLEAN, BOOLEAN", B, B, true, true, false},
      {"enumeration, itself", e, e, true, true, true},
      {"enumeration, its subrange", e, subE, false, false, false},
      {"string, itself", str1, str1, true, true, false},
      {"two string literals", str1, str2, false, true, false},
      {"string to array", str1, arr1, true, false, false},
      {"CHAR constant to array", CH, arr1, false, false, false},
      {"SET OF CHAR, SET OF CHAR subrange", setCh, setSubCh, true, true, false},
      {"SET OF INTEGER, SET OF CARDINAL", setI, setC, true, true, false},
      {"SET OF CHAR, SET OF INTEGER", setCh, setI, false, false, false},
      {"two SET OF one enumeration", setE, setE2, true, true, false},
      {"SET OF enumeration, SET OF its subrange", setE, setSubE, false, false, false},
      {"array, itself", arr1, arr1, true, true, false},
      {"two arrays", arr1, arr2, false, false, false},
      {"record, itself", rec1, rec1, true, true, false},
      {"two records", rec1, rec2, false, false, false},
      {"pointer, itself", ptr1, ptr1, true, true, false},
      {"two pointers", ptr1, ptr2, false, false, false},
      {"NIL, pointer", -1, ptr1, true, true, true},
      {"pointer, NIL", ptr1, -1, true, true, true},
      {"NIL, record", -1, rec1, true, true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.pair);
    EXPECT_EQ(SymTab::Assignable(r.a, r.b), r.assign);
    EXPECT_EQ(SymTab::EqCheck(r.a, r.b), r.eq);
    // The relation tokens for equal and unequal, of which there are two spellings, must agree with
    // EqCheck, so the same column serves both.
    for (int rel : {Tok::eql, Tok::hash, Tok::neq}) EXPECT_EQ(SymTab::RelCheck(r.a, r.b, rel), r.eq) << rel;
    for (int rel : {Tok::lss, Tok::leq, Tok::gtr, Tok::geq}) EXPECT_EQ(SymTab::RelCheck(r.a, r.b, rel), r.order) << rel;
  }
}

}  // namespace

namespace {

// A name differing by case or one letter from a declared one is found, the
// case first; one at two letters' distance, or of fewer than three letters,
// is not.
TEST(SymTabSimilar, CaseOrOneLetter) {
  // This suite does not use the fixture, so it has to clear the tables itself.
  SymTab::Init();
  ASSERT_TRUE(SymTab::Enter("count", SymTab::VarSym));
  ASSERT_TRUE(SymTab::Enter("Count", SymTab::VarSym));
  ASSERT_TRUE(SymTab::Enter("ab", SymTab::VarSym));
  // COUNT finds "count" because that is the older of two names differing only by case, and "count"
  // finds "Count" because the name itself is skipped. The name "cnt" lacks two letters, and "ac"
  // is too short for the one-letter rule, so both end empty.
  const struct {
    const char* name;
    const char* found;
  } cases[] = {
      {"COUNT", "count"}, {"cuont", "count"}, {"coutn", "count"}, {"cont", "count"}, {"counts", "count"},
      {"cound", "count"}, {"integer", "INTEGER"}, {"cnt", ""}, {"ac", ""}, {"count", "Count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ident out;
    EXPECT_EQ(SymTab::Similar(c.name, out), *c.found != '\0');
    EXPECT_EQ(out.View(), c.found);
  }
}

// A type is named by its first declared or predefined name, else by its kind.
TEST(SymTabTypeName, ByNameElseByKind) {
  SymTab::Init();
  // The alias has a handle of its own. TypeName compares handles without resolving them, so this
  // one is called Num although it stands for INTEGER.
  TypeHandle a = SymTab::NewAlias();
  ASSERT_TRUE(SymTab::Enter("Num", SymTab::TypeSym));
  SymTab::SetSymType("Num", a);
  SymTab::SetTarget(a, SymTab::IntType());
  // Handle 0 belongs to INTEGER, SHORTINT and LONGINT, and the oldest row wins. No row carries the
  // handle of the array, the string or the subrange, so these are named by class, which for the
  // subrange is that of its base, CHAR.
  const struct {
    const char* name;
    TypeHandle t;
    const char* want;
  } cases[] = {
      {"predefined", SymTab::IntType(), "INTEGER"}, {"REAL", SymTab::RealType(), "REAL"},
      {"alias", a, "Num"}, {"array", SymTab::NewArray(SymTab::IntType()), "ARRAY"},
      {"string", SymTab::NewStr(), "string"}, {"subrange", SymTab::NewSub(SymTab::CharType()), "CHAR"},
      {"none", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text<48> out;
    SymTab::TypeName(c.t, out);
    EXPECT_EQ(out.View(), c.want);
  }
}

}  // namespace
