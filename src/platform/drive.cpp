#include "platform/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <random>

#include "platform/code_page.h"
#include "platform/control.h"

namespace ragy {
namespace {

constexpr const char* kPathNotFound = "Path not found";
constexpr const char* kFileNotFound = "File not found";
constexpr const char* kAccessError = "Path/File access error";
constexpr const char* kDiskFull = "Disk full";
constexpr int kMaxLinks = 40;

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~Fd() { Reset(-1); }
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int fd_ = -1;
};

bool NoSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

[[noreturn]] void FailWrite(int error) { throw PlatformError{NoSpace(error) ? kDiskFull : kAccessError}; }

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
// reaches a file outside the drive.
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

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string s;
  for (int i = 0; i < 6; ++i) s += kLetters[pick(device)];
  return s;
}

// With a file-size limit in force (ulimit -f) a write past it must fail with EFBIG, which is
// reported as a full disk, rather than end the process by SIGXFSZ.
void IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

// A readable descriptor of the folder behind `folder`, for listing it and flushing it;
// invalid when the folder may not be read.
Fd OpenForReading(const Fd& folder) {
  return Fd(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Removes the temporary files that a killed rewrite left. A rewrite under way holds a lock on
// its file, so only abandoned ones are taken.
void RemoveLeftovers(const Fd& folder, const std::string& prefix) {
  Fd listing = OpenForReading(folder);
  if (!listing.Valid()) return;
  DIR* dir = ::fdopendir(listing.Get());
  if (!dir) return;
  listing.Release();
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n.size() > prefix.size() && n.substr(0, prefix.size()) == prefix) names.emplace_back(n);
  }
  ::closedir(dir);
  for (const std::string& n : names) {
    Fd f(::openat(folder.Get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!f.Valid() || ::fstat(f.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(f.Get(), LOCK_EX | LOCK_NB) == 0) ::unlinkat(folder.Get(), n.c_str(), 0);
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      FailWrite(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Writes `bytes` as the file `leaf` of `folder` by way of a temporary file and a rename.
void Replace(const Fd& folder, const std::string& leaf, std::string_view bytes) {
  struct stat old {};
  bool exists = false;
  if (::fstatat(folder.Get(), leaf.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(old.st_mode)) throw PlatformError{kAccessError};
    // A file that may not be written stays as it is, as it would if it were opened for writing.
    if (::faccessat(folder.Get(), leaf.c_str(), W_OK, AT_EACCESS) != 0) throw PlatformError{kAccessError};
    exists = true;
  } else if (errno != ENOENT) {
    throw PlatformError{kAccessError};
  }

  const std::string prefix = Drive::TemporaryPrefix(leaf);
  RemoveLeftovers(folder, prefix);
  std::string temp;
  Fd out;
  for (int attempt = 0; attempt < 100 && !out.Valid(); ++attempt) {
    temp = prefix + RandomSuffix();
    out = Fd(::openat(folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exists ? 0600 : 0666));
    if (!out.Valid() && errno != EEXIST) FailWrite(errno);
  }
  if (!out.Valid()) throw PlatformError{kAccessError};
  ::flock(out.Get(), LOCK_EX);  // marks the file as in use for RemoveLeftovers of another run

  try {
    if (exists) {
      // The new file keeps the old one's permissions and, where allowed, its owner.
      if (::fchmod(out.Get(), old.st_mode & 07777) != 0) throw PlatformError{kAccessError};
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(out.Get(), old.st_uid, old.st_gid);
      }
    }
    WriteAll(out.Get(), bytes);
    if (::fsync(out.Get()) != 0) FailWrite(errno);
    if (::renameat(folder.Get(), temp.c_str(), folder.Get(), leaf.c_str()) != 0) FailWrite(errno);
  } catch (...) {
    ::unlinkat(folder.Get(), temp.c_str(), 0);
    throw;
  }
  // The rename is made durable; where the folder cannot be opened for this the rename stands
  // all the same, so the flush is left to the system.
  Fd dir = OpenForReading(folder);
  if (dir.Valid()) ::fsync(dir.Get());
}

struct FirstEntry {
  const char* name;  // UTF-8
  int count;
};

// Counts a new player can beat: the second half's flips make a game take hundreds of
// switchings (a planning test player needs 300 to 3500), the best first.
constexpr FirstEntry kFirstTable[] = {
    {"Kovács Anna", 300},  {"Nagy Péter", 400},   {"Szabó Éva", 500},
    {"Tóth Gábor", 650},   {"Kiss Zsófia", 800},  {"Varga Réka", 1000},
    {"Molnár Ádám", 1250}, {"Farkas Lili", 1600}, {"Balogh Dóra", 2000},
};

[[noreturn]] void FailCreate(int error) { throw PlatformError{NoSpace(error) ? kDiskFull : kAccessError}; }

}  // namespace

Drive::Drive(std::filesystem::path root, std::vector<std::string> start)
    : root_(std::move(root)), current_(std::move(start)) {}

std::optional<std::vector<std::string>> Drive::ParseStartDir(std::string_view path) {
  std::vector<std::string> folders;
  std::string part;
  const auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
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
  if (!flush()) return std::nullopt;
  return folders;
}

std::string Drive::TemporaryPrefix(std::string_view name) { return "." + std::string(name) + ".tmp-"; }

std::string Drive::FirstTable() {
  std::string bytes;
  for (const FirstEntry& e : kFirstTable) {
    bytes += "\"" + CodePage(e.name) + "\",\" " + std::to_string(e.count) + "\"\r\n";
  }
  return bytes;
}

void Drive::CreateIfMissing() {
  std::error_code ec;
  if (std::filesystem::symlink_status(root_, ec).type() != std::filesystem::file_type::not_found) return;
  std::filesystem::path parent = root_.parent_path();
  if (parent.empty()) parent = ".";
  std::filesystem::create_directories(parent, ec);
  if (ec) FailCreate(ec.value());

  // The drive is built under a temporary name and renamed into place whole, so that a run
  // killed meanwhile never leaves a drive without its score file.
  std::filesystem::path building;
  for (int attempt = 0; building.empty(); ++attempt) {
    const std::filesystem::path candidate =
        parent / ("." + root_.filename().string() + ".new-" + RandomSuffix());
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      building = candidate;
    } else if (errno != EEXIST || attempt >= 100) {
      FailCreate(errno);
    }
  }
  try {
    if (::mkdir((building / "basic").c_str(), 0777) != 0) FailCreate(errno);
    Fd basic(::open((building / "basic").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!basic.Valid()) FailCreate(errno);
    Replace(basic, "ragy", FirstTable());
    if (::rename(building.c_str(), root_.c_str()) != 0) {
      // Another run made the drive at the same time: use that one.
      if (errno != EEXIST && errno != ENOTEMPTY) FailCreate(errno);
      std::filesystem::remove_all(building, ec);
    }
  } catch (...) {
    std::filesystem::remove_all(building, ec);
    throw;
  }
  Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) ::fsync(dir.Get());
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

std::string Drive::ReadFile(std::string_view name) {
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
  // Not blocking on a pipe or device put in the file's place: anything but a plain file is refused.
  Fd in(::openat(folder.Get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in.Valid()) throw PlatformError{errno == ENOENT ? kFileNotFound : kAccessError};
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) throw PlatformError{kAccessError};
  std::string bytes;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(in.Get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw PlatformError{kAccessError};
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

void Drive::ReplaceFile(std::string_view name, std::string_view bytes) {
  if (!PlainName(name)) throw PlatformError{kAccessError};
  IgnoreFileSizeSignal();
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
  Replace(folder, leaf, bytes);
}

}  // namespace ragy
