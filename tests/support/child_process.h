#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace ragy::test {

// Runs `work` in a forked child and gives what it returned, "error TEXT" for a PlatformError,
// or "killed by signal N". With `unprivileged`, a child started as root first becomes the user
// nobody, so that file permissions apply to it.
std::string InChild(const std::function<std::string()>& work, bool unprivileged = false);

// Whether process `pid` waits for a flock, as /proc/locks shows it.
bool WaitsForALock(pid_t pid);

}  // namespace ragy::test
