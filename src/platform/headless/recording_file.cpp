#include "platform/headless/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_rewrite.h"

namespace ragy {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// The path with every link resolved as far as its folders exist, as the system will follow it.
std::filesystem::path Resolved(const std::filesystem::path& path, std::error_code& ec) {
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? absolute : std::filesystem::weakly_canonical(absolute, ec);
}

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
  const bool written = WriteAllTo(fd, pending.data(), pending.size(), error);
  pending.clear();
  return written ? 0 : -1;
}

std::unique_ptr<RecordingFile> RecordingFile::Open(const std::filesystem::path& path, std::string& error,
                                                   bool nameless) {
  std::error_code ec;
  const std::filesystem::path target = Resolved(path, ec);
  if (ec) {
    error = ec.message();
    return nullptr;
  }
  std::unique_ptr<RecordingFile> r(new RecordingFile);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    error = Reason(EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    r->file_ = Fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!r->file_.Valid()) {
      error = Reason(errno);
      return nullptr;
    }
    r->asItStands_ = true;
    r->buffer_.fd = r->file_.Get();
    return r;
  }
  // A file that may not be written stays as it is, as it would if it were opened for writing.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    error = Reason(errno);
    return nullptr;
  }
  r->folder_ = Fd(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!r->folder_.Valid()) {
    error = Reason(errno);
    return nullptr;
  }
  r->leaf_ = target.filename().string();
  const mode_t mode = exists ? (old.st_mode & 07777) : 0666;
  if (nameless) r->file_ = Fd(::openat(r->folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  // Some file systems have no files without a name: one with a hidden name stands in.
  if (!nameless || (!r->file_.Valid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    for (int attempt = 0; attempt < 100 && !r->file_.Valid(); ++attempt) {
      r->named_ = "." + r->leaf_ + ".rec-" + RandomSuffix();
      r->file_ = Fd(::openat(r->folder_.Get(), r->named_.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      if (!r->file_.Valid() && errno != EEXIST) break;
    }
  }
  if (!r->file_.Valid()) {
    error = Reason(errno);
    r->named_.clear();
    return nullptr;
  }
  // The new file keeps the old one's permissions (the umask applies to a new one).
  if (exists) ::fchmod(r->file_.Get(), mode);
  r->buffer_.fd = r->file_.Get();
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
  const std::string self = "/proc/self/fd/" + std::to_string(file_.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = "." + leaf_ + ".rec-" + RandomSuffix();
    int linked = ::linkat(AT_FDCWD, self.c_str(), folder_.Get(), temp.c_str(), AT_SYMLINK_FOLLOW);
    // Without /proc the system links the descriptor itself, where it allows that.
    if (linked != 0 && errno == ENOENT)
      linked = ::linkat(file_.Get(), "", folder_.Get(), temp.c_str(), AT_EMPTY_PATH);
    if (linked == 0) return true;
    if (errno != EEXIST) break;
  }
  error = Reason(errno);
  return false;
}

bool RecordingFile::PutInPlace(std::string& error) {
  if (done_) return false;
  if (!stream_.flush()) {
    error = buffer_.error;
    Drop();
    return false;
  }
  if (asItStands_) {
    done_ = true;
    return true;
  }
  if (::fsync(file_.Get()) != 0) {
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
    error = Reason(errno);
    Drop();
    return false;
  }
  done_ = true;
  ::fsync(folder_.Get());
  return true;
}

bool RecordingOutsideDrive(const std::filesystem::path& record, const std::filesystem::path& drive,
                           std::string& error) {
  std::error_code ec;
  const std::filesystem::path file = Resolved(record, ec);
  const std::filesystem::path root = ec ? std::filesystem::path() : Resolved(drive, ec);
  if (ec) return true;  // what cannot be resolved cannot be opened either, and is told so then
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // the empty last part of a folder written with a slash
    if (f == file.end() || *f != *r) return true;
  }
  error = "--record " + record.string() + ": inside the drive folder " + drive.string() +
          ", whose files are the game's own";
  return false;
}

}  // namespace ragy
