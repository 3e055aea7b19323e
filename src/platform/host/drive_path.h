#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// The folder names of a drive path (\ or / between names; empty parts and "." dropped, ".."
// up one folder); std::nullopt when it climbs above the root.
std::optional<std::vector<std::string>> DriveFolders(std::string_view path);

// The folders that a change of directory leads to from `current`: `path` from the root when it
// starts with \ or /, else relative to `current`; std::nullopt above the root.
std::optional<std::vector<std::string>> FoldersAfter(const std::vector<std::string>& current,
                                                     std::string_view path);

// Whether `name` names a file of the current directory by itself: not empty, "." or "..", and
// without a separator or a zero byte.
bool PlainName(std::string_view name);

// The drive path of `folders` as the game writes it: "\basic\ragy", or "\" for the root.
std::string DrivePath(const std::vector<std::string>& folders);

}  // namespace ragy
