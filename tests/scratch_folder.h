// A unit test's scratch folder: a fresh temporary folder, made the current
// one for the test with the output folders the test's writer needs, and
// removed with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

class ScratchFolder {
 public:
  /// Makes the folder (named after prefix), enters it and creates subfolders.
  void Enter(const std::string& prefix, std::initializer_list<const char*> subfolders) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    for (const char* s : subfolders) std::filesystem::create_directory(s);
  }
  /// Goes back to the folder the test started in and removes the scratch folder.
  void Leave() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  /// The whole content of a file, or "" when it cannot be read.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// Makes the file at path hold exactly content.
  static void Write(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
  }

 private:
  std::filesystem::path dir_, old_;
};
