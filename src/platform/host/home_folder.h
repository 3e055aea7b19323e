#pragma once

#include <filesystem>
#include <optional>

namespace ragy {

// The home folder that the password database gives the user the program runs as;
// std::nullopt when it has no entry for the user, or one without a home folder.
std::optional<std::filesystem::path> PasswordDatabaseHome();

// The user's home folder: HOME when it is set to an absolute path (as the shell's ~ takes it),
// else the password database's (a relative HOME is ignored, as a relative XDG_DATA_HOME is); std::nullopt
// when neither names one. `environment` looks up HOME.
std::optional<std::filesystem::path> HomeFolder(
    const char* (*environment)(const char*),
    std::optional<std::filesystem::path> (*passwordHome)() = &PasswordDatabaseHome);

}  // namespace ragy
