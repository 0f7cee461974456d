#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fileio/fileio.h"
#include "tests/scratch_folder.h"

namespace {

// Whole files, read and written as the scratch folder does.
constexpr auto Slurp = ScratchFolder::Read;

TEST(FileIOBlocks, BlocksKeepTheirPlaceAmongBufferedOutput) {
  char tmpl[] = "/tmp/fileio_blocks.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl, path = dir + "/out.txt";
  FileIO::Init();
  FileIO::File f = nullptr;
  FileIO::Open(f, path, true);
  ASSERT_TRUE(FileIO::Okay);
  // Larger than any buffer, so that it cannot have been copied into one whole.
  std::string big(200000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  FileIO::WriteString(f, "head ");
  FileIO::WriteBlock(f, std::string_view("block, "));
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteBlock(f, std::string_view());
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteBlock(f, big);
  EXPECT_TRUE(FileIO::Okay);
  FileIO::WriteString(f, " tail");
  FileIO::Close(f);
  EXPECT_EQ(Slurp(path), "head block, " + big + " tail");
  for (FileIO::File h : {FileIO::con, FileIO::err}) {
    FileIO::Okay = true;
    FileIO::WriteBlock(h, std::string_view("z"));
    EXPECT_FALSE(FileIO::Okay);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
