// Running part of a test as a user without privileges. Root writes
// read-only files and directories all the same, so a test of refused access
// that the suite runs as root (as CI does) runs that part in a child process
// that has become "nobody".
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// True when the suite runs as root.
bool RunningAsRoot();

// Runs `part` as an unprivileged user and gives what it returned (0..254):
// in this process when it is not root, otherwise in a child process that
// drops to the user "nobody" (group and user, after fork). The child sees
// the current directory as it is; the caller makes it reachable for nobody.
// Checks made inside `part` do not reach the test when it ran in a child:
// give them back in the result. -1 when the child could not be run.
int RunUnprivileged(const std::function<int()>& part, std::string& error);

}  // namespace testing_support
