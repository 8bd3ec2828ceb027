// The sprite16 binary: its command line, scripts it refuses, its exit
// codes, and the signals that end it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/binary_test.h"
#include "support/sanitizers.h"

namespace {

using testing_support::BinaryTest;
using testing_support::Outcome;

TEST_F(BinaryTest, HelpExitsZeroAndListsTheDirectivesAndKeyNames) {
  Outcome o = Run({"--help"});
  EXPECT_EQ(o.exitCode, 0);
  for (const char* word : {"--headless", "--script", "--heap-limit", "idle", "shot", "ctrlbreak", "kpminus", "pgdn",
                           "f6", "slash", "lshift"})
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
}

// The build tree's program sends the reader to the source tree's man page
// and guide, which are there, not to an install that may never be made.
TEST_F(BinaryTest, HelpNamesOnlyFilesThatExist) {
  Outcome o = Run({"--help"});
  ASSERT_EQ(o.exitCode, 0);
  std::vector<std::string> named;
  std::istringstream words(o.out);
  for (std::string w; words >> w;) {
    if (w.front() != '/') continue;
    while (!w.empty() && (w.back() == '.' || w.back() == ',' || w.back() == ')')) w.pop_back();
    named.push_back(w);
    EXPECT_TRUE(std::filesystem::is_regular_file(w)) << w << " is named by --help:\n" << o.out;
  }
  EXPECT_TRUE(std::ranges::any_of(named, [](const std::string& p) { return p.ends_with("/docs/guide.md"); })) << o.out;
  EXPECT_TRUE(std::ranges::any_of(named, [](const std::string& p) { return p.ends_with("/docs/sprite16.1"); })) << o.out;
}

// The words of the paragraph of --help under the line that starts with
// `title`, to the next blank line.
std::vector<std::string> WordsUnder(const std::string& help, const std::string& title) {
  std::vector<std::string> words;
  size_t at = help.find("\n" + title);
  if (at == std::string::npos) return words;
  std::istringstream lines(help.substr(help.find('\n', at + 1) + 1));
  for (std::string line; std::getline(lines, line) && !line.empty();) {
    std::istringstream ws(line);
    for (std::string w; ws >> w;) words.push_back(w);
  }
  return words;
}

// What --help lists is what a script takes: each key name after `key`,
// each modifier after hold and release and joined to a key with +.
TEST_F(BinaryTest, EveryKeyNameAndModifierThatHelpListsRunsInAScript) {
  Outcome o = Run({"--help"});
  ASSERT_EQ(o.exitCode, 0);
  const std::vector<std::string> keys = WordsUnder(o.out, "Key names");
  const std::vector<std::string> modifiers = WordsUnder(o.out, "Modifiers");
  ASSERT_FALSE(keys.empty()) << o.out;
  ASSERT_FALSE(modifiers.empty()) << o.out;
  for (const std::string& key : keys) {
    SCOPED_TRACE("key " + key);
    EXPECT_EQ(testing_support::RunScript("key " + key + "\n").exitCode, 0);
  }
  for (const std::string& m : modifiers) {
    SCOPED_TRACE("modifier " + m);
    EXPECT_EQ(testing_support::RunScript("hold " + m + "\nkey a\nrelease " + m + "\nkey " + m + "+a\n").exitCode, 0);
  }
}

// The help speaks of values as a person would (N, FILE, BYTES), with one
// usage line for each form and each command, and nothing of the parser's
// own types or of the code's names.
TEST_F(BinaryTest, HelpNamesEachFormOnceInWords) {
  Outcome o = Run({"--help"});
  ASSERT_EQ(o.exitCode, 0);
  for (const char* word : {"--heap-limit BYTES", "--script FILE", "--scale N", "--pass-rate N"})
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  for (const char* raw : {"TEXT:", ".dat TEXT", "UINT", "INT:", "REQUIRED", "SUBCOMMAND", "lastSlot", "Subcommands:"})
    EXPECT_EQ(o.out.find(raw), std::string::npos) << raw;
  for (const char* command : {"export", "import", "info", "palette", "help"}) {
    std::string usage = std::string("  sprite16 ") + command + " ";
    size_t first = o.out.find(usage);
    EXPECT_NE(first, std::string::npos) << command;
    EXPECT_EQ(o.out.find(usage, first + 1), std::string::npos) << command << " has two usage lines";
  }
  EXPECT_NE(o.out.find("  sprite16 --headless --script FILE"), std::string::npos);
}

TEST_F(BinaryTest, HelpAloneListsTheCommands) {
  Outcome o = Run({"help"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  for (const char* command : {"export", "import", "info", "palette"})
    EXPECT_NE(o.out.find(std::string("  sprite16 ") + command + " "), std::string::npos) << command << "\n" << o.out;
}

TEST_F(BinaryTest, VersionExitsZero) {
  Outcome o = Run({"--version"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_NE(o.out.find("sprite16 1."), std::string::npos) << o.out;
}

TEST_F(BinaryTest, BadCommandLinesAreRefusedWithCode2AndAMessage) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--frobnicate"}, "frobnicate"},
      {{"--scale", "0"}, "scale"},
      {{"--scale", "many"}, "scale"},
      {{"--pass-rate", "x"}, "pass-rate"},
      {{"--pass-rate", "0"}, "pass-rate"},
      {{"--heap-limit", "-5"}, "heap-limit"},
      {{"--headless"}, "--script"},
      {{"--script", "script.txt"}, "--headless"},
      {{"--headless", "--script", "missing.txt"}, "missing.txt"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    Outcome o = Run(args);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
    EXPECT_EQ(o.err.rfind("sprite16: ", 0), 0u) << o.err;
  }
}

TEST_F(BinaryTest, BadScriptIsRefusedBeforeAnythingRunsNamingTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"shot first.png\nkey q\nfrobnicate\n", "script.txt:3:"},
      {"shot first.png\n\n# fine\nkey q\nkey hyper+q\n", "script.txt:5:"},
      {"shot first.png\nkey nokey\n", "script.txt:2:"},
  };
  for (auto [script, says] : cases) {
    SCOPED_TRACE(script);
    Outcome o = RunScriptFile(script);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(says), std::string::npos) << o.err;
    EXPECT_FALSE(Exists("first.png")) << "the script ran";
  }
}

// A script that cannot be read whole, or has a bad line however long, is
// refused in one short line before anything runs.
TEST_F(BinaryTest, UnreadableScriptsAreRefusedInOneLineWithCode2) {
  std::filesystem::create_directory(dir_.path() + "/scripts");
  dir_.WriteFile("long.txt", "shot first.png\nkey " + std::string(10'000'000, 'q') + "\n");
  dir_.WriteFile("nul.txt", std::string("shot first.png\nshot a\0b.png\n", 28));
  const std::pair<const char*, const char*> cases[] = {
      {"scripts", "sprite16: cannot read script scripts: Is a directory\n"},
      {"long.txt", "sprite16: long.txt:2: unknown key 'qqqq"},
      {"nul.txt", "sprite16: nul.txt:2: a file name cannot hold a NUL byte\n"},
  };
  for (auto [path, says] : cases) {
    SCOPED_TRACE(path);
    Outcome o = Run({"--headless", "--script", path});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err.rfind(says, 0), 0u) << o.err.substr(0, 200);
    EXPECT_LT(o.err.size(), 160u);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
    EXPECT_FALSE(Exists("first.png")) << "the script ran";
  }
}

// An endless script on standard input, with the address space capped: the
// memory runs out while it is read under a small cap; under a larger one,
// which the steps of the longest script fit, it is refused at that length.
TEST_F(BinaryTest, AnEndlessScriptIsRefusedWithCode2) {
  if (testing_support::kUnderSanitizer) {
    GTEST_SKIP() << "the sanitizers need more address space than the cap leaves";
  }
  const std::pair<rlim_t, std::string> cases[] = {
      {12'000'000, "sprite16: cannot read script standard input: out of memory\n"},
      {200'000'000, "sprite16: cannot read script standard input: longer than the 67108864 bytes a script may have\n"},
  };
  for (const auto& [bytes, says] : cases) {
    SCOPED_TRACE(bytes);
    const std::string errFile = dir_.path() + "/stderr.txt";
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit cap{bytes, bytes};
      setrlimit(RLIMIT_AS, &cap);
      dup2(pair[1], 0);
      int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      close(pair[0]);
      execl(SPRITE16_BINARY, SPRITE16_BINARY, "--headless", "--script", "-", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
    std::string lines;
    for (int i = 0; i < 10'000; ++i) lines += "key right\n";
    while (send(pair[0], lines.data(), lines.size(), MSG_NOSIGNAL) > 0) {
    }
    close(pair[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(dir_.ReadFile("stderr.txt"), says);
  }
}

TEST_F(BinaryTest, ScriptedExitEndsWithCode1) {
  Outcome o = RunScriptFile("key enter\nkey esc\nkey y\n");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.err, "");
}

// The runner's standard output is the program's console: each error box's
// BEL reaches it, once a box.
TEST_F(BinaryTest, EachErrorBoxWritesItsBelToTheRunnersStandardOutput) {
  // Alt+D, Y on the one sprite there is: "can not delete" twice.
  Outcome o = RunScriptFile("key enter\nkey alt+d\nkey y\nkey enter\nkey alt+d\nkey y\nkey enter\nkey esc\nkey y\n");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "\a\a");
  EXPECT_EQ(o.err, "");
}

TEST_F(BinaryTest, ScriptFromStandardInput) {
  dir_.WriteFile("input.txt", "key enter\nkey alt+x\nkey y\n");
  Outcome o = Run({"--headless", "--script", "-"}, dir_.path() + "/input.txt");
  EXPECT_EQ(o.exitCode, 1);
}

TEST_F(BinaryTest, ScriptThatRunsOutEndsWithCode0) {
  Outcome o = RunScriptFile("key enter\nidle 100\nshot end.png\n");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_TRUE(Exists("end.png"));
}

TEST_F(BinaryTest, HeapLimitTooSmallEndsWith203) {
  dir_.WriteFile("script.txt", "key enter\n");
  Outcome o = Run({"--headless", "--script", "script.txt", "--heap-limit", "70399"});
  EXPECT_EQ(o.exitCode, 203);
  EXPECT_EQ(o.err, "Runtime error 203: heap overflow\n");
}

TEST_F(BinaryTest, CtrlCAndCtrlBreakEndWith255) {
  EXPECT_EQ(RunScriptFile("key enter\nkey ctrl+c\n").exitCode, 255);
  EXPECT_EQ(RunScriptFile("key enter\nctrlbreak\n").exitCode, 255);
}

// Signals end a running editor at its next keyboard access: SIGTERM and
// SIGHUP with 128 + the signal, SIGINT as Ctrl+Break.
TEST_F(BinaryTest, SignalsEndTheRunWithTheirCodes) {
  const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 255}};
  std::string longIdle = "key enter\nshot started.png\n";
  for (int i = 0; i < 20; ++i) longIdle += "idle 100000000\n";
  dir_.WriteFile("script.txt", longIdle);
  for (auto [sig, code] : cases) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir_.path() + "/started.png");
    pid_t pid = Start({"--headless", "--script", "script.txt"});
    ASSERT_GT(pid, 0);
    // The shot is taken once the handlers are in place and the editor runs.
    for (int tries = 0; tries < 6000 && !Exists("started.png"); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Exists("started.png"));
    kill(pid, sig);
    Outcome o = Finish(pid);
    EXPECT_EQ(o.exitCode, code);
  }
}

// A signal that stops an editor holding unsaved work keeps the bank in a
// rescue file, and the exit code stays that of the signal.
TEST_F(BinaryTest, ASignalKeepsTheUnsavedBank) {
  const std::pair<int, int> cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 255}};
  std::string longIdle = "key enter\nkey ins\nshot started.png\n";
  for (int i = 0; i < 20; ++i) longIdle += "idle 100000000\n";
  dir_.WriteFile("script.txt", longIdle);
  for (auto [sig, code] : cases) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(dir_.path() + "/started.png");
    std::filesystem::remove(dir_.path() + "/rescue01.dat");
    pid_t pid = Start({"--headless", "--script", "script.txt"});
    ASSERT_GT(pid, 0);
    for (int tries = 0; tries < 6000 && !Exists("started.png"); ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, sig);
    Outcome o = Finish(pid);
    EXPECT_EQ(o.exitCode, code);
    EXPECT_EQ(o.err, "sprite16: the unsaved bank is in rescue01.dat\n");
    std::string rescued = dir_.ReadFile("rescue01.dat");
    ASSERT_EQ(rescued.size(), 256u);
    EXPECT_NE(rescued[0], '\0') << "the plotted pixel";
    EXPECT_EQ(rescued.substr(1), std::string(255, '\0'));
  }
}

}  // namespace
