// File names and the text routines, the command line, the environment and
// the search along a path variable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/fileio.h"
#include "fileio/file_fixture.h"
#include "fileio/text.h"
#include "tests/scratch_folder.h"

namespace {

using FileIO::File;

// ---- command line, names and texts -------------------------------------------

TEST_F(FileIOTest, NextParameterTakesOneTokenPerArgument) {
  // As long as the 256-character destination it is read into below, so the token fills the array
  // to its last character and no room is left for a closing NUL.
  std::string longArg(256, 'x');
  std::string args[] = {"prog", "  abc def", "", "   ", longArg, "tail"};
  char* argv[std::size(args) + 1];
  for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
  argv[std::size(args)] = nullptr;
  FileIO::SetArgs(static_cast<int>(std::size(args)), argv);
  FileIO::Init();
  FileIO::Okay = true;

  // The rows follow the arguments in order, since a call moves on by one argument. The program
  // name is passed over, blanks before a token are skipped and the rest of its argument is
  // dropped: "  abc def" gives "abc" and the next call reads "", not "def". The last two rows ask
  // past the end and get empty text.
  struct Case {
    std::size_t size;
    std::string expected;
  } cases[] = {{16, "abc"}, {16, ""}, {16, ""}, {256, longArg}, {3, "tai"}, {16, ""}, {16, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Larger than the biggest size below, so the character behind the span still belongs to the
    // array and can be checked.
    std::array<char, 300> buf;
    buf.fill('#');
    FileIO::NextParameter(std::span<char>(buf.data(), c.size));
    EXPECT_EQ(std::string(TextView(std::span<const char>(buf.data(), c.size))), c.expected);
    EXPECT_EQ(buf[c.size], '#');  // nothing written behind the array
  }
  EXPECT_TRUE(FileIO::Okay);
}

TEST_F(FileIOTest, ExtractFileNameTakesThePartAfterTheLastSeparator) {
  // Both "/" and ":" separate, and the last of either counts: "a:b/c.txt" gives "c.txt". A
  // backslash is an ordinary character.
  struct Case {
    const char *full, *name;
  } cases[] = {{"src/prog.mod", "prog.mod"}, {"a:b/c.txt", "c.txt"}, {"prog", "prog"}, {"dir/", ""},
               {"a\\b", "a\\b"},            {"x:y", "y"},             {"", ""}};
  // The routine must leave Okay as it finds it, so both values are tried.
  for (bool okay : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.full);
      // Old text in the destination shows whether an empty result is really stored, as for "dir/".
      char name[16] = "garbage";
      FileIO::Okay = okay;
      FileIO::ExtractFileName(c.full, name);
      EXPECT_STREQ(name, c.name);
      EXPECT_EQ(FileIO::Okay, okay);
    }
  }
  // Three characters take "abc" and no NUL, so the result is compared by length and not as a C
  // string.
  char cut[3];
  FileIO::ExtractFileName("d/abcdef", cut);
  EXPECT_EQ(std::string_view(cut, 3), "abc");
}

TEST_F(FileIOTest, CompareOrdersByCharacterCode) {
  // The results are exactly -1, 0 and 1. "\xe9" sorts above "z", so codes count as unsigned. A NUL
  // ends the text even inside a longer view, which makes the four characters "ab\0x" equal to
  // "ab".
  struct Case {
    std::string_view a, b;
    int result;
  } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1}, {"abc", "ab", 1},
               {"", "", 0},       {"B", "a", -1},     {"\xe9", "z", 1},  {{"ab\0x", 4}, "ab", 0}};
  FileIO::Okay = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + std::string(c.b));
    EXPECT_EQ(FileIO::Compare(c.a, c.b), c.result);
  }
  EXPECT_TRUE(FileIO::Okay);
}

TEST_F(FileIOTest, ExtensionsAreReplacedOrAppended) {
  // The two routines differ only for "prog.": changing fills in the extension behind the dot,
  // appending takes the bare dot as an extension already there. A dot in a folder name does not
  // count, the last dot of the file part does, even as its first character, and the new extension
  // may bring its own dot. An empty extension removes the dot too.
  struct Case {
    const char *old, *ext, *changed, *appended;
  } cases[] = {
      {"prog.mod", "LST", "prog.LST", "prog.LST"},
      {"prog", "LST", "prog.LST", "prog.LST"},
      {"src/prog.mod", "LST", "src/prog.LST", "src/prog.LST"},
      {"prog.", "LST", "prog.LST", "prog."},
      {"prog.mod", "", "prog", "prog"},
      {"old.d/prog", "LST", "old.d/prog.LST", "old.d/prog.LST"},
      {".profile", "txt", ".txt", ".txt"},
      {"prog.mod", ".LST", "prog.LST", "prog.LST"},
      {"a:b.c", "x", "a:b.x", "a:b.x"},
      {"lib.v2.mod", "LST", "lib.v2.LST", "lib.v2.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.old) + " + " + c.ext);
    char out[32];
    FileIO::ChangeExtension(c.old, c.ext, out);
    EXPECT_STREQ(out, c.changed);
    FileIO::AppendExtension(c.old, c.ext, out);
    EXPECT_STREQ(out, c.appended);
  }
  // Source and destination are the same array here, so the name is rewritten in place.
  char same[32] = "dir/prog.mod";
  FileIO::ChangeExtension(TextView(same), "LST", same);
  EXPECT_STREQ(same, "dir/prog.LST");
  char small[6];
  FileIO::ChangeExtension("d/prog.mod", "LST", small);
  EXPECT_EQ(std::string_view(small, 6), "d/prog");
}

TEST_F(FileIOTest, ExtractDirectoryKeepsTheLastSeparator) {
  // The separator stays with the folder, so folder and file part put together give the full name
  // again: "a:b/" and "c.txt".
  struct Case {
    const char *full, *dir;
  } cases[] = {{"a:b/c.txt", "a:b/"}, {"c.txt", ""}, {"/x", "/"}, {"d/", "d/"}, {"a:b", "a:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    char out[16] = "garbage";
    FileIO::ExtractDirectory(c.full, out);
    EXPECT_STREQ(out, c.dir);
  }
  char cut[2];
  FileIO::ExtractDirectory("abc/d", cut);
  EXPECT_EQ(std::string_view(cut, 2), "ab");
}

TEST_F(FileIOTest, TextRoutinesCutToTheirDestination) {
  // 200 and 200 characters go into 257: all of a, then 57 of b, and no NUL. The "#" at index 257
  // must survive.
  std::string a(200, 'a'), b(200, 'b');
  std::array<char, 260> big;
  big.fill('#');
  FileIO::Concat(a, b, std::span<char>(big.data(), 257));
  EXPECT_EQ(std::string_view(big.data(), 257), a + b.substr(0, 57));
  EXPECT_EQ(big[257], '#');

  // The destination is first the front source, then the back one. In the second call "abcd" has to
  // move up one place before "x" is stored, or its "a" would be lost.
  char buf[8] = "ab";
  FileIO::Concat(TextView(buf), "cd", buf);
  EXPECT_STREQ(buf, "abcd");
  FileIO::Concat("x", TextView(buf), buf);
  EXPECT_STREQ(buf, "xabcd");

  // A text as long as the array fills it without a NUL; the shorter "z" must bring its NUL, or the
  // old "bc" would still show behind it.
  char three[3];
  FileIO::Assign("abcdef", three);
  EXPECT_EQ(std::string_view(three, 3), "abc");
  EXPECT_EQ(FileIO::SLENGTH(std::string_view(three, 3)), 3u);
  FileIO::Assign("z", three);
  EXPECT_STREQ(three, "z");

  // Positions count from 0. A count past the end stops at the end, and a start at or behind the
  // end (6 or 9 for six characters) gives empty text.
  struct Case {
    std::uint32_t start, count;
    const char* out;
  } extracts[] = {{0, 3, "abc"}, {2, 10, "cdef"}, {6, 1, ""}, {9, 1, ""}, {1, 0, ""}};
  for (const Case& c : extracts) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    char out[8] = "garbage";
    FileIO::Extract("abcdef", c.start, c.count, out);
    EXPECT_STREQ(out, c.out);
  }

  EXPECT_EQ(FileIO::SLENGTH("abc"), 3u);
  EXPECT_EQ(FileIO::SLENGTH(std::string_view("ab\0c", 4)), 2u);
  EXPECT_EQ(FileIO::ORDL(-7) + FileIO::INTL(7) + FileIO::INT(3), 3);
}

// Either source may lie anywhere in the destination, even each where the other
// goes; the result is what copies of the sources would give.
TEST_F(FileIOTest, ConcatIsRightForAnyOverlapOfSourcesAndDestination) {
  // A source inside the destination is kept as an index, because the buffer it points into is made
  // anew for every case.
  struct Part {
    int at;            // the destination's own text from this index, or -1
    std::string text;  // the text when at is -1
  };
  // In the second row "cd" must go to 0..1 and "abcd" to 2..5. Storing either one first destroys
  // part of the other, so no order of two plain moves is enough. The last row does the same with
  // long texts: 299 and 599 characters cut to 600, which leaves 300 a's and one b of the second.
  struct Case {
    std::string before;
    std::size_t size;
    Part a, b;
    std::string after;  // the whole result, cut to size
  } cases[] = {
      {"abc", 10, {1, ""}, {-1, "X"}, "bcX"},
      {"abcd", 10, {2, ""}, {0, ""}, "cdabcd"},
      {"abcd", 10, {-1, "X"}, {1, ""}, "Xbcd"},
      {"abcd", 10, {1, ""}, {2, ""}, "bcdcd"},
      {"ab", 10, {0, ""}, {0, ""}, "abab"},
      {"abcdefgh", 10, {4, ""}, {0, ""}, "efghabcdef"},
      {"abcdefgh", 10, {0, ""}, {6, ""}, "abcdefghgh"},
      {std::string(300, 'a') + std::string(299, 'b'), 600, {300, ""}, {0, ""},
       std::string(299, 'b') + std::string(300, 'a') + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 10) + " " + std::to_string(c.a.at) + " " + std::to_string(c.b.at));
    // The NULs end the starting text, which is shorter than size in every row, so TextView finds
    // where it stops.
    std::vector<char> buf(c.size, '\0');
    std::copy(c.before.begin(), c.before.end(), buf.begin());
    auto view = [&](const Part& p) { return p.at < 0 ? std::string_view(p.text) : TextView(buf).substr(p.at); };
    FileIO::Concat(view(c.a), view(c.b), buf);
    EXPECT_EQ(std::string(TextView(buf)), c.after);
  }
  // The routines built on the same copies keep the same promise.
  char name[16] = "d/prog.mod";
  // Name and extension both come from the destination: "prog" moves from index 2 to 0 and "mod"
  // from 7 to 5.
  FileIO::ChangeExtension(TextView(name).substr(2), TextView(name).substr(7), name);
  EXPECT_STREQ(name, "prog.mod");
  char part[10] = "abcdef";
  // "cde" moves down one place within part, and the "a" in front of the destination stays.
  FileIO::Extract(TextView(part), 2, 3, std::span<char>(part).subspan(1));
  EXPECT_STREQ(part, "acde");
}

TEST_F(FileIOTest, GetEnvCopiesTheValueCut) {
  setenv("FILEIO_TEST_VAR", "value", 1);
  // Makes the result independent of the environment the test was started in.
  unsetenv("FILEIO_TEST_UNSET");
  char out[16] = "garbage";
  FileIO::GetEnv("FILEIO_TEST_VAR", out);
  EXPECT_STREQ(out, "value");
  char cut[3];
  FileIO::GetEnv("FILEIO_TEST_VAR", cut);
  EXPECT_EQ(std::string_view(cut, 3), "val");
  // out still holds "value" from the first call, so an unset variable has to clear it.
  FileIO::GetEnv("FILEIO_TEST_UNSET", out);
  EXPECT_STREQ(out, "");
  // A name that is only the beginning of a variable's name must not match. Nor may the next one,
  // although "FILEIO_TEST_VAR=v" is how the whole environment entry begins.
  FileIO::GetEnv("FILEIO_TEST_VA", out);
  EXPECT_STREQ(out, "");
  FileIO::GetEnv("FILEIO_TEST_VAR=v", out);
  EXPECT_STREQ(out, "");
}

TEST_F(FileIOTest, SearchFileTriesTheEntriesInOrder) {
  for (const char* d : {"one", "two", "three"}) std::filesystem::create_directory(Path(d));
  MakeFile(Path("two/probe.fileio"), "two");
  MakeFile(Path("three/probe.fileio"), "three");
  // An empty entry joined with "/" would lead to this path; a file there would confuse the results
  // below.
  ASSERT_FALSE(Exists("/probe.fileio"));
  // Returns the content of the file found, which tells the folder it came from. f starts as a real
  // handle, so a failed search that does not set it to null shows as "<bad handle>".
  auto found = [&](const std::string& value, const std::string& name = "probe.fileio") {
    setenv("FILEIO_SEARCH", value.c_str(), 1);
    File f = FileIO::StdOut;
    // The variable is set in capitals and asked for in small letters; the search must find it all
    // the same.
    FileIO::SearchFile(f, "fileio_search", name, false);
    if (!FileIO::Okay) return std::string(f == nullptr ? "<none>" : "<bad handle>");
    std::string content = Slurp(f->name);
    FileIO::Close(f);
    return content;
  };
  EXPECT_EQ(found(Path("one") + "::" + Path("two") + "/:" + Path("three")), "two");
  EXPECT_EQ(found(Path("one") + "::" + Path("three")), "three");
  EXPECT_EQ(found(Path("one") + ":" + Path("one")), "<none>");
  // Paths that do not fit their 257 characters are cut and never open.
  std::string longName(50, 'n');
  MakeFile(Path("three/" + longName), "long");
  // 210 characters, "/" and 50 more make 261, too long for a path, so the first entry is passed
  // over and the search goes on to the next.
  EXPECT_EQ(found(std::string(210, 'd') + ":" + Path("three"), longName), "long");
  EXPECT_EQ(found(Path("three") + "/" + std::string(300, 'd')), "<none>");
  EXPECT_EQ(found(std::string(300, 'd') + ":" + Path("three")), "<none>");  // the value is cut
  unsetenv("FILEIO_SEARCH");
  File f = FileIO::StdOut;
  FileIO::SearchFile(f, "fileio_search", "probe.fileio", false);
  EXPECT_FALSE(FileIO::Okay);
  EXPECT_EQ(f, nullptr);

  setenv("FILEIO_SEARCH", (Path("one") + ":" + Path("two")).c_str(), 1);
  // When creating, the first folder that allows it wins and the search stops there, so nothing
  // appears in "two".
  FileIO::SearchFile(f, "FILEIO_SEARCH", "made.fileio", true);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::Close(f);
  EXPECT_TRUE(Exists(Path("one/made.fileio")));
  EXPECT_FALSE(Exists(Path("two/made.fileio")));
  unsetenv("FILEIO_SEARCH");
}

// A path too long for its buffer names another file, another folder or even
// the console once cut: such an entry is skipped, and a value too long for its
// buffer loses the entry that would be cut.
TEST_F(FileIOTest, SearchFileNeverTriesACutPath) {
  // "tw" and "d1" are what "two" and "d12" become when their last character is cut; "d12" itself
  // does not exist. A cut entry would therefore find or create a file.
  for (const char* d : {"tw", "two", "d1"}) std::filesystem::create_directory(Path(d));
  MakeFile(Path("tw/probe.fileio"), "tw");
  MakeFile(Path("two/probe.fileio"), "two");
  // Fills the value up so that it is size characters long, last entry included.
  auto value = [](std::size_t size, const std::string& last) {
    std::string pad = "/nonexistent.fileio/";
    // The 1 is for the ":". The subtraction is unsigned, so last may be at most size - 21
    // characters long; beyond that it would wrap around.
    pad += std::string(size - pad.size() - 1 - last.size(), 'p');
    return pad + ":" + last;
  };
  // With "/" behind it, a folder of 252 characters leaves room for three more.
  std::string folder = Path(std::string(251 - dir.size(), 'd'));
  ASSERT_EQ(folder.size(), 252u);
  // With 252 characters and "/" used, "errors.log" and "config.txt" would be cut to "err" and
  // "con". A value of 257 characters just fits, so "two" is tried and only ":more" is lost; at 258
  // the last entry would lose its final character.
  struct Case {
    const char* name;
    std::string value, fileName;
    bool newFile;
    const char* found;  // the content read, or "" when nothing opens
  } cases[] = {
      {"a long folder and a standard-error name", folder, "errors.log", true, ""},
      {"a long folder and a console name", folder, "config.txt", false, ""},
      {"the value ends just after the last entry", value(257, Path("two")) + ":more", "probe.fileio", false, "two"},
      {"the value would cut the last entry", value(258, Path("two")), "probe.fileio", false, ""},
      {"the value would cut a folder to create in", value(258, Path("d12")), "out.txt", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("FILEIO_SEARCH", c.value.c_str(), 1);
    File f = FileIO::StdOut;
    // The capture ends before the first assertion that can leave the test, so it is not left
    // running.
    testing::internal::CaptureStderr();
    FileIO::SearchFile(f, "FILEIO_SEARCH", c.fileName, c.newFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    if (*c.found == '\0') {
      EXPECT_FALSE(FileIO::Okay);
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_TRUE(FileIO::Okay);
    EXPECT_EQ(Slurp(f->name), c.found);
    FileIO::Close(f);
  }
  // A file here would mean that "d12" was cut to "d1" and used for creating.
  EXPECT_TRUE(std::filesystem::is_empty(Path("d1")));
  unsetenv("FILEIO_SEARCH");
}

// An empty entry of the search path names no folder: the current folder is
// never tried for it, whichever place the empty entry has.
TEST(SearchPath, AnEmptyEntryNeverFindsTheCurrentFolder) {
  ScratchFolder scratch;
  scratch.Enter("fileio_search_test", {"elsewhere"});
  // Written by a bare name, so a search that tried the file name without a folder would open it.
  ScratchFolder::Write("here.fileio", "here");
  FileIO::Init();
  // Empty entries alone, last, first and in the middle; "elsewhere" exists but does not hold the
  // file.
  for (const char* value : {"", ":", "elsewhere:", ":elsewhere", "elsewhere::elsewhere"}) {
    SCOPED_TRACE(std::string("'") + value + "'");
    setenv("FILEIO_SEARCH", value, 1);
    File f = nullptr;
    FileIO::SearchFile(f, "FILEIO_SEARCH", "here.fileio", false);
    EXPECT_FALSE(FileIO::Okay);
    EXPECT_EQ(f, nullptr);
    if (FileIO::Okay) FileIO::Close(f);
  }
  unsetenv("FILEIO_SEARCH");
  // This test does not use the FileIOTest fixture, so it calls Init and CloseAll itself, closing
  // before the scratch folder is left.
  FileIO::CloseAll();
  scratch.Leave();
}

}  // namespace
