#include "platform/host/drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/control.h"
#include "platform/host/drive_path.h"
#include "platform/host/drive_walk.h"
#include "platform/host/fd.h"

namespace ragy {
namespace {

// A check that fails: `why` into its `error`.
bool Refused(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

// Whether a file of `folder` may be renamed over, as a rewrite does: in a sticky folder (such
// as one shared by all users) only the owner of the file or of the folder may, or a root run.
bool MayReplace(const Fd& folder, const Fd& file) {
  struct stat dir {
  }, st{};
  if (::fstat(folder.Get(), &dir) != 0 || ::fstat(file.Get(), &st) != 0) return false;
  if (!(dir.st_mode & S_ISVTX) || ::geteuid() == 0) return true;
  return st.st_uid == ::geteuid() || dir.st_uid == ::geteuid();
}

// Renames `from` of `folder` to `to` unless `to` exists; false with errno EEXIST when it does.
bool RenameNoReplace(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system or a C library without the flag: a second name, then the old one dropped.
  if (::linkat(folder, from, folder, to, 0) != 0) return false;
  return ::unlinkat(folder, from, 0) == 0;
}

// Gives the file `from` of `folder` the name `to` as well, unless `to` exists (false with errno
// EEXIST then), so that it keeps `from` until a rewrite replaces it. Where a second name cannot
// be given (a file system without hard links, a file the rewrite could not replace), it is
// renamed instead. `linked` tells which.
bool KeepAlsoAs(int folder, const char* from, const char* to, bool& linked) {
  linked = false;
  if (::faccessat(folder, from, W_OK, AT_EACCESS) == 0) {
    if (::linkat(folder, from, folder, to, 0) == 0) return linked = true;
    if (errno == EEXIST || errno == ENOSPC || errno == EDQUOT) return false;
  }
  return RenameNoReplace(folder, from, to);
}

}  // namespace

Drive::Drive(std::filesystem::path root, std::vector<std::string> start)
    : root_(Normalised(root)), current_(std::move(start)) {}

std::filesystem::path Drive::Normalised(const std::filesystem::path& dir) {
  std::filesystem::path p = dir.lexically_normal();
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p.empty() ? "." : p;
}

std::optional<std::vector<std::string>> Drive::ParseStartDir(std::string_view path) {
  return DriveFolders(path);
}

bool Drive::RootUsable(std::string& error) const {
  struct stat st {};
  if (::stat(root_.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;  // made by CreateIfMissing
    if (errno == ENOTDIR) return Refused(error, "a file stands in its path");
    return Refused(error, std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) return Refused(error, "not a folder");
  if (::access(root_.c_str(), X_OK) != 0)
    return Refused(error, "cannot be entered (" + std::string(std::strerror(errno)) + ")");
  return true;
}

bool Drive::StartDirUsable(const DriveSeed& seed, std::string& error) const {
  if (current_ == std::vector<std::string>{seed.folder}) return true;
  Fd folder;
  if (const char* why = WalkErrorText(Walker(root_).Folder(current_, folder), WalkTarget::kFolder))
    return Refused(error, DrivePath(current_) + ": " + why);
  if (::faccessat(folder.Get(), ".", X_OK, AT_EACCESS) != 0)
    return Refused(error, DrivePath(current_) + ": " + kAccessError);
  return true;
}

bool Drive::ResultCanBeKept(const DriveSeed& seed, std::string& error) const {
  const std::vector<std::string> folders{seed.folder};
  const std::string where = DrivePath(folders);
  Fd folder;
  if (const char* why = WalkErrorText(Walker(root_).Folder(folders, folder), WalkTarget::kFolder))
    return Refused(error, where + ": " + why);
  if (::faccessat(folder.Get(), ".", X_OK, AT_EACCESS) != 0)
    return Refused(error, where + ": " + kAccessError);
  const std::string file = where + "\\" + seed.file;
  Fd in;
  std::string leaf;
  if (const char* why = WalkErrorText(Walker(root_).File(folders, seed.file, in, leaf), WalkTarget::kFile))
    return Refused(error, file + ": " + why);
  const Fd plain = OpenPlainFile(in, leaf);
  if (!plain.Valid()) return Refused(error, file + ": " + (errno == ENOENT ? kFileNotFound : kAccessError));
  // The rewrite needs the file and its folder writable, and a lock beside the file that is a
  // plain file it may open, or none yet.
  if (::faccessat(in.Get(), leaf.c_str(), W_OK, AT_EACCESS) != 0 ||
      ::faccessat(in.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0 || !MayReplace(in, plain)) {
    return Refused(error, file + ": " + kAccessError);
  }
  const std::string lock = LockName(leaf);
  struct stat st {};
  if (::fstatat(in.Get(), lock.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode) || ::faccessat(in.Get(), lock.c_str(), R_OK, AT_EACCESS) != 0)
      return Refused(error, file + ": " + kAccessError);
  } else if (errno != ENOENT) {
    return Refused(error, file + ": " + kAccessError);
  }
  if (seed.readable) {
    std::optional<std::string> why;
    try {
      FdSource source(plain.Get());
      why = seed.readable(source);
    } catch (const PlatformError& e) {
      why = e.text;
    }
    if (why) return Refused(error, file + ": " + *why);
  }
  return true;
}

bool Drive::SetAsideTable(const DriveSeed& seed, std::filesystem::path& aside, std::string& error,
                          const std::function<bool()>& whileLocked) {
  aside.clear();
  const std::vector<std::string> folders{seed.folder};
  const std::string file = DrivePath(folders) + "\\" + seed.file;
  const Fd lock = LockDrive(whileLocked);
  Fd in;
  std::string leaf;
  const WalkError walk = Walker(root_).File(folders, seed.file, in, leaf);
  std::string name;     // the name it is set aside under
  bool linked = false;  // given as a second name, the table still in place
  if (walk != WalkError::kMissing) {
    if (const char* why = WalkErrorText(walk, WalkTarget::kFile)) return Refused(error, file + ": " + why);
    const Fd plain = OpenPlainFile(in, leaf);
    if (!plain.Valid()) return Refused(error, file + ": " + kAccessError);
    std::optional<std::string> why;
    if (seed.readable) {
      try {
        FdSource source(plain.Get());
        why = seed.readable(source);
      } catch (const PlatformError& e) {
        why = e.text;
      }
    }
    if (!why) return true;  // readable by now: another run mended it
    for (int n = 1; name.empty(); ++n) {
      const std::string candidate = leaf + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
      if (KeepAlsoAs(in.Get(), leaf.c_str(), candidate.c_str(), linked)) {
        name = candidate;
      } else if (errno != EEXIST || n >= 1000) {
        return Refused(error, file + ": cannot be set aside (" + std::string(std::strerror(errno)) + ")");
      }
    }
    aside = root_;
    for (const std::string& f : folders) aside /= f;
    aside /= name;
  }
  try {
    RewriteOptions options = rewrite_;
    // The damaged table keeps its place until the first table replaces it whole: a run killed
    // on the way leaves a table. One that another run mended meanwhile stays.
    RewriteInFolder(
        in, leaf,
        [&](ByteSource* current) -> std::optional<std::string> {
          if (!current) return seed.bytes;
          std::optional<std::string> why;
          try {
            if (seed.readable) why = seed.readable(*current);
          } catch (const PlatformError& e) {
            why = e.text;
          }
          if (!why) return std::nullopt;
          return seed.bytes;
        },
        options);
  } catch (const PlatformError& e) {
    // A table that could not be replaced keeps its one name, while the second still is its.
    struct stat table {
    }, second{};
    if (linked && ::fstatat(in.Get(), leaf.c_str(), &table, AT_SYMLINK_NOFOLLOW) == 0 &&
        ::fstatat(in.Get(), name.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
        table.st_dev == second.st_dev && table.st_ino == second.st_ino &&
        ::unlinkat(in.Get(), name.c_str(), 0) == 0) {
      aside.clear();
    }
    return Refused(error, file + ": " + e.text);
  }
  return true;
}

void Drive::ChangeDirectory(std::string_view path) {
  const auto target = FoldersAfter(current_, path);
  if (!target) throw PlatformError{kPathNotFound};

  Fd folder;
  if (const char* why = WalkErrorText(Walker(root_).Folder(*target, folder), WalkTarget::kFolder))
    throw PlatformError{why};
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
  if (const char* why =
          WalkErrorText(Walker(root_).File(current_, std::string(name), folder, leaf), WalkTarget::kFile))
    throw PlatformError{why};
  const Fd in = OpenPlainFile(folder, leaf);
  if (!in.Valid()) throw PlatformError{errno == ENOENT ? kFileNotFound : kAccessError};
  FdSource source(in.Get());
  read(source);
}

void Drive::RewriteFile(std::string_view name, const RewriteContent& content,
                        const std::function<bool()>& whileLocked) {
  if (!PlainName(name)) throw PlatformError{kAccessError};
  // The drive's lock first, and the way to the file after it: a set-up that held the lock
  // meanwhile may have put a new folder in the old one's place.
  const Fd lock = LockDrive(whileLocked);
  Fd folder;
  std::string leaf;
  const WalkError walk = Walker(root_).File(current_, std::string(name), folder, leaf);
  if (walk != WalkError::kMissing) {  // a missing file is created
    if (const char* why = WalkErrorText(walk, WalkTarget::kFile)) throw PlatformError{why};
  }
  RewriteOptions options = rewrite_;
  options.whileLocked = whileLocked;
  struct Held {
    bool& on;
    explicit Held(bool& flag) : on(flag) { on = true; }
    ~Held() { on = false; }
  } held(rewriting_);
  RewriteInFolder(folder, leaf, content, options);
}

void Drive::UnderDriveLock(const std::function<void(const Fd& root)>& work,
                           const std::function<bool()>& whileLocked) const {
  if (rewriting_) {
    work(Fd(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    return;
  }
  work(LockDrive(whileLocked));
}

std::string Drive::RelativePathOf(std::string_view name) const {
  std::string path;
  for (const std::string& folder : current_) path += folder + "/";
  return path + std::string(name);
}

}  // namespace ragy
