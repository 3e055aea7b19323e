// The set-up of a new drive: the seed's folder and file, built aside and renamed into place.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/control.h"
#include "platform/drive.h"

namespace ragy {
namespace {

// What a folder under construction is called while it is built: ".NAME.new-XXXXXX".
std::string AsidePrefix(std::string_view name) { return "." + std::string(name) + ".new-"; }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() > prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Calls `each` with the name and the kind (from lstat) of every entry of the folder `name` of
// `parent`, never through a link, and the folder's descriptor; false when the folder cannot be
// listed or `each` says no. The entries are listed first, so `each` may remove them.
template <typename Each>
bool EveryEntry(int parent, const std::string& name, Each each) {
  Fd folder(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) return false;
  Fd listing(::dup(folder.Get()));
  DIR* dir = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
  if (!dir) return false;
  listing.Release();
  std::vector<std::pair<std::string, mode_t>> entries;
  bool listed = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n == "." || n == "..") continue;
    struct stat st {};
    if (::fstatat(folder.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      listed = false;
      break;
    }
    entries.emplace_back(n, st.st_mode);
  }
  ::closedir(dir);
  if (!listed) return false;
  for (const auto& [n, mode] : entries) {
    if (!each(std::string_view(n), mode, folder.Get())) return false;
  }
  return true;
}

// Whether the folder `name` of `parent` holds nothing but the files that writing the seed's
// file leaves on its way: its lock, its temporary files and, with `fileToo`, the file itself.
bool OnlyWritingLeftovers(int parent, const std::string& name, const DriveSeed& seed, bool fileToo) {
  return EveryEntry(parent, name, [&](std::string_view n, mode_t mode, int) {
    return S_ISREG(mode) && (n == LockName(seed.file) || StartsWith(n, TemporaryPrefix(seed.file)) ||
                             (fileToo && n == seed.file));
  });
}

// Whether the root holds nothing but what a set-up that failed or was killed leaves: the seed's
// folder without its file, and folders built aside that were never renamed into place. An
// empty root holds nothing at all.
bool OnlySetUpLeftovers(int root, const DriveSeed& seed) {
  return EveryEntry(root, ".", [&](std::string_view n, mode_t mode, int folder) {
    if (!S_ISDIR(mode)) return false;
    if (n == seed.folder) return OnlyWritingLeftovers(folder, seed.folder, seed, false);
    return StartsWith(n, AsidePrefix(seed.folder)) && OnlyWritingLeftovers(folder, std::string(n), seed, true);
  });
}

// Removes the folder `name` of `parent` and what it holds; links are removed, never followed.
void RemoveTree(int parent, const std::string& name) {
  EveryEntry(parent, name, [&](std::string_view n, mode_t mode, int folder) {
    if (S_ISDIR(mode)) {
      RemoveTree(folder, std::string(n));
    } else {
      ::unlinkat(folder, std::string(n).c_str(), 0);
    }
    return true;
  });
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// Creates `leaf` in `folder` with `bytes` unless a file of that name is already there.
void CreateFile(const Fd& folder, const std::string& leaf, const std::string& bytes,
                const RewriteOptions& options) {
  RewriteInFolder(
      folder, leaf,
      [&](ByteSource* current) -> std::optional<std::string> {
        if (current) return std::nullopt;  // another run was first
        return bytes;
      },
      options);
}

void Flush(int folder, const RewriteOptions& options) {
  Fd dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) options.sync ? options.sync(dir.Get()) : ::fsync(dir.Get());
}

}  // namespace

void Drive::CreateIfMissing(const DriveSeed& seed) {
  // Each turn either finds the root as it stands or builds it; a root that another run puts in
  // place meanwhile is looked at again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    struct stat st {};
    if (::lstat(root_.c_str(), &st) == 0) {
      if (::stat(root_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) SetUpInPlace(seed);
      return;
    }
    if (errno != ENOENT) return;  // the checks at start and the game report what is wrong
    if (BuildAside(seed)) return;
  }
  throw PlatformError{kAccessError};  // the root keeps changing under us: never taken as made
}

bool Drive::BuildAside(const DriveSeed& seed) {
  std::error_code ec;
  std::filesystem::path parent = root_.parent_path();
  if (parent.empty()) parent = ".";
  std::filesystem::create_directories(parent, ec);
  if (ec) FailWrite(ec.value());
  Fd folder(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Valid()) FailWrite(errno);
  return PlaceFolder(folder, root_.filename().string(), seed.folder, seed);
}

void Drive::SetUpInPlace(const DriveSeed& seed) {
  // A root that cannot be listed counts as holding something.
  Fd root(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) return;
  // Two runs that start at once on one root: the second finds the drive that the first made.
  while (::flock(root.Get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  if (!OnlySetUpLeftovers(root.Get(), seed)) return;
  EveryEntry(root.Get(), ".", [&](std::string_view n, mode_t, int) {
    RemoveTree(root.Get(), std::string(n));
    return true;
  });
  Step(SetUpStep::kCleared);
  PlaceFolder(root, seed.folder, "", seed);
}

bool Drive::PlaceFolder(const Fd& parent, const std::string& name, const std::string& inner,
                        const DriveSeed& seed) {
  const int at = parent.Get();
  std::string aside;
  for (int attempt = 0; aside.empty(); ++attempt) {
    const std::string candidate = AsidePrefix(name) + RandomSuffix();
    if (::mkdirat(at, candidate.c_str(), 0777) == 0) {
      aside = candidate;
    } else if (errno != EEXIST || attempt >= 100) {
      FailWrite(errno);
    }
  }
  bool placed = false;
  try {
    Step(SetUpStep::kFolderMade);
    Fd folder(::openat(at, aside.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.Valid()) FailWrite(errno);
    if (!inner.empty()) {
      if (::mkdirat(folder.Get(), inner.c_str(), 0777) != 0) FailWrite(errno);
      folder = Fd(::openat(folder.Get(), inner.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!folder.Valid()) FailWrite(errno);
    }
    CreateFile(folder, seed.file, seed.bytes, rewrite_);
    // An empty folder at `name` is replaced, one that holds something (most likely the drive
    // that another run made meanwhile) is not.
    if (::renameat(at, aside.c_str(), at, name.c_str()) == 0) {
      placed = true;
    } else if (errno != EEXIST && errno != ENOTEMPTY) {
      FailWrite(errno);
    }
  } catch (...) {
    RemoveTree(at, aside);
    throw;
  }
  if (!placed) {
    RemoveTree(at, aside);
    return false;
  }
  Step(SetUpStep::kPlaced);
  // The new name is made durable, as a rewrite's is.
  Flush(at, rewrite_);
  return true;
}

}  // namespace ragy
