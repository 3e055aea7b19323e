#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ragy {

// Where screenshots go: the pictures folder of the desktop's user folders (XDG_PICTURES_DIR
// in $XDG_CONFIG_HOME/user-dirs.dirs, else in the environment, as `xdg-user-dir PICTURES`
// reads it), else ~/Pictures, else `fallback` (the drive's folder). The first of them that is
// a folder wins. Never the working folder: started from a checkout, that is the checkout.
// `environment` looks up HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR.
std::filesystem::path PicturesDir(const std::filesystem::path& fallback,
                                  const std::function<const char*(const char*)>& environment);

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file: "$HOME/..." or an
// absolute path, in double quotes, as the file's format has it; the last setting counts.
std::optional<std::filesystem::path> PicturesDirSetting(const std::string& userDirs,
                                                        const std::filesystem::path& home);

// A name in `dir` that no file has yet with any of the suffixes:
// ragyinta-YYYYMMDD-HHMMSS[-N]. A name that cannot be looked up (a folder that may not be
// searched) counts as free: writing it then fails and says so, and the game plays on.
std::filesystem::path FreeScreenshotName(const std::filesystem::path& dir,
                                         const std::vector<std::string>& suffixes);

}  // namespace ragy
