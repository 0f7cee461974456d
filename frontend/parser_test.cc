// The grammar on its own, with a back end that records every hook it is
// called at: each row is a module and the trace of translation hooks (or of
// the text) the grammar must produce for it, with the errors it raises.
#include "frontend/parser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "frontend/actions.h"
#include "frontend/errors.h"
#include "frontend/pieces.h"
#include "frontend/scanner.h"
#include "frontend/tokens.h"
#include "symtab/symtab.h"

namespace {

// The recording back end's state of a structured statement: its number. The
// grammar holds it as the opaque Parser::FlowState, which only the real back
// ends define; the recorder converts the pointer there and back.
struct RecordedFlow {
  // Counts from 1 in the order the states are opened and shows up in the trace as "#1", "#2" and
  // so on.
  int id;
};

using Parser::FlowState;
using Parser::Piece;
using Parser::TypeHandle;
using Parser::Value;

// The name of each piece by its code, from the table of pieces.
constexpr const char* pieceNames[] = {
#define X(name) #name,
    KIT_PIECES(X)
#undef X
};

// The trace both recorders append to. Before each entry it notes with "!" every
// error raised since the entry before; Finish puts the errors' numbers there.
class Trace {
 public:
  // Errors() runs before the entry is appended, so an error lands between the hook before it and
  // the hook after it. In "DataName(x) !201 VarType?" the error was raised after DataName returned
  // and before VarType was called.
  void Add(const std::string& entry) {
    Errors();
    if (!text.empty()) text += ' ';
    text += entry;
  }
  // The trace with every "!" followed by the number of its error, in order.
  std::string Finish(const std::vector<int>& numbers) {
    // Picks up errors raised after the last entry, which would otherwise be absent from the
    // result.
    Errors();
    std::string out;
    std::size_t k = 0;
    for (char c : text) {
      out += c;
      // The k-th "!" takes numbers[k], and a mark beyond the end of the list becomes "!?". A "!"
      // inside a recorded name or literal would use up a number too, so the test sources must not
      // contain one.
      if (c == '!') out += k < numbers.size() ? std::to_string(numbers[k++]) : "?";
    }
    return out;
  }

 private:
  void Errors() {
    // Compares the store's count with this trace's own counter, so two traces can each note the
    // same error at their own position. The space is left out only at the very start of the text.
    for (; seen < ::Errors::Count(); ++seen) text += text.empty() ? "!" : " !";
  }
  std::string text;
  // How many of the stored errors already have their "!" in text.
  std::int32_t seen = 0;
};

// Records the calls that build the module's text. Pieces appear bare, names in single quotes and
// literals in angle brackets, so the piece Set cannot be confused with an identifier of that
// spelling.
class TextRecorder final : public Parser::SourceText {
 public:
  explicit TextRecorder(Trace& t) : trace(t) {}
  void OpenModule(std::string_view name, std::string_view spelling) override {
    trace.Add("Open(" + std::string(name) + "," + std::string(spelling) + ")");
  }
  void CloseModule() override { trace.Add("Close"); }
  // The piece's code is an unchecked index, so pieceNames must list the names in the order of the
  // Piece enumerators.
  void Put(Piece p) override { trace.Add(pieceNames[static_cast<std::size_t>(p)]); }
  void Name(std::string_view s) override { trace.Add("'" + std::string(s) + "'"); }
  void Literal(std::string_view s) override { trace.Add("<" + std::string(s) + ">"); }

 private:
  Trace& trace;
};

// Records each translation hook with its arguments. A value is the text of the
// expression it stands for, so the trace shows what the grammar carries from
// hook to hook; "?" marks a failed check or a -1 type. The hook named in fail
// returns error 230, as tolvar's do outside its subset.
class TranslationRecorder final : public Parser::Translation {
 public:
  // failAt is kept as a view and the trace as a reference; both must outlive the recorder.
  TranslationRecorder(Trace& t, std::string_view failAt) : trace(t), fail(failAt) {}

  void OpenModule(std::string_view name) override { Add("Open(" + S(name) + ")"); }
  void BeginBody() override { Add("Body"); }
  void CloseModule() override { Add("Close"); }

  // Returns an error number when this is the hook chosen to fail. The production raises it after
  // the call, so its mark follows this entry: "DataName(main) !230".
  int DataName(std::string_view name) override { return Add("DataName(" + S(name) + ")", "DataName"); }
  int ConstDecl(std::string_view name, TypeHandle t, const Value& x) override {
    return Add("Const(" + S(name) + "=" + V(x) + Ty(t) + ")", "ConstDecl");
  }
  void EnumConst(std::string_view name, int ordinal, TypeHandle) override {
    Add("Enum(" + S(name) + "=" + std::to_string(ordinal) + ")");
  }
  int VarType(TypeHandle t) override { return Add("VarType" + Ty(t), "VarType"); }
  // The names do not come as arguments but from the symbol table's pending list, so the hook has
  // to be called while that list still holds the whole declaration. For "i, j: INTEGER" the entry
  // is "Vars(i,j)".
  void DeclVars(TypeHandle t) override {
    std::string names;
    Ident n;
    for (std::uint32_t i = 0; i < SymTab::PendCount(); ++i) {
      SymTab::PendName(i, n);
      names += (i ? "," : "") + S(n.View());
    }
    Add("Vars(" + names + ")" + Ty(t));
  }
  void BoundsBegin() override { Add("Bounds["); }
  void BoundsEnd() override { Add("]Bounds"); }

  // x is set before the result is returned, so a failing Literal still leaves a usable value:
  // "Str('abcd') !230 Const(s='abcd')". The spelling of a string includes its quotes.
  int Literal(int sym, std::string_view spelling, TypeHandle, Value& x) override {
    Set(x, S(spelling));
    return Add(std::string(sym == Tok::number ? "Int" : sym == Tok::real ? "Real" : "Str") + "(" + S(spelling) + ")",
               "Literal");
  }
  // "_" stands for an expression that could not be read, so "i := ;" ends in "Assign(i:=_)" and
  // the assignment hook is still reached.
  void NoValue(Value& x) override {
    Set(x, "_");
    Add("NoValue");
  }
  // The value is "{}" whatever the elements are. These show only as entries of their own before
  // "Set": {1, 2..4} gives "Int(1) Int(2) Int(4) Set".
  int SetLiteral(Value& x) override {
    Set(x, "{}");
    return Add("Set", "SetLiteral");
  }
  // The new text is built completely before x is written, so in and x may be the same value.
  void Not(TypeHandle result, const Value& in, Value& x) override {
    Set(x, "~" + V(in) + Ty(result));
    Add("Not=" + V(x));
  }
  // Adds no parentheses, so "-i + j" comes out as "(-i+j)", which shows that the sign was applied
  // to i alone, before the addition.
  void Negate(TypeHandle, Value& x) override {
    Set(x, "-" + V(x));
    Add("Neg=" + V(x));
  }
  void MulOp(int op, TypeHandle result, Value& x, const Value& y) override { Binary("Mul", op, result, x, y); }
  void AddOp(int op, TypeHandle result, Value& x, const Value& y) override { Binary("Add", op, result, x, y); }
  // A failed check is marked through ok, not through a type: "b < i" gives "(b<i)?". The mark is
  // part of x and so travels on into the assignment's entry.
  int Relation(int rel, TypeHandle, TypeHandle, bool ok, Value& x, const Value& y) override {
    Set(x, "(" + V(x) + Op(rel) + V(y) + ")" + (ok ? "" : "?"));
    return Add("Rel=" + V(x), "Relation");
  }
  // The "?" of an undeclared name goes into the entry only, while x keeps the bare name:
  // "Name(x?)" is followed by "Assign(x:=1)".
  int DesignName(std::string_view name, bool found, std::int32_t, TypeHandle&, Value& x) override {
    Set(x, S(name));
    return Add("Name(" + S(name) + (found ? "" : "?") + ")", "DesignName");
  }
  // Each call adds one "'" to the value, so a[2] is carried on as "a'". As with names, a failed
  // check marks the entry and not the value.
  int Selector(bool ok, Value& x) override {
    Set(x, V(x) + "'");
    return Add(std::string("Sel") + (ok ? "" : "?"), "Selector");
  }

  // The target is rebuilt from its name and the selector flag, so it gets a single "'" however
  // many selectors it had. Only the right side is printed from a Value.
  int Assignment(std::string_view name, bool selector, std::int32_t, TypeHandle, TypeHandle,
                 const Value& value) override {
    return Add("Assign(" + S(name) + (selector ? "'" : "") + ":=" + V(value) + ")", "Assignment");
  }
  // Hooks that open a statement return a new numbered state, and the later hooks print the number
  // of the state they are handed. The trace thus proves that the grammar gives each state back to
  // its own statement: nested IFs must end "IfEnd#2 IfEnd#1".
  FlowState* IfThen(const Value& c) override { return Open("If", c); }
  void IfElsif(FlowState* f) override { Add("Elsif" + F(f)); }
  void ElsifThen(FlowState* f, const Value& c) override { Add("ElsifThen" + F(f) + "(" + V(c) + ")"); }
  void IfElse(FlowState* f) override { Add("Else" + F(f)); }
  void IfEnd(FlowState* f, bool hadElse) override { Add(std::string(hadElse ? "IfEndElse" : "IfEnd") + F(f)); }
  FlowState* WhileHead() override { return Open("While"); }
  void WhileDo(FlowState* f, const Value& c) override { Add("Do" + F(f) + "(" + V(c) + ")"); }
  void WhileEnd(FlowState* f) override { Add("WhileEnd" + F(f)); }
  FlowState* RepeatHead() override { return Open("Repeat"); }
  void RepeatUntil(FlowState* f, const Value& c) override { Add("Until" + F(f) + "(" + V(c) + ")"); }
  FlowState* LoopHead() override { return Open("Loop"); }
  void LoopEnd(FlowState* f) override { Add("LoopEnd" + F(f)); }
  // Takes no state, so the entry has no number and the trace does not tell which loop is left.
  int Exit() override { return Add("Exit", "Exit"); }
  FlowState* ForStart(std::string_view var, TypeHandle, const Value& start) override {
    return Open("For", S(var) + ":=" + V(start));
  }
  // Without BY the step is not printed, because hasBy alone says whether it has a meaning:
  // "Step#2" against "Step#1(-1)".
  int ForStep(FlowState* f, bool hasBy, const Value& step) override {
    return Add("Step" + F(f) + (hasBy ? "(" + V(step) + ")" : ""), "ForStep");
  }
  void ForBody(FlowState* f) override { Add("Body" + F(f)); }
  // The limit is parsed before the body but printed here, so "ForEnd#1(i TO j)" after an inner
  // loop shows that the grammar kept variable and limit across the nested statements.
  void ForEnd(FlowState* f, std::string_view var, const Value& limit) override {
    Add("ForEnd" + F(f) + "(" + S(var) + " TO " + V(limit) + ")");
  }
  FlowState* CaseHead() override { return Open("Case"); }
  // Arms draw their numbers from the same sequence as statements: the first CASE of a module is #1
  // and its arms are #2 and #3 if nothing is opened between them.
  FlowState* CaseArm() override { return Open("Arm"); }
  // hi is printed only for a range: "1, 2..3" on selector i gives "Label#2(i:1)" and
  // "Label#2(i:2..3)", both on the same arm.
  void CaseLabel(FlowState* arm, const Value& sel, TypeHandle, TypeHandle, const Value& lo, bool range,
                 const Value& hi) override {
    Add("Label" + F(arm) + "(" + V(sel) + ":" + V(lo) + (range ? ".." + V(hi) : "") + ")");
  }
  void CaseMatch(FlowState* arm) override { Add("Match" + F(arm)); }
  // Prints the statement's number first and the arm's second, so "ArmEnd#1#3" closes arm 3 of CASE
  // 1.
  void CaseArmEnd(FlowState* stat, FlowState* arm) override { Add("ArmEnd" + F(stat) + F(arm)); }
  void CaseEnd(FlowState* f) override { Add("CaseEnd" + F(f)); }
  int WithOpen(bool scope) override { return Add(std::string("With") + (scope ? "" : "?"), "WithOpen"); }
  void WithClose(bool scope) override { Add(std::string("WithEnd") + (scope ? "" : "?")); }

 private:
  static std::string S(std::string_view s) { return std::string(s); }
  static std::string V(const Value& v) { return std::string(v.View()); }
  // Only -1 leaves a mark. Other handles are not printed, which keeps the expected traces
  // independent of how the symbol table numbers its types.
  static std::string Ty(TypeHandle t) { return t == -1 ? "?" : ""; }
  static std::string Op(int tok) { return std::string(Tok::spelling[tok]); }
  // The cast back is valid only for pointers that came from Open. A null state prints as "#null",
  // so it shows up as a mismatch in the trace instead of being dereferenced.
  static std::string F(const FlowState* f) {
    return f ? "#" + std::to_string(reinterpret_cast<const RecordedFlow*>(f)->id) : "#null";
  }
  static void Set(Value& x, const std::string& s) { Assign(s, x); }

  // The entry is written whether or not the hook fails, so a failing hook is still seen in the
  // trace. Hooks that have no error number to return leave hook out, and the check for an empty
  // name keeps them at 0.
  int Add(const std::string& entry, std::string_view hook = {}) {
    trace.Add(entry);
    return !hook.empty() && hook == fail ? Err::notInScalarSubset : 0;
  }
  void Binary(const char* kind, int op, TypeHandle result, Value& x, const Value& y) {
    // x is both the left operand and the result. Each operation wraps what it got in parentheses,
    // which makes the grouping visible: i * j DIV 2 becomes "(i*j)" and then "((i*j)DIV2)".
    Set(x, "(" + V(x) + Op(op) + V(y) + ")" + Ty(result));
    Add(kind + std::string("=") + V(x));
  }
  FlowState* Open(const char* kind, const Value& c) { return Open(kind, V(c)); }
  FlowState* Open(const char* kind, const std::string& arg = {}) {
    // States are not removed when their statement ends, so a number is not used twice within one
    // parse.
    states.push_back(RecordedFlow{static_cast<int>(states.size()) + 1});
    FlowState* f = reinterpret_cast<FlowState*>(&states.back());
    Add(kind + F(f) + (arg.empty() ? "" : "(" + arg + ")"));
    return f;
  }

  Trace& trace;
  std::string_view fail;
  // A deque, because push_back leaves references to its elements valid. The grammar holds pointers
  // to outer states while inner statements add new ones; in a vector, growth could move the
  // elements away from under them.
  std::deque<RecordedFlow> states;
};

// The error numbers of a listing, in its order: each message line mapped back
// to its number.
std::vector<int> ListedErrors(const std::string& listing) {
  std::vector<int> numbers;
  std::istringstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    // Of the whole listing only the lines that begin with five stars can hold a message; the
    // message is the text behind the first "^ ".
    if (!line.starts_with("*****")) continue;
    std::size_t caret = line.find("^ ");
    if (caret == std::string::npos) continue;
    std::string message = line.substr(caret + 2);
    int found = -1;
    // Tries the numbers 0 to 255 and stops at the first whose message is equal, so of two numbers
    // with the same message the lower one is reported.
    for (int nr = 0; nr < 256 && found < 0; ++nr)
      if (Errors::Message(nr, true) == message) found = nr;
    // An unknown message is entered as -1 instead of being dropped, since a gap would shift the
    // numbers of all later marks.
    numbers.push_back(found);
  }
  return numbers;
}

// Parses source with both recorders; returns the text's trace or the
// translation's, errors included.
struct Traces {
  // The order of the members matters: Parse fills them by position, the text's trace first.
  std::string text, translation;
};

// While the parse runs, the traces only count errors; the numbers are read from the printed
// listing afterwards and then put in by Finish. A failure in the listing's messages therefore also
// shows up in the traces.
Traces Parse(const std::string& source, std::string_view failAt = {}) {
  std::string dir = testing::TempDir() + "parser_test_XXXXXX";
  // mkdtemp replaces the six X's in place, so from here on dir is the real folder. If it fails,
  // the returned words match no expected trace and the row fails visibly.
  if (mkdtemp(dir.data()) == nullptr) return {"no folder", "no folder"};
  std::string srcPath = dir + "/m.mod", lstPath = dir + "/m.LST";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // file is opened for the scanner.
  std::ofstream(srcPath, std::ios::binary) << source;
  // These modules keep their state between calls, so each run starts them afresh; otherwise errors
  // and declarations of one row could reach the next.
  FileIO::Init();
  Scanner::Init();
  SymTab::Init();
  // Sets the error distance back to 2. Had the row before left it at 0, reading the first token
  // would make it 1, and an error at that token would be damped instead of marked.
  Parser::Init();
  Errors::Init(true);
  // Must come before Parser::Parse, which reads its first token at once.
  FileIO::Open(Scanner::src, srcPath, false);
  Trace textTrace, translationTrace;
  TextRecorder text(textTrace);
  TranslationRecorder translation(translationTrace, failAt);
  // The two traces see the same errors; each notes them where they arise.
  Parser::Parse(text, translation);
  FileIO::Open(Errors::lst, lstPath, true);
  Errors::PrintListing();
  // Closed before the listing is read back below, so that the file is complete.
  FileIO::Close(Errors::lst);
  FileIO::Close(Scanner::src);
  std::ifstream lst(lstPath, std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function.
  std::string listing((std::istreambuf_iterator<char>(lst)), std::istreambuf_iterator<char>());
  std::vector<int> errors = ListedErrors(listing);
  std::remove(srcPath.c_str());
  std::remove(lstPath.c_str());
  // rmdir removes only an empty folder, so both files have to go first.
  rmdir(dir.c_str());
  return {textTrace.Finish(errors), translationTrace.Finish(errors)};
}

// failAt comes last and has a default, so a row in which no hook is meant to fail simply ends
// after its trace.
struct Row {
  const char* what;
  std::string source;  // the part between "MODULE M;" and "END M."
  std::string trace;   // the translation's hooks between Open(M) and Close
  const char* failAt = "";
};

// One line, so that the listing keeps the errors in the order they were raised.
std::string Module(const std::string& part) { return "MODULE M; " + part + " END M."; }

// Compares complete traces, so a hook that is missing, added or out of order fails its row, just
// as a wrong argument does.
TEST(Grammar, TranslationHooks) {
  const std::string decl = "VAR i, j: INTEGER; b: BOOLEAN; r: RECORD f: INTEGER END; "
                           "a: ARRAY [0..9] OF INTEGER; p: POINTER TO INTEGER; ";
  // Must be changed together with decl, since rows that use one prepend the other. The record's
  // field f leaves no entry, while the array's bounds appear between "Bounds[" and "]Bounds".
  const std::string declTrace =
      "DataName(i) DataName(j) VarType Vars(i,j) DataName(b) VarType Vars(b) DataName(r) VarType Vars(r) "
      "DataName(a) Bounds[ Int(0) Int(9) ]Bounds VarType Vars(a) DataName(p) VarType Vars(p) ";
  // The two damping rows follow errDist. In "i := ; j := 1 2" the error at ";" sets it to 0, the
  // four tokens "; j := 1" bring it to 4, and the error at 2 is marked. In "i := * ) ;" only "*"
  // is read after the first error, so at ")" it is 1 and the second error is damped.
  const Row rows[] = {
      // Declarations.
      {"constants and an enumeration", "CONST c = 3; d = c * 2; TYPE E = (red, green); T = [1..c];",
       "DataName(c) Int(3) Const(c=3) DataName(d) Name(c) Int(2) Mul=(c*2) Const(d=(c*2)) "
       "DataName(red) Enum(red=0) DataName(green) Enum(green=1) Bounds[ Int(1) Name(c) ]Bounds"},
      {"variables of every type constructor",
       "VAR s: SET OF CHAR; q: POINTER TO RECORD x, y: REAL END; e: (u, v);",
       "DataName(s) VarType Vars(s) DataName(q) VarType Vars(q) DataName(e) DataName(u) Enum(u=0) "
       "DataName(v) Enum(v=1) VarType Vars(e)"},
      {"an undeclared type", "VAR x: Nothing;", "DataName(x) !201 VarType? Vars(x)?"},
      // Expressions, one operator class at a time.
      {"multiplying operators, AND and & as one operator",
       decl + "BEGIN i := i * j DIV 2 MOD 3; b := b AND b & b",
       declTrace +
           "Body Name(i) Name(i) Name(j) Mul=(i*j) Int(2) Mul=((i*j)DIV2) Int(3) Mul=(((i*j)DIV2)MOD3) "
           "Assign(i:=(((i*j)DIV2)MOD3)) Name(b) Name(b) Name(b) Mul=(bANDb) Name(b) Mul=((bANDb)ANDb) "
           "Assign(b:=((bANDb)ANDb))"},
      {"adding operators and signs", decl + "BEGIN i := -i + j - 1; b := b OR b; i := +j",
       declTrace +
           "Body Name(i) Name(i) Neg=-i Name(j) Add=(-i+j) Int(1) Add=((-i+j)-1) Assign(i:=((-i+j)-1)) "
           "Name(b) Name(b) Name(b) Add=(bORb) Assign(b:=(bORb)) Name(i) Name(j) Assign(i:=j)"},
      {"relations and NOT", decl + "BEGIN b := i < j; b := i # j; b := NOT (i >= 1); b := ~b",
       declTrace +
           "Body Name(b) Name(i) Name(j) Rel=(i<j) Assign(b:=(i<j)) Name(b) Name(i) Name(j) Rel=(i#j) "
           "Assign(b:=(i#j)) Name(b) Name(i) Int(1) Rel=(i>=1) Not=~(i>=1) Assign(b:=~(i>=1)) Name(b) Name(b) "
           "Not=~b Assign(b:=~b)"},
      {"literals, sets and IN", decl + "BEGIN b := 3 IN {1, 2..4}; b := 'x' = \"y\"; r.f := 1.5E2",
       declTrace +
           "Body Name(b) Int(3) Int(1) Int(2) Int(4) Set Rel=(3IN{}) Assign(b:=(3IN{})) Name(b) Str('x') "
           "Str(\"y\") Rel=('x'=\"y\") Assign(b:=('x'=\"y\")) Name(r) Sel Real(1.5E2) !210 Assign(r':=1.5E2)"},
      {"failed checks reach the hooks", decl + "BEGIN i := b + 1; b := b < i",
       declTrace +
           "Body Name(i) Name(b) Int(1) !211 Add=(b+1)? Assign(i:=(b+1)?) Name(b) Name(b) Name(i) !213 "
           "Rel=(b<i)? Assign(b:=(b<i)?)"},
      // Designators and their selectors.
      {"designators with selectors", decl + "BEGIN r.f := a[i, b]; p^ := a[2]",
       declTrace +
           "Body Name(r) Sel Name(a) Name(i) Sel Name(b) !218 Assign(r':=a') Name(p) Sel Name(a) Int(2) Sel "
           "Assign(p':=a')"},
      {"selectors that do not apply", decl + "BEGIN i.f := 1; i[1] := 1; i^ := 1; x := 1",
       declTrace +
           "Body Name(i) !215 Sel? Int(1) Assign(i':=1) Name(i) Int(1) !217 Sel? Int(1) Assign(i':=1) Name(i) !219 "
           "Sel? Int(1) Assign(i':=1) !201 Name(x?) Int(1) Assign(x:=1)"},
      // Each structured statement.
      {"IF with ELSIF and ELSE", decl + "BEGIN IF b THEN i := 1 ELSIF i = 2 THEN i := 3 ELSE i := 4 END",
       declTrace +
           "Body Name(b) If#1(b) Name(i) Int(1) Assign(i:=1) Elsif#1 Name(i) Int(2) Rel=(i=2) ElsifThen#1((i=2)) "
           "Name(i) Int(3) Assign(i:=3) Else#1 Name(i) Int(4) Assign(i:=4) IfEndElse#1"},
      {"nested IF and a condition that is no BOOLEAN", decl + "BEGIN IF i THEN IF b THEN END END",
       declTrace + "Body Name(i) !214 If#1(i) Name(b) If#2(b) IfEnd#2 IfEnd#1"},
      {"WHILE, REPEAT and LOOP with EXIT",
       decl + "BEGIN WHILE b DO REPEAT LOOP EXIT END UNTIL b END",
       declTrace +
           "Body While#1 Name(b) Do#1(b) Repeat#2 Loop#3 Exit LoopEnd#3 Name(b) Until#2(b) WhileEnd#1"},
      {"FOR with and without BY", decl + "BEGIN FOR i := 1 TO j BY -1 DO FOR j := 0 TO 9 DO END END",
       declTrace +
           "Body Int(1) For#1(i:=1) Name(j) Int(1) Neg=-1 Step#1(-1) Body#1 Int(0) For#2(j:=0) Int(9) Step#2 "
           "Body#2 ForEnd#2(j TO 9) ForEnd#1(i TO j)"},
      {"CASE with arms, ranges and ELSE", decl + "BEGIN CASE i OF 1, 2..3: j := 1 | | 4: ELSE j := 0 END",
       declTrace +
           "Body Name(i) Case#1 Arm#2 Int(1) Label#2(i:1) Int(2) Int(3) Label#2(i:2..3) Match#2 Name(j) Int(1) "
           "Assign(j:=1) ArmEnd#1#2 Arm#3 Int(4) Label#3(i:4) Match#3 ArmEnd#1#3 Name(j) Int(0) Assign(j:=0) "
           "CaseEnd#1"},
      {"WITH a record and a WITH that is none", decl + "BEGIN WITH r DO f := 1 END; WITH i DO END",
       declTrace + "Body Name(r) With Name(f) Int(1) Assign(f:=1) WithEnd Name(i) !215 With? WithEnd?"},
      // Error recovery: the first error of a burst is marked, the next ones
      // within two tokens are damped; the parse runs to the end.
      {"a syntax error and its damping", decl + "BEGIN i := ; j := 1 2",
       declTrace + "Body Name(i) !68 NoValue Assign(i:=_) Name(j) Int(1) Assign(j:=1) !12"},
      {"a burst of errors is marked once", decl + "BEGIN i := * ) ; j := 1",
       declTrace + "Body Name(i) !68 NoValue NoValue Mul=(_*_)? Assign(i:=(_*_)?)"},
      // Where tolvar checks more than brenic: a hook returns 230 and the
      // production raises it.
      {"230 from Exit", "BEGIN LOOP EXIT END", "Body Loop#1 Exit !230 LoopEnd#1", "Exit"},
      {"230 from Selector", decl + "BEGIN r.f := 1", declTrace + "Body Name(r) Sel !230 Int(1) Assign(r':=1)",
       "Selector"},
      {"230 from DataName", "VAR main: INTEGER;", "DataName(main) !230 VarType Vars(main)", "DataName"},
      {"230 from ForStep", "VAR i: INTEGER; BEGIN FOR i := 1 TO 2 BY 1 DO END",
       "DataName(i) VarType Vars(i) Body Int(1) For#1(i:=1) Int(2) Int(1) Step#1(1) !230 Body#1 ForEnd#1(i TO 2)",
       "ForStep"},
      {"230 from ConstDecl", "CONST c = 1;", "DataName(c) Int(1) Const(c=1) !230", "ConstDecl"},
      {"230 from VarType", "VAR v: CHAR;", "DataName(v) VarType !230 Vars(v)", "VarType"},
      {"230 from Literal", "CONST s = 'abcd';", "DataName(s) Str('abcd') !230 Const(s='abcd')", "Literal"},
      {"230 from SetLiteral", "CONST s = {};", "DataName(s) Set !230 Const(s={})", "SetLiteral"},
      {"230 from DesignName", "VAR i: INTEGER; BEGIN i := 1",
       "DataName(i) VarType Vars(i) Body Name(i) !230 Int(1) Assign(i:=1)", "DesignName"},
      {"230 from Assignment", "VAR i: INTEGER; BEGIN i := 1",
       "DataName(i) VarType Vars(i) Body Name(i) Int(1) Assign(i:=1) !230", "Assignment"},
      {"230 from WithOpen", "VAR r: RECORD f: INTEGER END; BEGIN WITH r DO END",
       "DataName(r) VarType Vars(r) Body Name(r) With !230 WithEnd", "WithOpen"},
      {"230 from Relation", "VAR b: BOOLEAN; BEGIN b := 1 IN {1}",
       "DataName(b) VarType Vars(b) Body Name(b) Int(1) Int(1) Set Rel=(1IN{}) !230 Assign(b:=(1IN{}))",
       "Relation"},
  };
  for (const Row& r : rows) {
    // Names the row in a failure message, as every row shares the same EXPECT_EQ.
    SCOPED_TRACE(r.what);
    Traces run = Parse(Module(r.source), r.failAt);
    // An empty trace adds no second space. An error raised after CloseModule would leave a "!"
    // behind "Close" and fail the row.
    EXPECT_EQ(run.translation, "Open(M) " + r.trace + (r.trace.empty() ? "" : " ") + "Close");
  }
}

// Checks the other output of the same parse, the text. The sources here are whole modules, because
// the heading and the closing name are part of what is compared. For a missing token the mark
// comes before its piece, as in "!6 HeadSemi", since Take reports the error first and then still
// puts the piece.
TEST(Grammar, TextOfTheModule) {
  const struct {
    const char* what;
    std::string source, trace;
  } rows[] = {
      {"the heading name reaches the text once",
       "MODULE Long; IMPORT X; BEGIN END Long.",
       "Open(Long,Long) HeadSemi Import 'X' ImportSemi Begin ModuleEnd 'Long' Period Close"},
      {"declarations, with the whole spelling of a literal",
       "MODULE M; CONST c = 1.50E+3; VAR v: ARRAY [0..c] OF SET OF CHAR; END M.",
       "Open(M,M) HeadSemi Const DeclBreak 'c' DeclEq <1.50E+3> Semi SectionEnd Var DeclBreak 'v' Colon Array "
       "LBrack <0> Range 'c' !224 RBrack ArrayOf Set SetOf 'CHAR' Semi SectionEnd ModuleEnd 'M' Period Close"},
      {"a required token that is missing is still in the text",
       "MODULE M VAR b: CHAR; BEGIN IF TRUE b := 'q' END END M.",
       "Open(M,M) !6 HeadSemi Var DeclBreak 'b' Colon 'CHAR' Semi SectionEnd Begin If 'TRUE' !32 Then 'b' "
       "Becomes <'q'> End ModuleEnd 'M' Period Close"},
      {"operators keep their spelling", "MODULE M; VAR a: BOOLEAN; BEGIN a := (a & a AND a # a) <> a END M.",
       "Open(M,M) HeadSemi Var DeclBreak 'a' Colon 'BOOLEAN' Semi SectionEnd Begin 'a' Becomes LParen 'a' Amp "
       "'a' And 'a' Hash 'a' RParen Neq 'a' ModuleEnd 'M' Period Close"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Parse(r.source).text, r.trace);
  }
}

}  // namespace
