#include "platform/host/file_rewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <vector>

#include "platform/host/control.h"

namespace ragy {
namespace {

bool NoSpace(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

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

// Removes the temporary files that killed rewrites left. It runs under the rewrite lock, so
// no live rewrite of this program is between creating its file and renaming it; the flock on
// each file also spares one that a run without the lock is writing.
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

// The exclusive lock of the rewrites of `leaf`, held while the descriptor is open.
Fd Lock(const Fd& folder, const std::string& leaf, std::function<bool()> whileLocked) {
  const std::string name = LockName(leaf);
  // Opened for writing where it may be: an exclusive lock on NFS, a byte-range lock there, needs
  // a file open for writing.
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Fd lock(::openat(folder.Get(), name.c_str(), O_RDWR | kFlags, 0666));
  if (!lock.Valid() && errno == EACCES) lock = Fd(::openat(folder.Get(), name.c_str(), O_RDONLY | kFlags, 0666));
  if (!lock.Valid()) FailWrite(errno);
  struct stat st {};
  if (::fstat(lock.Get(), &st) != 0 || !S_ISREG(st.st_mode)) throw PlatformError{kAccessError};
  LockExclusively(lock.Get(), std::move(whileLocked));
  return lock;
}

void Step(const RewriteHook& hook, RewriteStep step) {
  if (hook) hook(step);
}

}  // namespace

void LockExclusively(int fd, std::function<bool()> whileLocked) {
  while (::flock(fd, whileLocked ? LOCK_EX | LOCK_NB : LOCK_EX) != 0) {
    if (errno == EWOULDBLOCK && whileLocked) {
      if (!whileLocked()) whileLocked = nullptr;
    } else if (errno != EINTR) {
      throw PlatformError{kAccessError};
    }
  }
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string s;
  for (int i = 0; i < 6; ++i) s += kLetters[pick(device)];
  return s;
}

[[noreturn]] void FailWrite(int error) {
  throw PlatformError{NoSpace(error) ? kDiskFull : kAccessError, error};
}

std::string TemporaryPrefix(std::string_view name) { return "." + std::string(name) + ".tmp-"; }
std::string LockName(std::string_view name) { return "." + std::string(name) + ".lock"; }

std::size_t FdSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw PlatformError{kAccessError};
  }
}

Fd OpenPlainFile(const Fd& folder, const std::string& leaf) {
  // Not blocking on a pipe or device put in the file's place: anything but a plain file is refused.
  Fd in(::openat(folder.Get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!in.Valid()) return in;
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = EACCES;
    return Fd();
  }
  return in;
}

void RewriteInFolder(const Fd& folder, const std::string& leaf, const RewriteContent& content,
                     const RewriteOptions& options) {
  IgnoreFileSizeSignal();
  const RewriteHook& hook = options.hook;
  const auto sync = [&](int fd) { return options.sync ? options.sync(fd) : ::fsync(fd); };
  const Fd lock = Lock(folder, leaf, options.whileLocked);
  Step(hook, RewriteStep::kLocked);
  const std::string prefix = TemporaryPrefix(leaf);
  RemoveLeftovers(folder, prefix);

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

  std::optional<std::string> bytes;
  {
    Fd current = exists ? OpenPlainFile(folder, leaf) : Fd();
    FdSource source(current.Get());
    bytes = content(current.Valid() ? &source : nullptr);
  }
  Step(hook, RewriteStep::kRead);
  if (!bytes) return;

  std::string temp;
  Fd out;
  for (int attempt = 0; attempt < 100 && !out.Valid(); ++attempt) {
    temp = prefix + RandomSuffix();
    out = Fd(::openat(folder.Get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exists ? 0600 : 0666));
    if (!out.Valid() && errno != EEXIST) FailWrite(errno);
  }
  if (!out.Valid()) throw PlatformError{kAccessError};
  ::flock(out.Get(), LOCK_EX);  // spares the file from the clean-up of a run without the lock

  try {
    if (exists) {
      // The new file keeps the old one's permissions and, where allowed, its owner.
      if (::fchmod(out.Get(), old.st_mode & 07777) != 0) throw PlatformError{kAccessError};
      if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] const int ignored = ::fchown(out.Get(), old.st_uid, old.st_gid);
      }
    }
    WriteAll(out.Get(), *bytes);
    if (sync(out.Get()) != 0) FailWrite(errno);
    Step(hook, RewriteStep::kSynced);
    if (::renameat(folder.Get(), temp.c_str(), folder.Get(), leaf.c_str()) != 0) FailWrite(errno);
  } catch (...) {
    ::unlinkat(folder.Get(), temp.c_str(), 0);
    throw;
  }
  Step(hook, RewriteStep::kRenamed);
  // The rename is made durable; where the folder cannot be opened for this the rename stands
  // all the same, so the flush is left to the system.
  Fd dir = OpenForReading(folder);
  if (dir.Valid()) sync(dir.Get());
}

}  // namespace ragy
