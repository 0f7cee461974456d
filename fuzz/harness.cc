#include "fuzz/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileio/fileio.h"
#include "fileio/replace.h"
#include "frontend/scanner.h"

namespace Fuzz {

namespace {

constexpr char SourceName[] = "fuzz.mod";

// Prints errno's text, so it has to follow the failed call directly. std::exit still runs the
// atexit handlers, RemoveFolder among them once it is registered.
[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// libFuzzer reads its flags after Setup has changed the current directory:
// a relative corpus, dictionary or artifact path is made absolute here, and
// crash reports land where the run was started unless told otherwise.
char* Absolute(const char* cwd, const char* prefix, const char* path) {
  // The 3 covers the slash, the closing NUL and a spare byte. The string stays allocated, because
  // argv keeps pointing to it.
  std::size_t n = std::strlen(cwd) + std::strlen(prefix) + std::strlen(path) + 3;
  char* s = static_cast<char*>(std::malloc(n));
  if (s == nullptr) Fail("malloc");
  std::snprintf(s, n, "%s%s/%s", prefix, cwd, path);
  return s;
}

void RewriteArgs(const char* cwd, int* argc, char*** argv) {
  static const char* const pathFlags[] = {"-dict=", "-artifact_prefix=", "-exact_artifact_path=", nullptr};
  int n = *argc;
  // Two slots beyond n: one for an added -artifact_prefix= and one for the closing null.
  char** args = static_cast<char**>(std::calloc(static_cast<std::size_t>(n) + 2, sizeof(char*)));
  if (args == nullptr) Fail("calloc");
  bool hasArtifactPrefix = false;
  for (int i = 0; i < n; ++i) {
    char* a = (*argv)[i];
    args[i] = a;
    if (i == 0) {  // fork mode starts its children by this name
      // A bare program name stays as it is, since it is found through PATH and not the current
      // directory.
      if (a[0] != '/' && std::strchr(a, '/') != nullptr) args[i] = Absolute(cwd, "", a);
      continue;
    }
    if (a[0] != '-') {
      if (a[0] != '/') args[i] = Absolute(cwd, "", a);
      continue;
    }
    for (const char* const* f = pathFlags; *f != nullptr; ++f) {
      std::size_t len = std::strlen(*f);
      if (std::strncmp(a, *f, len) != 0) continue;
      if (std::strcmp(*f, "-artifact_prefix=") == 0) hasArtifactPrefix = true;
      if (a[len] != '/' && a[len] != '\0') args[i] = Absolute(cwd, *f, a + len);
    }
  }
  // The empty path leaves a trailing slash, as in -artifact_prefix=/w/, which libFuzzer needs
  // because it puts the prefix directly before the file name.
  if (!hasArtifactPrefix) args[n++] = Absolute(cwd, "-artifact_prefix=", "");
  args[n] = nullptr;
  *argc = n;
  *argv = args;
}

void EmptyFolder(const char* name) {
  DIR* d = opendir(name);
  if (d == nullptr) return;
  int fd = dirfd(d);
  while (dirent* e = readdir(d)) {
    // Flag 0 removes files but not directories, so RemoveFolder takes gen and gen_qbe away with
    // rmdir.
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) unlinkat(fd, e->d_name, 0);
  }
  closedir(d);
}

char folder[PATH_MAX];

// The private folder goes with the process (fork mode starts many).
void RemoveFolder() {
  // Without this return the relative names below would delete files in some other directory.
  if (chdir(folder) != 0) return;
  EmptyFolder("gen");
  EmptyFolder("gen_qbe");
  rmdir("gen");
  rmdir("gen_qbe");
  EmptyFolder(".");
  if (chdir("/") == 0) rmdir(folder);
}

}  // namespace

void Setup(int* argc, char*** argv) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) Fail("getcwd");
  const char* tmp = std::getenv("TMPDIR");
  std::snprintf(folder, sizeof folder, "%s/kit-fuzz.XXXXXX", tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
  if (mkdtemp(folder) == nullptr) Fail("mkdtemp");
  // Registered only once mkdtemp has put the real name into folder.
  std::atexit(RemoveFolder);
  if (chdir(folder) != 0 || mkdir("gen", 0700) != 0 || mkdir("gen_qbe", 0700) != 0) Fail(folder);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) Fail("/dev/null");
  close(null);
  RewriteArgs(cwd, argc, argv);
}

void Run(const Driver::Program& p, const std::uint8_t* data, std::size_t size) {
  if (size > static_cast<std::size_t>(Scanner::MaxSource)) size = Scanner::MaxSource;
  std::FILE* f = std::fopen(SourceName, "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    Fail(SourceName);
  // The start-up takes the ending signals, to remove unfinished outputs; the
  // process is libFuzzer's, whose handlers get them back (its -timeout runs
  // on SIGALRM, which would otherwise end the run as a crash).
  constexpr std::size_t n = sizeof FileIO::EndingSignals / sizeof FileIO::EndingSignals[0];
  struct sigaction fuzzer[n];
  for (std::size_t i = 0; i < n; ++i) sigaction(FileIO::EndingSignals[i], nullptr, &fuzzer[i]);
  Driver::InitModules(p);
  for (std::size_t i = 0; i < n; ++i) sigaction(FileIO::EndingSignals[i], &fuzzer[i], nullptr);
  Driver::Compile(p, SourceName, sizeof SourceName - 1);
  // What the end of the process would release.
  FileIO::CloseAll();
  std::fflush(stdout);
  EmptyFolder("gen");
  EmptyFolder("gen_qbe");
}

}  // namespace Fuzz
