/*
 * Finds the home folder from the environment first and falls back on the password database, looked
 * up by effective user id.
 */
#include "platform/host/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace ragy {

std::optional<std::filesystem::path> PasswordDatabaseHome() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the entry did not fit: the buffer doubles, say from 1024 to 2048, until it has
    // reached 1 MiB; after that the error ends in std::nullopt.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
    // pw_dir points into `buffer`, so the path takes its own copy before the buffer goes.
    return std::filesystem::path(found->pw_dir);
  }
}

std::optional<std::filesystem::path> HomeFolder(const char* (*environment)(const char*),
                                                std::optional<std::filesystem::path> (*passwordHome)()) {
  // A relative HOME would put the game's files wherever the program happened to start.
  if (const char* home = environment("HOME"); home && *home && std::filesystem::path(home).is_absolute())
    return std::filesystem::path(home);
  return passwordHome ? passwordHome() : std::nullopt;
}

}  // namespace ragy
