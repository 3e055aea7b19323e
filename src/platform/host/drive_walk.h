#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/fd.h"

namespace ragy {

// Why a drive path could not be followed. kMissing is the file at the end of the path;
// a missing folder on the way is kNotFolder.
enum class WalkError { kNone, kMissing, kNotFolder, kNoAccess, kOutside, kOther };

// What a walk was after: the game words a failure by it.
enum class WalkTarget { kFolder, kFile };

// The game's error text for a walk that failed, nullptr for one that did not: a folder that
// cannot be reached is "Path not found" unless access was refused; of a file, one that is
// missing is "File not found", one in a folder that cannot be reached "Path not found", and
// every other failure "Path/File access error".
const char* WalkErrorText(WalkError error, WalkTarget target);

// Follows folder names from the drive's root one at a time, each opened relative to the folder
// before it and never through a symbolic link by the system: a link is read and followed here,
// and one that leads above the root or out of the drive is refused. So no name, link or ".."
// reaches a file outside the drive. The links are followed by hand because the system would
// resolve a link's ".." and its absolute target against the host's root, not the drive's, and
// its own confinement (openat2 with RESOLVE_BENEATH) refuses absolute links that stay on the
// drive and is missing from older kernels.
class Walker {
 public:
  explicit Walker(const std::filesystem::path& root) : root_(root) {}

  // The folder at the end of `folders`, as a descriptor for the *at calls.
  WalkError Folder(const std::vector<std::string>& folders, Fd& out);

  // The folder that holds the file `name` of `folders`, and the file's own name there: a link
  // in the last place is followed too, so the file that a rewrite replaces is the real one.
  WalkError File(const std::vector<std::string>& folders, const std::string& name, Fd& folder,
                 std::string& leaf);

 private:
  const std::filesystem::path& root_;
};

}  // namespace ragy
