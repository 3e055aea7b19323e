#include "platform/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/control.h"
#include "platform/fd.h"

namespace ragy {
namespace {

constexpr int kMaxLinks = 40;

// Why a drive path could not be followed. kMissing is the file at the end of the path;
// a missing folder on the way is kNotFolder.
enum class WalkError { kNone, kMissing, kNotFolder, kNoAccess, kOutside, kOther };

WalkError ErrorOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return WalkError::kNotFolder;
    case EACCES:
    case EPERM:
      return WalkError::kNoAccess;
    default:
      return WalkError::kOther;
  }
}

std::deque<std::string> SplitHostPath(std::string_view path) {
  std::deque<std::string> parts;
  std::string part;
  for (char ch : path) {
    if (ch == '/') {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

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
  WalkError Folder(const std::vector<std::string>& folders, Fd& out) {
    std::deque<std::string> pending(folders.begin(), folders.end());
    return Walk(pending, nullptr, out);
  }

  // The folder that holds the file `name` of `folders`, and the file's own name there: a link
  // in the last place is followed too, so the file that a rewrite replaces is the real one.
  WalkError File(const std::vector<std::string>& folders, const std::string& name, Fd& folder,
                 std::string& leaf) {
    std::deque<std::string> pending(folders.begin(), folders.end());
    pending.push_back(name);
    return Walk(pending, &leaf, folder);
  }

 private:
  WalkError Walk(std::deque<std::string>& pending, std::string* leaf, Fd& out) {
    std::vector<Fd> stack;
    stack.emplace_back(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!stack.back().Valid()) return ErrorOf(errno);
    int links = 0;
    while (!pending.empty()) {
      std::string name = std::move(pending.front());
      pending.pop_front();
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        if (stack.size() == 1) return WalkError::kOutside;
        stack.pop_back();
        continue;
      }
      const bool last = leaf && pending.empty();
      struct stat st {};
      if (::fstatat(stack.back().Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (last && errno == ENOENT) {
          *leaf = std::move(name);  // a file yet to be created, or a missing one
          return Done(stack, out, WalkError::kMissing);
        }
        return ErrorOf(errno);
      }
      if (S_ISLNK(st.st_mode)) {
        if (++links > kMaxLinks) return WalkError::kOther;
        const WalkError e = Expand(stack, name, pending);
        if (e != WalkError::kNone) return e;
        continue;
      }
      if (last) {
        *leaf = std::move(name);
        break;
      }
      if (!S_ISDIR(st.st_mode)) return WalkError::kNotFolder;
      Fd next(::openat(stack.back().Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.Valid()) return errno == ELOOP ? WalkError::kOther : ErrorOf(errno);
      stack.push_back(std::move(next));
    }
    if (leaf && leaf->empty()) return WalkError::kNotFolder;  // the path ended in ".." or "."
    return Done(stack, out, WalkError::kNone);
  }

  static WalkError Done(std::vector<Fd>& stack, Fd& out, WalkError result) {
    out = std::move(stack.back());
    return result;
  }

  // Puts the target of the link `name` in front of the names still to follow.
  WalkError Expand(std::vector<Fd>& stack, const std::string& name, std::deque<std::string>& pending) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(stack.back().Get(), name.c_str(), buf, sizeof buf);
    if (n < 0) return ErrorOf(errno);
    if (n == static_cast<ssize_t>(sizeof buf)) return WalkError::kOther;
    const std::string target(buf, static_cast<std::size_t>(n));
    std::deque<std::string> parts = SplitHostPath(target);
    if (!target.empty() && target[0] == '/') {
      // An absolute link stays on the drive only when it points below the drive's root.
      char real[PATH_MAX];
      if (!::realpath(root_.c_str(), real)) return ErrorOf(errno);
      std::deque<std::string> rootParts = SplitHostPath(real);
      if (parts.size() < rootParts.size() || !std::equal(rootParts.begin(), rootParts.end(), parts.begin())) {
        return WalkError::kOutside;
      }
      parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
      stack.resize(1);
    }
    pending.insert(pending.begin(), parts.begin(), parts.end());
    return WalkError::kNone;
  }

  const std::filesystem::path& root_;
};

// The walk takes a name as one step, so a separator inside it would slip several steps past its
// checks, and a NUL would cut the name short in system calls.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string DrivePath(const std::vector<std::string>& folders) {
  std::string s;
  for (const std::string& f : folders) s += "\\" + f;
  return s.empty() ? "\\" : s;
}

// A folder with no entries at all; one that cannot be listed counts as holding something.
bool EmptyFolder(const std::filesystem::path& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n != "." && n != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

// Creates `leaf` in `folder` with `bytes` unless a file of that name is already there.
void CreateFile(const Fd& folder, const std::string& leaf, const std::string& bytes) {
  RewriteInFolder(folder, leaf, [&](ByteSource* current) -> std::optional<std::string> {
    if (current) return std::nullopt;  // another run was first
    return bytes;
  });
}

// A check that fails: `why` into its `error`.
bool Refused(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

}  // namespace

Drive::Drive(std::filesystem::path root, std::vector<std::string> start)
    : root_(Normalised(root)), current_(std::move(start)) {}

std::filesystem::path Drive::Normalised(const std::filesystem::path& dir) {
  // Normalising "/tmp/nd/." leaves "/tmp/nd/", whose filename is empty. The loop strips that
  // slash, because BuildAside needs the last name to create the root; "/" has no relative part and
  // stays as it is.
  std::filesystem::path p = dir.lexically_normal();
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p.empty() ? "." : p;
}

std::optional<std::vector<std::string>> Drive::ParseStartDir(std::string_view path) {
  std::vector<std::string> folders;
  std::string part;
  const auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // Climbing is judged at each step, not at the end: "basic\..\x" gives {"x"}, but "..\basic"
      // fails at once.
      if (folders.empty()) return false;
      folders.pop_back();
    } else {
      folders.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char ch : path) {
    if (ch == '\\' || ch == '/') {
      if (!flush()) return std::nullopt;
    } else {
      part += ch;
    }
  }
  // The last name has no separator after it to flush it; after a trailing separator the part is
  // empty and is dropped.
  if (!flush()) return std::nullopt;
  return folders;
}

bool Drive::RootUsable(std::string& error) const {
  struct stat st {};
  if (::stat(root_.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // made by CreateIfMissing
    if (errno == ENOTDIR) return Refused(error, "a file stands in its path");
    return Refused(error, std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return Refused(error, "not a folder");
  // Only search permission is asked for. A root that can be entered but not listed passes, and
  // SetUpInPlace then leaves it alone.
  if (::access(root_.c_str(), X_OK) != 0)
    return Refused(error, "cannot be entered (" + std::string(std::strerror(errno)) + ")");
  return true;
}

void Drive::CreateIfMissing(const DriveSeed& seed) {
  // Each turn either finds the root as it stands or builds it; a root that another run puts in
  // place meanwhile is looked at again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    struct stat st {};
    if (::lstat(root_.c_str(), &st) == 0) {
      if (::stat(root_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && EmptyFolder(root_)) SetUpEmpty(seed);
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

  // The drive is built under a temporary name and renamed into place whole, so that a run
  // killed meanwhile never leaves a drive without its file.
  std::filesystem::path building;
  for (int attempt = 0; building.empty(); ++attempt) {
    const std::filesystem::path candidate =
        parent / ("." + root_.filename().string() + ".new-" + RandomSuffix());
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      building = candidate;
    } else if (errno != EEXIST || attempt >= 100) {
      FailWrite(errno);
    }
  }
  bool placed = false;
  try {
    if (::mkdir((building / seed.folder).c_str(), 0777) != 0) FailWrite(errno);
    Fd folder(::open((building / seed.folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.Valid()) FailWrite(errno);
    CreateFile(folder, seed.file, seed.bytes);
    if (::rename(building.c_str(), root_.c_str()) == 0) {
      placed = true;
    } else if (errno != EEXIST && errno != ENOTEMPTY) {
      FailWrite(errno);
    }
  } catch (...) {
    std::filesystem::remove_all(building, ec);
    throw;
  }
  if (!placed) {
    // Something stands at the root now, most likely a drive that another run made.
    std::filesystem::remove_all(building, ec);
    return false;
  }
  Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
  return true;
}

void Drive::SetUpEmpty(const DriveSeed& seed) {
  Fd root(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root.Valid()) FailWrite(errno);
  if (::mkdirat(root.Get(), seed.folder.c_str(), 0777) != 0 && errno != EEXIST) FailWrite(errno);
  Fd folder(::openat(root.Get(), seed.folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) FailWrite(errno);
  CreateFile(folder, seed.file, seed.bytes);
}

bool Drive::StartDirUsable(const DriveSeed& seed, std::string& error) const {
  if (current_ == std::vector<std::string>{seed.folder}) return true;
  Fd folder;
  switch (Walker(root_).Folder(current_, folder)) {
    case WalkError::kNone:
      break;
    case WalkError::kNoAccess:
      return Refused(error, DrivePath(current_) + ": " + kAccessError);
    default:
      return Refused(error, DrivePath(current_) + ": " + kPathNotFound);
  }
  if (::faccessat(folder.Get(), ".", X_OK, AT_EACCESS) != 0)
    return Refused(error, DrivePath(current_) + ": " + kAccessError);
  return true;
}

bool Drive::ResultCanBeKept(const DriveSeed& seed, std::string& error) const {
  const std::vector<std::string> folders{seed.folder};
  const std::string where = DrivePath(folders);
  Fd folder;
  switch (Walker(root_).Folder(folders, folder)) {
    case WalkError::kNone:
      break;
    case WalkError::kNoAccess:
      return Refused(error, where + ": " + kAccessError);
    default:
      return Refused(error, where + ": " + kPathNotFound);
  }
  if (::faccessat(folder.Get(), ".", X_OK, AT_EACCESS) != 0)
    return Refused(error, where + ": " + kAccessError);
  const std::string file = where + "\\" + seed.file;
  Fd in;
  std::string leaf;
  switch (Walker(root_).File(folders, seed.file, in, leaf)) {
    case WalkError::kNone:
      break;
    case WalkError::kMissing:
      return Refused(error, file + ": " + kFileNotFound);
    case WalkError::kNotFolder:
      return Refused(error, file + ": " + kPathNotFound);
    default:
      return Refused(error, file + ": " + kAccessError);
  }
  const Fd plain = OpenPlainFile(in, leaf);
  if (!plain.Valid()) return Refused(error, file + ": " + (errno == ENOENT ? kFileNotFound : kAccessError));
  // The rewrite needs the file and its folder writable.
  if (::faccessat(in.Get(), leaf.c_str(), W_OK, AT_EACCESS) != 0 ||
      ::faccessat(in.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return Refused(error, file + ": " + kAccessError);
  }
  return true;
}

void Drive::ChangeDirectory(std::string_view path) {
  // A path from the root, or one relative to the current directory such as "..".
  const bool fromRoot = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::string full;
  if (!fromRoot) {
    for (const std::string& f : current_) full += f + "\\";
  }
  full += path;
  const auto target = ParseStartDir(full);
  if (!target) throw PlatformError{kPathNotFound};

  Fd folder;
  switch (Walker(root_).Folder(*target, folder)) {
    case WalkError::kNone:
      break;
    case WalkError::kNoAccess:
      throw PlatformError{kAccessError};
    default:
      throw PlatformError{kPathNotFound};
  }
  // The folder itself must be searchable for its files to be reached.
  if (::faccessat(folder.Get(), ".", X_OK, AT_EACCESS) != 0) {
    throw PlatformError{errno == ENOENT ? kPathNotFound : kAccessError};
  }
  current_ = *target;
}

void Drive::ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) {
  if (!PlainName(name)) throw PlatformError{kFileNotFound};
  Fd folder;
  std::string leaf;
  switch (Walker(root_).File(current_, std::string(name), folder, leaf)) {
    case WalkError::kNone:
      break;
    case WalkError::kMissing:
      throw PlatformError{kFileNotFound};
    case WalkError::kNotFolder:
      throw PlatformError{kPathNotFound};
    default:
      throw PlatformError{kAccessError};
  }
  const Fd in = OpenPlainFile(folder, leaf);
  if (!in.Valid()) throw PlatformError{errno == ENOENT ? kFileNotFound : kAccessError};
  FdSource source(in.Get());
  read(source);
}

std::string Drive::ReadFile(std::string_view name) {
  std::string bytes;
  ReadFile(name, [&](ByteSource& source) {
    char buf[8192];
    while (const std::size_t n = source.Read(buf, sizeof buf)) bytes.append(buf, n);
  });
  return bytes;
}

void Drive::RewriteFile(std::string_view name, const RewriteContent& content) {
  if (!PlainName(name)) throw PlatformError{kAccessError};
  Fd folder;
  std::string leaf;
  switch (Walker(root_).File(current_, std::string(name), folder, leaf)) {
    case WalkError::kNone:
    case WalkError::kMissing:
      break;  // created
    case WalkError::kNotFolder:
      throw PlatformError{kPathNotFound};
    default:
      throw PlatformError{kAccessError};
  }
  RewriteInFolder(folder, leaf, content, hook_);
}

void Drive::ReplaceFile(std::string_view name, std::string_view bytes) {
  // The current content is ignored, so a missing file is handled like an existing one.
  RewriteFile(name, [&](ByteSource*) -> std::optional<std::string> { return std::string(bytes); });
}

}  // namespace ragy
