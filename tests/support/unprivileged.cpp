/*
 * Runs a function in this process, or, for root, in a forked child that gives up its groups and
 * user first and hands the result back as its exit status.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

bool RunningAsRoot() { return ::geteuid() == 0; }

int RunUnprivileged(const std::function<int()>& part, std::string& error) {
  if (!RunningAsRoot()) return part();
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    error = "there is no user nobody";
    return -1;
  }
  uid_t uid = nobody->pw_uid;
  gid_t gid = nobody->pw_gid;
  pid_t pid = ::fork();
  if (pid < 0) {
    error = "fork failed";
    return -1;
  }
  if (pid == 0) {
    // Group first: once the user is nobody, the group cannot change.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0) ::_exit(255);
    ::_exit(part() & 0xFF);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    error = "the unprivileged child did not end normally";
    return -1;
  }
  // 255 is reserved for a failed change of user. An exit status keeps 8 bits, so a result of 256
  // would arrive as 0.
  if (WEXITSTATUS(status) == 255) {
    error = "the child could not become nobody";
    return -1;
  }
  return WEXITSTATUS(status);
}

}  // namespace testing_support
