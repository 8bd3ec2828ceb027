// Runs the sprite16 binary in a scratch directory of the test's own, as a
// user runs it from a shell.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/script_run.h"

extern char** environ;

namespace testing_support {

struct Outcome {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string out, err;
};

class BinaryTest : public ::testing::Test {
 protected:
  // Starts the binary in the scratch directory, its standard output and
  // error going to files there and its input from `stdinFile` (or nothing).
  pid_t Start(const std::vector<std::string>& args, const std::string& stdinFile = "/dev/null") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_.path() + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_.path() + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all = {SPRITE16_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, SPRITE16_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << SPRITE16_BINARY;
    return pid;
  }

  Outcome Finish(pid_t pid) {
    Outcome o;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
    if (pid > 0 && WIFSIGNALED(status)) ADD_FAILURE() << "killed by signal " << WTERMSIG(status);
    o.out = dir_.ReadFile("stdout.txt");
    o.err = dir_.ReadFile("stderr.txt");
    return o;
  }

  Outcome Run(const std::vector<std::string>& args, const std::string& stdinFile = "/dev/null") {
    return Finish(Start(args, stdinFile));
  }

  Outcome RunScriptFile(const std::string& script) {
    dir_.WriteFile("script.txt", script);
    return Run({"--headless", "--script", "script.txt"});
  }

  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path() + "/" + name); }

  ScratchDirectory dir_;
};

}  // namespace testing_support
