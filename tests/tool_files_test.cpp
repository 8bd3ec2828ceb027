// The files the bank commands open and write, through the binary: regular
// files only (a FIFO, a socket or a device never makes them wait), the exit
// codes, the guard of export, import and palette over existing files and
// their own inputs, why a write failed, what info says of any name, PNGs
// that claim or hold more than they should, and the script's length and
// memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "script/script.h"
#include "support/binary_test.h"
#include "support/png_files.h"
#include "support/sanitizers.h"

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";

struct Ran {
  int code = -1;  // -1: it did not exit
  int signal = 0;
  bool hung = false;
  std::string out, err;
};

std::string Bank(size_t bytes, int seed) {
  std::string bank(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i) bank[i] = static_cast<char>((i * 7 + seed * 31 + i / 256) % 256);
  return bank;
}

class ToolFiles : public BinaryTest {
 protected:
  // Runs the binary in the scratch directory with its output going to
  // `outFile`, `inChild` run in the child first (to set a limit). A run
  // that has not ended after a long while has hung on something: it is
  // killed and told so, so that the test fails instead of waiting for ever.
  Ran RunTool(const std::vector<std::string>& args, const std::string& outFile = "stdout.txt",
              const std::function<void()>& inChild = {}) {
    const std::string out = outFile.front() == '/' ? outFile : dir_.path() + "/" + outFile;
    const std::string err = dir_.path() + "/stderr.txt";
    std::vector<std::string> all = {SPRITE16_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      if (inChild) inChild();
      ::execv(SPRITE16_BINARY, argv.data());
      ::_exit(127);
    }
    Ran ran;
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      if (waited == 6000) {  // a minute
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ran.hung = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) ran.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ran.signal = WTERMSIG(status);
    if (outFile == "stdout.txt") ran.out = dir_.ReadFile("stdout.txt");
    ran.err = dir_.ReadFile("stderr.txt");
    return ran;
  }

  // Every file of the directory (but the binary's output) and its bytes;
  // a FIFO as "FIFO".
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      std::string name = entry.path().lexically_relative(dir_.path()).string();
      if (name == "stdout.txt" || name == "stderr.txt") continue;
      if (entry.is_symlink()) files[name] = "link to " + fs::read_symlink(entry.path()).string();
      else if (entry.is_fifo()) files[name] = "FIFO";
      else if (entry.is_socket()) files[name] = "socket";
      else if (entry.is_regular_file()) files[name] = dir_.ReadFile(name);
      else files[name] = "directory";
    }
    return files;
  }

  // The command fails with exit code 1 and one line that says `says`, and
  // leaves every file as it was.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& says) {
    std::map<std::string, std::string> before = Files();
    Ran ran = RunTool(args);
    EXPECT_FALSE(ran.hung) << "it waited";
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_NE(ran.err.find(says), std::string::npos) << ran.err;
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_TRUE(Files() == before) << "a file changed";
  }

  void MakeFifo(const std::string& name) { ASSERT_EQ(::mkfifo((dir_.path() + "/" + name).c_str(), 0644), 0); }

  // A Unix-domain socket bound to `name`, which stays while the test runs
  // (the descriptor is closed, the name kept).
  void MakeSocket(const std::string& name) {
    const std::string path = dir_.path() + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
  }

  void ExpectDone(const std::vector<std::string>& args) {
    Ran ran = RunTool(args);
    ASSERT_FALSE(ran.hung) << "it waited";
    ASSERT_EQ(ran.code, 0) << ran.err;
  }
};

// --- Only regular files, and no wait ---

TEST_F(ToolFiles, EveryFileEachCommandOpensMayBeAFifoOrADeviceAndNothingWaits) {
  dir_.WriteFile("b.dat", Bank(512, 1));
  ExpectDone({"export", "b.dat", "-o", "good.png"});
  dir_.WriteFile("p.gpl", "GIMP Palette\n0 0 0\n");
  struct Case {
    std::vector<std::string> args;
    const char* fifo;  // made before the run, removed after it
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"info", "f.dat"}, "f.dat", 1, "f.dat: not a regular file"},
      {{"info", "/dev/zero"}, nullptr, 1, "/dev/zero: not a regular file"},
      {{"export", "f.dat", "-o", "x.png"}, "f.dat", 1, "f.dat: not a regular file"},
      {{"export", "b.dat", "--palette", "f.gpl", "-o", "x.png"}, "f.gpl", 1, "f.gpl: not a regular file"},
      {{"export", "b.dat", "--palette", "/dev/zero", "-o", "x.png"}, nullptr, 1, "/dev/zero: not a regular file"},
      {{"export", "b.dat", "-o", "f.png", "--force"}, "f.png", 1, "cannot write f.png"},
      {{"import", "f.png", "-o", "x.dat"}, "f.png", 1, "f.png: not a regular file"},
      {{"import", "/dev/zero", "-o", "x.dat"}, nullptr, 1, "/dev/zero: not a regular file"},
      {{"import", "good.png", "--palette", "f.gpl", "-o", "x.dat"}, "f.gpl", 1, "f.gpl: not a regular file"},
      {{"import", "good.png", "-o", "f.dat", "--force"}, "f.dat", 1, "cannot write f.dat"},
      {{"palette", "f.gpl", "-o", "x.gpl"}, "f.gpl", 1, "f.gpl: not a regular file"},
      {{"palette", "p.gpl", "-o", "f.gpl"}, "f.gpl", 1, "cannot write f.gpl"},
      // The editor's palette file is passed over when it is no regular file,
      // as the editor passes over it.
      {{"export", "b.dat", "-o", "x.png"}, "mervos.pal", 0, ""},
      {{"import", "good.png", "-o", "x.dat"}, "mervos.pal", 0, ""},
      {{"palette", "-o", "x.gpl"}, "mervos.pal", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.fifo ? std::string(" with the FIFO ") + c.fifo : ""));
    if (c.fifo) MakeFifo(c.fifo);
    Ran ran = RunTool(c.args);
    EXPECT_FALSE(ran.hung) << "it waited for the FIFO";
    EXPECT_EQ(ran.code, c.code) << ran.err;
    EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
    if (c.fifo) {
      EXPECT_TRUE(fs::is_fifo(dir_.path() + "/" + c.fifo)) << "the FIFO was replaced";
      fs::remove(dir_.path() + "/" + c.fifo);
    }
    for (const char* made : {"x.png", "x.dat", "x.gpl"}) {
      if (c.code != 0) {
        EXPECT_FALSE(Exists(made)) << made;
      } else {
        fs::remove(dir_.path() + "/" + made);
      }
    }
  }
}

// A socket cannot even be opened (the system says "No such device or
// address"): it is refused as every other file that is not a regular one,
// as an input and as an output.
TEST_F(ToolFiles, ASocketIsNotARegularFileForEveryCommand) {
  dir_.WriteFile("b.dat", Bank(256, 14));
  ExpectDone({"export", "b.dat", "-o", "good.png"});
  dir_.WriteFile("p.gpl", "GIMP Palette\n0 0 0\n");
  for (const char* name : {"s.dat", "s.png", "s.gpl"}) MakeSocket(name);
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"info", "s.dat"}, "s.dat: not a regular file"},
      {{"export", "s.dat", "-o", "x.png"}, "s.dat: not a regular file"},
      {{"export", "b.dat", "--palette", "s.gpl", "-o", "x.png"}, "s.gpl: not a regular file"},
      {{"import", "s.png", "-o", "x.dat"}, "s.png: not a regular file"},
      {{"import", "good.png", "--palette", "s.gpl", "-o", "x.dat"}, "s.gpl: not a regular file"},
      {{"palette", "s.gpl", "-o", "x.gpl"}, "s.gpl: not a regular file"},
      {{"export", "b.dat", "-o", "s.png", "--force"}, "cannot write s.png: not a regular file"},
      {{"import", "good.png", "-o", "s.dat", "--force"}, "cannot write s.dat: not a regular file"},
      {{"palette", "p.gpl", "-o", "s.gpl", "--force"}, "cannot write s.gpl: not a regular file"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[args.size() - 1]);
    ExpectRefused(args, says);
  }
}

TEST_F(ToolFiles, AMissingInputIsExitCode1ForEveryCommand) {
  dir_.WriteFile("b.dat", Bank(256, 2));
  ExpectDone({"export", "b.dat", "-o", "good.png"});
  const std::vector<std::string> cases[] = {
      {"export", "missing.dat", "-o", "x.png"},
      {"export", "b.dat", "--palette", "missing.gpl", "-o", "x.png"},
      {"import", "missing.png", "-o", "x.dat"},
      {"import", "good.png", "--palette", "missing.gpl", "-o", "x.dat"},
      {"info", "missing.dat"},
      {"palette", "missing.gpl", "-o", "x.gpl"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    ExpectRefused(args, "missing.");
  }
}

// --- export: no file replaced without --force, never one it reads ---

TEST_F(ToolFiles, ExportReplacesAFileOnlyWithForceAndNeverOneOfItsOwnInputs) {
  dir_.WriteFile("b.dat", Bank(1024, 3));
  dir_.WriteFile("a.png", Bank(512, 4));  // a bank, named like a sheet
  dir_.WriteFile("old.png", "old");
  std::string gimp = "GIMP Palette\n";
  for (int i = 0; i < 256; ++i) gimp += "0 0 0\n";
  dir_.WriteFile("p.gpl", gimp);
  ASSERT_EQ(::link("b.dat", "hard.png"), 0);
  ASSERT_EQ(::symlink("b.dat", "link.png"), 0);
  fs::create_directory(dir_.path() + "/sheets");
  dir_.WriteFile("sheets/c.png", "old sheet");
  dir_.WriteFile("c.dat", Bank(256, 5));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"export", "b.dat", "-o", "old.png"}, "old.png exists; --force replaces it"},
      // Named by --format, since .dat is no format's extension.
      {{"export", "b.dat", "-o", "b.dat", "--format", "png"}, "b.dat exists; --force replaces it"},
      {{"export", "b.dat", "-o", "b.dat", "--format", "png", "--force"}, "b.dat is read by this command"},
      {{"export", "b.dat", "-o", "hard.png", "--force"}, "hard.png is b.dat, which is read by this command"},
      {{"export", "b.dat", "-o", "link.png", "--force"}, "link.png is b.dat, which is read by this command"},
      {{"export", "a.png", "b.dat", "-o", "./", "--force"}, "./a.png is a.png, which is read by this command"},
      {{"export", "b.dat", "--palette", "p.gpl", "-o", "p.gpl", "--format", "png", "--force"},
       "p.gpl is read by this command"},
      // A bank whose sheet is taken stops every sheet.
      {{"export", "b.dat", "c.dat", "-o", "sheets"}, "sheets/c.png exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ExpectRefused(c.args, c.says);
  }
  // The editor's palette file, which export reads when there is no
  // --palette, is an input too.
  dir_.WriteFile("mervos.pal", std::string(768, '\x01'));
  ExpectRefused({"export", "b.dat", "-o", "mervos.pal", "--format", "png", "--force"},
                "mervos.pal is read by this command");

  ExpectDone({"export", "b.dat", "-o", "old.png", "--force"});
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/old.png").width, 256u);
}

TEST_F(ToolFiles, ExportMakesTheDirectoryOfDirSlashAndWritesNothingUntilEverySheetIsMade) {
  dir_.WriteFile("b.dat", Bank(256, 6));
  dir_.WriteFile("c.dat", Bank(768, 7));
  ExpectDone({"export", "b.dat", "c.dat", "-o", "new/"});
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/new/b.png").height, 16u);
  EXPECT_EQ(ReadPngFacts(dir_.path() + "/new/c.png").width, 256u);
  ExpectDone({"export", "c.dat", "-o", "one/"});
  EXPECT_TRUE(Exists("one/c.png"));
  // A bank that cannot be read: no directory, no sheet.
  ExpectRefused({"export", "b.dat", "missing.dat", "-o", "other/"}, "missing.dat");
  // One level only.
  ExpectRefused({"export", "b.dat", "-o", "deep/er/"}, "cannot make the directory deep/er/");
}

// --- import and palette: the same guard ---

TEST_F(ToolFiles, ImportAndPaletteReplaceAFileOnlyWithForceAndNeverOneTheyRead) {
  dir_.WriteFile("b.dat", Bank(512, 15));
  ExpectDone({"export", "b.dat", "-o", "s.png"});
  std::string gimp = "GIMP Palette\n";
  for (int i = 0; i < 256; ++i) gimp += "0 0 0\n";
  dir_.WriteFile("p.gpl", gimp);
  dir_.WriteFile("old.gpl", "old");
  ASSERT_EQ(::link("s.png", "hard.dat"), 0);
  ASSERT_EQ(::symlink("p.gpl", "link.gpl"), 0);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"import", "s.png", "-o", "b.dat"}, "b.dat exists; --force replaces it"},
      {{"import", "s.png", "-o", "s.png", "--force"}, "s.png is read by this command; it is never written over"},
      {{"import", "s.png", "-o", "hard.dat", "--force"}, "hard.dat is s.png, which is read by this command"},
      {{"import", "s.png", "--palette", "p.gpl", "-o", "link.gpl", "--force"},
       "link.gpl is p.gpl, which is read by this command"},
      {{"palette", "-o", "old.gpl"}, "old.gpl exists; --force replaces it"},
      {{"palette", "-o", "b.dat", "--format", "raw"}, "b.dat exists; --force replaces it"},
      {{"palette", "p.gpl", "-o", "p.gpl", "--force"}, "p.gpl is read by this command"},
      {{"palette", "p.gpl", "-o", "link.gpl", "--force"}, "link.gpl is p.gpl, which is read by this command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.says);
    ExpectRefused(c.args, c.says);
  }
  // The editor's palette file is an input of both when no other palette is
  // given, and only then.
  const std::string mine(768, '\x01');
  dir_.WriteFile("mervos.pal", mine);
  ExpectRefused({"import", "s.png", "-o", "mervos.pal", "--force"}, "mervos.pal is read by this command");
  ExpectRefused({"palette", "-o", "mervos.pal", "--format", "raw", "--force"}, "mervos.pal is read by this command");
  ExpectRefused({"palette", "p.gpl", "-o", "mervos.pal", "--format", "raw"}, "mervos.pal exists; --force replaces it");
  ExpectDone({"palette", "p.gpl", "-o", "mervos.pal", "--format", "raw", "--force"});
  EXPECT_EQ(dir_.ReadFile("mervos.pal").size(), 768u);
  EXPECT_NE(dir_.ReadFile("mervos.pal"), mine);

  ExpectDone({"palette", "p.gpl", "-o", "old.gpl", "--force"});
  EXPECT_EQ(dir_.ReadFile("old.gpl").rfind("GIMP Palette", 0), 0u);
  ExpectDone({"import", "s.png", "--palette", "p.gpl", "-o", "b.dat", "--force", "--nearest"});
  EXPECT_EQ(dir_.ReadFile("b.dat").size(), 512u);
}

// --- Why a write failed, and what no write could take ---

TEST_F(ToolFiles, AWriteThatFailsSaysWhyInOneLine) {
  dir_.WriteFile("b.dat", Bank(256, 16));
  ExpectDone({"export", "b.dat", "-o", "good.png"});
  dir_.WriteFile("p.gpl", "GIMP Palette\n0 0 0\n");
  fs::create_directory(dir_.path() + "/sub");
  dir_.WriteFile("ro.dat", "read-only");
  ASSERT_EQ(::chmod((dir_.path() + "/ro.dat").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("loop.png", (dir_.path() + "/loop.png").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"export", "b.dat", "-o", "no/such/x.png"}, "cannot write no/such/x.png: No such file or directory"},
      {{"import", "good.png", "-o", "no/such/x.dat", "--force"}, "cannot write no/such/x.dat: No such file or directory"},
      {{"palette", "-o", "no/such/x.gpl"}, "cannot write no/such/x.gpl: No such file or directory"},
      // No write permission for anyone: read-only for root too.
      {{"import", "good.png", "-o", "ro.dat", "--force"}, "cannot write ro.dat: Permission denied"},
      {{"export", "b.dat", "-o", "loop.png", "--force"}, "cannot write loop.png: Too many levels of symbolic links"},
      // A directory is refused in one line, with --force or without.
      {{"import", "good.png", "-o", "sub/"}, "cannot write sub/: Is a directory"},
      {{"import", "good.png", "-o", "sub/", "--force"}, "cannot write sub/: Is a directory"},
      {{"import", "good.png", "-o", "sub", "--force"}, "cannot write sub: Is a directory"},
      {{"palette", "-o", "sub/", "--format", "raw", "--force"}, "cannot write sub/: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    ExpectRefused(c.args, c.says);
  }
  // A limit on the size of files (ulimit -f): the reason comes from the
  // write itself, through the editor's whole-file write.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"export", "b.dat", "-o", "big.png"},
                                               std::vector<std::string>{"palette", "-o", "big.gpl"}}) {
    SCOPED_TRACE(args[0]);
    Ran ran = RunTool(args, "stdout.txt", [] {
      rlimit size{100, 100};
      ::setrlimit(RLIMIT_FSIZE, &size);
    });
    EXPECT_EQ(ran.code, 1) << ran.err;
    EXPECT_EQ(ran.err, "sprite16 " + args[0] + ": cannot write " + args.back() + ": File too large\n");
    EXPECT_FALSE(Exists(args.back()));
  }
}

// --- info ---

TEST_F(ToolFiles, InfoReportsTheBanksItCanReadAndNamesEachOther) {
  dir_.WriteFile("a.dat", Bank(700, 8));
  dir_.WriteFile("b.dat", Bank(256, 9));
  MakeFifo("fifo.dat");
  fs::create_directory(dir_.path() + "/sub");
  Ran both = RunTool({"info", "a.dat", "b.dat"});
  ASSERT_EQ(both.code, 0) << both.err;
  Ran mixed = RunTool({"info", "a.dat", "missing.dat", "fifo.dat", "/dev/zero", "sub", "b.dat"});
  EXPECT_FALSE(mixed.hung);
  EXPECT_EQ(mixed.code, 1);
  EXPECT_EQ(mixed.out, both.out);
  EXPECT_EQ(mixed.err,
            "sprite16 info: missing.dat: No such file or directory\n"
            "sprite16 info: fifo.dat: not a regular file\n"
            "sprite16 info: /dev/zero: not a regular file\n"
            "sprite16 info: sub: not a regular file\n");
  Ran json = RunTool({"info", "--json", "missing.dat", "a.dat"});
  EXPECT_EQ(json.code, 1);
  EXPECT_EQ(json.out.rfind("[\n  {\"file\": \"a.dat\", ", 0), 0u) << json.out;
  EXPECT_TRUE(json.out.ends_with("}\n]\n")) << json.out;
  Ran none = RunTool({"info", "--json", "missing.dat"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.out, "[]\n");
}

// Names of every kind of byte: the JSON is valid UTF-8 JSON text that a
// strict parser takes, and each name comes back byte for byte.
TEST_F(ToolFiles, InfoJsonIsValidTextForAnyNameAndGivesEachNameBack) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not installed";
  const std::vector<std::string> names = {
      "plain.dat", "caf\xC3\xA9.dat", "caf\xE9.dat", "\xFF\xFE.dat", "tab\there.dat", "q\"uote\\slash.dat",
      "esc\x1B[31m.dat", "c1\xC2\x9B.dat", "half\xE2\x82.dat", "sur\xED\xA0\x80.dat", "long\xC0\xAF.dat"};
  std::vector<std::string> args = {"info", "--json"};
  std::string expected;
  for (const std::string& name : names) {
    dir_.WriteFile(name, Bank(256, 10));
    args.push_back(name);
    for (unsigned char c : name) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      expected += hex;
    }
    expected += "\n";
  }
  ASSERT_EQ(RunTool(args, "report.json").code, 0);
  dir_.WriteFile("check.py",
                 "import base64, json\n"
                 "text = open('report.json', 'rb').read().decode('utf-8')\n"
                 "def strict(value):\n"
                 "    raise ValueError('not JSON: ' + value)\n"
                 "for entry in json.loads(text, parse_constant=strict):\n"
                 "    name = base64.b64decode(entry['file_base64'], validate=True) if 'file_base64' in entry "
                 "else entry['file'].encode('utf-8')\n"
                 "    print(name.hex())\n");
  ASSERT_EQ(std::system((std::string(kPython) + " check.py > names.txt").c_str()), 0) << dir_.ReadFile("report.json");
  EXPECT_EQ(dir_.ReadFile("names.txt"), expected);
}

TEST_F(ToolFiles, InfoShowsNoControlCharacterOfANameInItsText) {
  const std::string names[] = {"esc\x1B[2J.dat", "c1\xC2\x9B" "2J.dat", "bell\x07.dat", "del\x7F.dat"};
  std::vector<std::string> args = {"info"};
  for (const std::string& name : names) {
    dir_.WriteFile(name, Bank(256, 11));
    args.push_back(name);
  }
  args.push_back("gone\x1B[2J.dat");
  Ran ran = RunTool(args);
  EXPECT_EQ(ran.code, 1);
  for (const char* shown : {"esc\\x1B[2J.dat: 256 bytes", "c1\\xC2\\x9B2J.dat: 256 bytes", "bell\\x07.dat: 256 bytes",
                            "del\\x7F.dat: 256 bytes"})
    EXPECT_NE(ran.out.find(shown), std::string::npos) << shown << " in\n" << ran.out;
  EXPECT_EQ(ran.err, "sprite16 info: gone\\x1B[2J.dat: No such file or directory\n");
  for (const std::string* text : {&ran.out, &ran.err})
    for (size_t i = 0; i < text->size(); ++i) {
      unsigned char c = (*text)[i];
      EXPECT_TRUE(c >= 0x20 || c == '\n') << "byte " << i;
      EXPECT_NE(c, 0x7F) << "byte " << i;
      if (c == 0xC2 && i + 1 < text->size()) {
        EXPECT_GT(static_cast<unsigned char>((*text)[i + 1]), 0x9F) << "byte " << i;
      }
    }
}

TEST_F(ToolFiles, InfoWhoseReportCannotBeWrittenExits1) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  dir_.WriteFile("b.dat", Bank(256, 12));
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> args = {"info", "b.dat"};
    if (json) args.push_back("--json");
    Ran ran = RunTool(args, "/dev/full");
    EXPECT_EQ(ran.code, 1);
    EXPECT_EQ(ran.err, "sprite16 info: cannot write to standard output: No space left on device\n");
  }
}

// --- PNGs that claim or hold more than a picture ---

std::string Chunk(const std::string& type, const std::string& data) {
  auto be = [](uint32_t n) {
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
  };
  // The CRC of the PNG format, bit by bit.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : type + data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return be(static_cast<uint32_t>(data.size())) + type + data + be(crc ^ 0xFFFFFFFFu);
}

TEST_F(ToolFiles, AChunkThatClaimsMoreThanTheFileIsRefusedBeforeAnythingIsMadeForIt) {
  dir_.WriteFile("b.dat", Bank(256, 13));
  ExpectDone({"export", "b.dat", "-o", "good.png"});
  const std::string good = dir_.ReadFile("good.png");
  const size_t idat = ChunkData(good, "IDAT") - 8;
  // A text chunk whose length says 0x7FFFFFFF, before the pixels, and the
  // file's own 900-odd bytes after it.
  std::string claim = good.substr(0, idat) + "\x7F\xFF\xFF\xFF" "tEXt" "Comment" + std::string(1, '\0') +
                      std::string(880, 'x');
  dir_.WriteFile("claim.png", claim);
  ExpectRefused({"import", "claim.png", "-o", "x.dat"}, "claims 2147483647 bytes, more than the file holds");
  if (kUnderSanitizer) return;  // no address-space limit under AddressSanitizer
  Ran capped = RunTool({"import", "claim.png", "-o", "x.dat"}, "stdout.txt", [] {
    rlimit cap{64u << 20, 64u << 20};
    ::setrlimit(RLIMIT_AS, &cap);
  });
  EXPECT_EQ(capped.code, 1) << capped.err;
  EXPECT_NE(capped.err.find("claims 2147483647"), std::string::npos) << capped.err;

  // Damage after the pixels is still found: a chunk after IDAT whose CRC is
  // wrong.
  const size_t iend = good.size() - 12;
  std::string after = Chunk("tEXt", std::string("Comment") + '\0' + "late");
  after[after.size() - 1] ^= 1;
  dir_.WriteFile("late.png", good.substr(0, iend) + after + good.substr(iend));
  ExpectRefused({"import", "late.png", "-o", "x.dat"}, "the tEXt chunk at byte");
}

// Compressed data after the last row, gigabytes of it once inflated: the
// import reads the picture and stops, well inside a CPU limit that
// inflating it all would pass many times over.
TEST_F(ToolFiles, ReadingStopsAfterThePicturesLastRow) {
  if (::access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not installed";
  dir_.WriteFile("make.py",
                 "import struct, zlib\n"
                 "def chunk(kind, data):\n"
                 "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
                 "rows = b''.join(b'\\0' + bytes((x * 3 + y) % 256 for x in range(16)) for y in range(16))\n"
                 "z = zlib.compressobj(9)\n"
                 "head = z.compress(rows) + z.flush(zlib.Z_FULL_FLUSH)\n"
                 "zeros = z.compress(bytes(64 << 20)) + z.flush(zlib.Z_FULL_FLUSH)\n"
                 "data = head + zeros * 400 + z.flush()\n"
                 "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 3, 0, 0, 0))\n"
                 "png += chunk(b'PLTE', bytes(768)) + chunk(b'IDAT', data) + chunk(b'IEND', b'')\n"
                 "open('tail.png', 'wb').write(png)\n");
  ASSERT_EQ(std::system((std::string(kPython) + " make.py").c_str()), 0);
  Ran ran = RunTool({"import", "tail.png", "-o", "tail.dat", "--keep-indices"}, "stdout.txt", [] {
    rlimit cpu{20, 20};
    ::setrlimit(RLIMIT_CPU, &cpu);
  });
  ASSERT_EQ(ran.signal, 0) << "ended by signal " << ran.signal << " (SIGXCPU: it inflated what follows the picture)";
  ASSERT_EQ(ran.code, 0) << ran.err;
  std::string expected(256, '\0');
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) expected[y * 16 + x] = static_cast<char>((x * 3 + y) % 256);
  EXPECT_TRUE(dir_.ReadFile("tail.dat") == expected);
}

// --- The script: its length, and the memory its steps take ---

TEST_F(ToolFiles, AScriptLongerThanTheLimitIsRefusedBeforeItIsReadOrAtTheLimit) {
  const std::string says = "longer than the " + std::to_string(script::kMaxScriptBytes) + " bytes a script may have";
  // A sparse file: refused by its length.
  dir_.WriteFile("long.txt", "");
  fs::resize_file(dir_.path() + "/long.txt", script::kMaxScriptBytes + 1);
  Ran sparse = RunTool({"--headless", "--script", "long.txt"});
  EXPECT_EQ(sparse.code, 2);
  EXPECT_NE(sparse.err.find(says), std::string::npos) << sparse.err;
  // /dev/zero has no length: it is refused after the limit and a byte,
  // under an address-space limit that an endless read would pass.
  Ran zero = RunTool({"--headless", "--script", "/dev/zero"}, "stdout.txt", [] {
    if (kUnderSanitizer) return;
    rlimit cap{400u << 20, 400u << 20};
    ::setrlimit(RLIMIT_AS, &cap);
  });
  EXPECT_EQ(zero.code, 2);
  EXPECT_EQ(zero.err, "sprite16: cannot read script /dev/zero: " + says + "\n");
  // A FIFO: its writer may go on; the reader stops after the limit.
  MakeFifo("fifo.txt");
  std::thread writer([this] {
    // The reader's end closing makes a write fail with EPIPE; SIGPIPE,
    // blocked in this thread only, is dropped with it.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 6000; ++tries) {
      fd = ::open((dir_.path() + "/fifo.txt").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string lines;
    for (int i = 0; i < 100'000; ++i) lines += "# a comment\n";
    for (uint64_t sent = 0; sent <= script::kMaxScriptBytes + lines.size();) {
      ssize_t n = ::write(fd, lines.data(), lines.size());
      if (n <= 0) break;
      sent += static_cast<uint64_t>(n);
    }
    ::close(fd);
  });
  Ran fifo = RunTool({"--headless", "--script", "fifo.txt"});
  writer.join();
  EXPECT_EQ(fifo.code, 2);
  EXPECT_NE(fifo.err.find(says), std::string::npos) << fifo.err;
}

// The heap that parsing `text` keeps.
size_t HeapKeptByParsing(const std::string& text, script::Script& script) {
  std::istringstream in(text);
  script::ScriptError error;
  size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
  EXPECT_TRUE(script::ParseScript(in, script, error)) << error.message;
  return mallinfo2().uordblks + mallinfo2().hblkhd - before;
}

TEST(ScriptSteps, AMillionKeysTakeAFewBytesEach) {
  if (kUnderSanitizer) GTEST_SKIP() << "AddressSanitizer keeps its own heap, which mallinfo does not see";
  constexpr size_t kKeys = 1'000'000;
  for (const char* line : {"key right\n", "key ctrl+alt+f\n", "type Ab\n"}) {
    SCOPED_TRACE(line);
    std::string text;
    for (size_t i = 0; i < kKeys; ++i) text += line;
    script::Script script;
    size_t kept = HeapKeptByParsing(text, script);
    EXPECT_LT(kept, 8 * kKeys) << "bytes kept for " << script.steps.size() << " steps";
  }
}

// The steps of a keystroke with modifiers are those the step rule counts:
// the modifiers not held go down, the key, the same modifiers go up.
TEST(ScriptSteps, AKeystrokeWithModifiersIsThreeStepsOfTheModifiersNotHeld) {
  using Kind = script::ScriptStep::Kind;
  using platform::PcKey;
  struct Case {
    const char* text;
    std::vector<std::pair<Kind, std::vector<PcKey>>> steps;
  };
  const Case cases[] = {
      {"key ctrl+alt+f\n", {{Kind::Press, {PcKey::LCtrl, PcKey::LAlt}}, {Kind::Keystroke, {PcKey::F}},
                            {Kind::Release, {PcKey::LCtrl, PcKey::LAlt}}}},
      {"hold ctrl\nkey ctrl+x\n", {{Kind::Press, {PcKey::LCtrl}}, {Kind::Press, {}}, {Kind::Keystroke, {PcKey::X}},
                                   {Kind::Release, {}}}},
      {"type A\n", {{Kind::Press, {PcKey::LShift}}, {Kind::Keystroke, {PcKey::A}}, {Kind::Release, {PcKey::LShift}}}},
      {"key rshift+lshift+z\nrelease rshift\n",
       {{Kind::Press, {PcKey::LShift, PcKey::RShift}}, {Kind::Keystroke, {PcKey::Z}},
        {Kind::Release, {PcKey::LShift, PcKey::RShift}}, {Kind::Release, {PcKey::RShift}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    script::Script script;
    script::ScriptError error;
    ASSERT_TRUE(script::ParseScript(in, script, error)) << error.message;
    std::vector<std::pair<Kind, std::vector<PcKey>>> steps;
    for (const script::ScriptStep& step : script.steps) steps.push_back({step.kind, step.keys});
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(script.steps.size(), c.steps.size());
  }
}

}  // namespace
