#include "platform/shared/recording_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/host/fd.h"

namespace ragy {
namespace {

namespace fs = std::filesystem;

// As the system follows a chain of links before it gives up.
constexpr int kMostLinks = 40;
// How many of the drive's folders and files are told apart from the recording's; a drive holds
// a few.
constexpr std::size_t kMostDriveEntries = 10000;

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 9) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number N of a path ".../fd/N" in one of the system's views of this process's own
// descriptors.
std::optional<int> DescriptorNumber(const fs::path& path) {
  const std::string leaf = path.filename().string();
  if (!AllDigits(leaf)) return std::nullopt;
  const std::string folder = path.parent_path().lexically_normal().string();
  const std::string self = "/proc/" + std::to_string(::getpid());
  bool own = folder == "/dev/fd" || folder == "/proc/self/fd" || folder == "/proc/thread-self/fd" ||
             folder == self + "/fd";
  // A thread's view: /proc/PID/task/TID/fd, every thread sharing the process's descriptors.
  const std::string task = self + "/task/";
  if (!own && folder.rfind(task, 0) == 0 && folder.size() > task.size() + 3 &&
      folder.compare(folder.size() - 3, 3, "/fd") == 0)
    own = AllDigits(std::string_view(folder).substr(task.size(), folder.size() - 3 - task.size()));
  if (!own) return std::nullopt;
  return std::stoi(leaf);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

std::optional<int> OwnDescriptor(const fs::path& given) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec);
  if (ec) return std::nullopt;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    // The folder as the system reaches it: /dev/fd is itself a link to /proc/self/fd.
    const fs::path folder = fs::canonical(path.parent_path(), ec);
    if (const auto n = DescriptorNumber(path)) return n;
    if (!ec) {
      if (const auto n = DescriptorNumber(folder / path.filename())) return n;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return std::nullopt;
}

std::optional<fs::path> FollowLastLinks(const fs::path& given, int& error) {
  std::error_code ec;
  fs::path path = fs::absolute(given, ec);
  if (ec) {
    error = ec.value();
    return std::nullopt;
  }
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return std::nullopt;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = ELOOP;
  return std::nullopt;
}

namespace {

// The drive folder, its folders and its plain files, as far as kMostDriveEntries.
struct DriveEntries {
  std::vector<FileIdentity> folders;
  std::vector<FileIdentity> files;
  bool Full() const { return folders.size() + files.size() >= kMostDriveEntries; }
};

// Adds `folder` and what it holds, links not followed, to `found`, to a depth that holds no
// more descriptors open than a few dozen.
void AddDriveEntries(const Fd& folder, int depth, DriveEntries& found) {
  const auto id = IdentityOf(folder.Get());
  if (!id || found.Full()) return;
  found.folders.push_back(*id);
  if (depth >= 32) return;
  Fd listing(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* dir = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
  if (!dir) return;
  listing.Release();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n == "." || n == ".." || found.Full()) continue;
    if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        found.files.push_back({st.st_dev, st.st_ino});
    }
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    const Fd sub(::openat(::dirfd(dir), entry->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (sub.Valid()) AddDriveEntries(sub, depth + 1, found);
  }
  ::closedir(dir);
}

bool Contains(const std::vector<FileIdentity>& ids, const FileIdentity& id) {
  for (const FileIdentity& i : ids)
    if (i == id) return true;
  return false;
}

}  // namespace

bool RecordingOutsideDrive(const fs::path& record, const fs::path& drive, std::string& error) {
  Fd root(::open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) return true;  // a drive that cannot be opened is told so when it is used
  DriveEntries entries;
  AddDriveEntries(root, 0, entries);
  const auto inside = [&] {
    error = "--record " + record.string() + ": inside the drive folder " + drive.string() +
            ", whose files are the game's own";
    return false;
  };
  fs::path target;
  if (const auto fd = OwnDescriptor(record)) {
    // A descriptor is written in place: one of the drive's files (by any name, a second link
    // to it too) would be written into. Its plain file is where the system says it is; a pipe
    // or a device is no file of the drive's.
    struct stat st {};
    if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) return true;
    if (Contains(entries.files, {st.st_dev, st.st_ino})) return inside();
    std::error_code ec;
    target = fs::read_symlink("/proc/self/fd/" + std::to_string(*fd), ec);
    if (ec || !target.is_absolute()) return true;
  } else {
    int why = 0;
    const auto followed = FollowLastLinks(record, why);
    if (!followed) return true;  // what cannot be followed cannot be opened either, and is told so then
    target = *followed;
  }
  const std::vector<FileIdentity>& folders = entries.folders;
  // The drive folder itself, or one of its folders, named as the recording.
  Fd named(::open(target.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (named.Valid()) {
    const auto id = IdentityOf(named.Get());
    if (id && Contains(folders, *id)) return inside();
  }
  // The nearest folder on the way that exists, and every folder above it as the system reaches
  // them by "..", across links and mounts.
  fs::path on = target.parent_path();
  Fd folder(::open(on.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  while (!folder.Valid() && on.has_relative_path()) {
    on = on.parent_path();
    folder = Fd(::open(on.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  for (int depth = 0; folder.Valid() && depth < 4096; ++depth) {
    const auto id = IdentityOf(folder.Get());
    if (!id) break;
    if (Contains(folders, *id)) return inside();
    Fd up(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    const auto upId = up.Valid() ? IdentityOf(up.Get()) : std::nullopt;
    if (!upId || *upId == *id) break;  // the top
    folder = std::move(up);
  }
  return true;
}

}  // namespace ragy
