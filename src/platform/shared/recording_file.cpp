#include "platform/shared/recording_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host/file_rewrite.h"
#include "platform/shared/recording_place.h"

namespace ragy {
namespace {

namespace fs = std::filesystem;

// What a pipe's recording keeps while nobody reads it: hours of play.
constexpr std::size_t kMostKept = 16u << 20;

std::string Reason(int error) { return std::strerror(error); }

bool WriteAllTo(int fd, const char* data, std::size_t size, std::string& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Reason(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The names in `folder` that start with `prefix`.
std::vector<std::string> NamesStartingWith(const Fd& folder, const std::string& prefix) {
  std::vector<std::string> names;
  Fd listing(::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.Valid()) return names;
  DIR* dir = ::fdopendir(listing.Get());
  if (!dir) return names;
  listing.Release();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n.size() > prefix.size() && n.substr(0, prefix.size()) == prefix) names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

// Removes the hidden files that recordings of runs killed before their end left beside `leaf`.
// A live run holds a lock on its file from the moment it made it, and makes sure that its name
// was not taken away before that; so only a file that no live run holds goes.
void RemoveKilledRecordings(const Fd& folder, const std::string& leaf) {
  for (const std::string& n : NamesStartingWith(folder, "." + leaf + ".rec-")) {
    Fd f(::openat(folder.Get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    struct stat named {};
    if (!f.Valid() || ::fstat(f.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(f.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the file that was locked, not one made under the same name since.
    if (::fstatat(folder.Get(), n.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino)
      continue;
    ::unlinkat(folder.Get(), n.c_str(), 0);
  }
}

// Locks the file just made as `name` in `folder` and checks that the name is still its own: a
// clean-up by another run may have removed it before the lock was taken.
bool LockedUnderItsName(const Fd& folder, const std::string& name, const Fd& file) {
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat named {};
  const auto own = IdentityOf(file.Get());
  return own && ::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         FileIdentity{named.st_dev, named.st_ino} == *own;
}

// Why a new file cannot be made in the folder `folder`, in words that name the folder when the
// folder is the reason.
std::string FolderReason(const fs::path& folder, int error) {
  if (error == EACCES || error == EPERM || error == EROFS)
    return "the folder " + folder.string() + " may not be written: " + Reason(error);
  return Reason(error);
}

}  // namespace

int RecordingFile::FdBuffer::overflow(int ch) {
  if (ch != traits_type::eof()) pending += static_cast<char>(ch);
  return traits_type::not_eof(ch);
}

std::streamsize RecordingFile::FdBuffer::xsputn(const char* s, std::streamsize n) {
  pending.append(s, static_cast<std::size_t>(n));
  return n;
}

int RecordingFile::FdBuffer::sync() {
  if (!file.Valid() && !fifo.empty()) {
    Fd opened(::open(fifo.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!opened.Valid() && errno == ENXIO) return Bounded() ? 0 : -1;
    struct stat st {};
    const bool same = opened.Valid() && ::fstat(opened.Get(), &st) == 0 && S_ISFIFO(st.st_mode) &&
                      st.st_dev == fifoDevice && st.st_ino == fifoInode;
    if (!same) {
      // What stands under the name now is not the pipe that the run was given.
      error = opened.Valid() ? "the pipe was replaced" : Reason(errno);
      pending.clear();
      return -1;
    }
    file = std::move(opened);
  }
  if (inPlace) return Send(false) && Bounded() ? 0 : -1;
  const bool written = WriteAllTo(file.Get(), pending.data(), pending.size(), error);
  pending.clear();
  return written ? 0 : -1;
}

// A reader that stops reading (a pager, a stopped terminal) never holds the game up: what the
// descriptor cannot take at once waits here for the next flush. Each write is at most what a
// pipe takes whole once it says it has room.
bool RecordingFile::FdBuffer::Send(bool toTheEnd) {
  std::size_t sent = 0;
  while (sent < pending.size()) {
    pollfd p{file.Get(), POLLOUT, 0};
    const int ready = ::poll(&p, 1, toTheEnd ? -1 : 0);
    if (ready < 0 && errno == EINTR && toTheEnd) {
      error = "cut short while its reader had not taken it all";
      pending.clear();
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      error = Reason(errno);
      pending.clear();
      return false;
    }
    if (ready <= 0) break;
    const ssize_t n =
        ::write(file.Get(), pending.data() + sent, std::min<std::size_t>(pending.size() - sent, PIPE_BUF));
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!toTheEnd) break;
      continue;
    }
    if (n < 0) {
      error = Reason(errno);
      pending.clear();
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  pending.erase(0, sent);
  return true;
}

bool RecordingFile::FdBuffer::Bounded() {
  if (pending.size() <= kMostKept) return true;
  error = file.Valid() ? "its reader does not keep up" : "nobody opened the pipe to read it";
  pending.clear();
  return false;
}

std::unique_ptr<RecordingFile> RecordingFile::Open(const fs::path& path, std::string& error, bool nameless) {
  std::unique_ptr<RecordingFile> r(new RecordingFile);
  if (const auto fd = OwnDescriptor(path)) {
    const int flags = ::fcntl(*fd, F_GETFL);
    struct stat st {};
    if (flags < 0 || ::fstat(*fd, &st) != 0) {
      error = Reason(EBADF);
      return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
      error = Reason(EISDIR);
      return nullptr;
    }
    if ((flags & O_ACCMODE) == O_RDONLY) {
      error = "descriptor " + std::to_string(*fd) + " is open for reading only";
      return nullptr;
    }
    r->buffer_.file = Fd(::fcntl(*fd, F_DUPFD_CLOEXEC, 3));
    if (!r->buffer_.file.Valid()) {
      error = Reason(errno);
      return nullptr;
    }
    r->buffer_.inPlace = true;
    return r;
  }
  // The name as given: a pipe or a device behind it is written as it stands.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) {
    error = Reason(errno);
    return nullptr;
  }
  if (exists && S_ISDIR(old.st_mode)) {
    error = Reason(EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    const bool fifo = S_ISFIFO(old.st_mode);
    // Opened without waiting, and kept so (the mode is this run's own open file's): a named pipe
    // without a reader does not hold the start up, nor a stopped terminal a write.
    r->buffer_.file = Fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!r->buffer_.file.Valid() && fifo && errno == ENXIO) {
      std::error_code ec;
      r->buffer_.fifo = fs::absolute(path, ec).string();
      r->buffer_.fifoDevice = old.st_dev;
      r->buffer_.fifoInode = old.st_ino;
    } else if (!r->buffer_.file.Valid()) {
      error = Reason(errno);
      return nullptr;
    }
    r->buffer_.inPlace = true;
    return r;
  }
  int why = 0;
  const auto target = FollowLastLinks(path, why);
  if (!target) {
    error = Reason(why);
    return nullptr;
  }
  const std::string leaf = target->filename().string();
  if (leaf.empty() || leaf == "." || leaf == "..") {
    error = Reason(EISDIR);
    return nullptr;
  }
  // A file that may not be written stays as it is, as it would if it were opened for writing.
  if (exists && ::access(target->c_str(), W_OK) != 0) {
    error = Reason(errno);
    return nullptr;
  }
  const fs::path folder = target->parent_path();
  r->folder_ = Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!r->folder_.Valid()) {
    error = Reason(errno);
    return nullptr;
  }
  r->leaf_ = leaf;
  r->folderPath_ = folder;
  RemoveKilledRecordings(r->folder_, r->leaf_);
  const mode_t mode = exists ? (old.st_mode & 07777) : 0666;
  Fd& file = r->buffer_.file;
  if (nameless) file = Fd(::openat(r->folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  // Some file systems have no files without a name: one with a hidden name stands in.
  if (!nameless || (!file.Valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    for (int attempt = 0; attempt < 100 && !file.Valid(); ++attempt) {
      r->named_ = "." + r->leaf_ + ".rec-" + RandomSuffix();
      file = Fd(::openat(r->folder_.Get(), r->named_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!file.Valid()) {
        if (errno != EEXIST) break;
      } else if (!LockedUnderItsName(r->folder_, r->named_, file)) {
        // Removed by a clean-up before it was locked: made again under another name.
        file = Fd();
        errno = EEXIST;
      }
    }
  }
  if (!file.Valid()) {
    error = FolderReason(folder, errno);
    r->named_.clear();
    return nullptr;
  }
  // Held while the run lasts, so that no other run's clean-up takes the file (a nameless one
  // gets its hidden name only for the moment before it is put in place).
  if (r->named_.empty()) ::flock(file.Get(), LOCK_EX | LOCK_NB);
  // The new file keeps the old one's permissions (the umask applies to a new one).
  if (exists) ::fchmod(file.Get(), mode);
  return r;
}

RecordingFile::~RecordingFile() { Drop(); }

void RecordingFile::Drop() {
  if (done_) return;
  done_ = true;
  if (!named_.empty()) ::unlinkat(folder_.Get(), named_.c_str(), 0);
}

// Gives the nameless file the hidden name that it is renamed from.
bool RecordingFile::Link(std::string& temp, std::string& error) {
  const int fd = buffer_.file.Get();
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = "." + leaf_ + ".rec-" + RandomSuffix();
    int linked = ::linkat(AT_FDCWD, self.c_str(), folder_.Get(), temp.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc the system links the descriptor itself, where it allows that.
    if (linked != 0 && errno == ENOENT) linked = ::linkat(fd, "", folder_.Get(), temp.c_str(), AT_EMPTY_PATH);
    if (linked == 0) return true;
    if (errno != EEXIST) break;
  }
  error = FolderReason(folderPath_, errno);
  return false;
}

bool RecordingFile::PutInPlace(std::string& error) {
  if (done_) return false;
  if (!stream_.flush()) {
    error = buffer_.error;
    Drop();
    return false;
  }
  if (buffer_.inPlace) {
    done_ = true;
    if (WaitingForReader()) {
      error = "nobody opened the pipe to read it";
      return false;
    }
    if (!buffer_.Send(true)) {
      error = buffer_.error;
      return false;
    }
    return true;
  }
  if (::fsync(buffer_.file.Get()) != 0) {
    error = Reason(errno);
    Drop();
    return false;
  }
  if (named_.empty() && !Link(named_, error)) {
    named_.clear();
    Drop();
    return false;
  }
  if (::renameat(folder_.Get(), named_.c_str(), folder_.Get(), leaf_.c_str()) != 0) {
    error = FolderReason(folderPath_, errno);
    Drop();
    return false;
  }
  done_ = true;
  ::fsync(folder_.Get());
  return true;
}

}  // namespace ragy
