#include "platform/host/drive_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>

#include "platform/host/file_rewrite.h"

namespace ragy {
namespace {

constexpr int kMaxLinks = 40;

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

// One walk: the folders opened so far from the root, and the names still to follow.
class Walk {
 public:
  Walk(const std::filesystem::path& root, std::deque<std::string> pending)
      : root_(root), pending_(std::move(pending)) {}

  // Follows every name; with `leaf`, the last one is the file's, given back by its name.
  WalkError Run(std::string* leaf, Fd& out) {
    stack_.emplace_back(::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!stack_.back().Valid()) return ErrorOf(errno);
    int links = 0;
    while (!pending_.empty()) {
      std::string name = std::move(pending_.front());
      pending_.pop_front();
      if (name.empty() || name == ".") continue;
      if (name == "..") {
        if (stack_.size() == 1) return WalkError::kOutside;
        stack_.pop_back();
        continue;
      }
      const bool last = leaf && pending_.empty();
      struct stat st {};
      if (::fstatat(stack_.back().Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (last && errno == ENOENT) {
          *leaf = std::move(name);  // a file yet to be created, or a missing one
          return Done(out, WalkError::kMissing);
        }
        return ErrorOf(errno);
      }
      if (S_ISLNK(st.st_mode)) {
        if (++links > kMaxLinks) return WalkError::kOther;
        const WalkError e = Expand(name);
        if (e != WalkError::kNone) return e;
        continue;
      }
      if (last) {
        *leaf = std::move(name);
        break;
      }
      if (!S_ISDIR(st.st_mode)) return WalkError::kNotFolder;
      Fd next(::openat(stack_.back().Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next.Valid()) return errno == ELOOP ? WalkError::kOther : ErrorOf(errno);
      stack_.push_back(std::move(next));
    }
    if (leaf && leaf->empty()) return WalkError::kNotFolder;  // the path ended in ".." or "."
    return Done(out, WalkError::kNone);
  }

 private:
  WalkError Done(Fd& out, WalkError result) {
    out = std::move(stack_.back());
    return result;
  }

  // Puts the target of the link `name` in front of the names still to follow. A relative
  // target goes on from the link's own folder, an absolute one from the drive's root.
  WalkError Expand(const std::string& name) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlinkat(stack_.back().Get(), name.c_str(), buf, sizeof buf);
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
      stack_.resize(1);
    }
    pending_.insert(pending_.begin(), parts.begin(), parts.end());
    return WalkError::kNone;
  }

  const std::filesystem::path& root_;
  std::deque<std::string> pending_;
  std::vector<Fd> stack_;
};

}  // namespace

const char* WalkErrorText(WalkError error, WalkTarget target) {
  if (error == WalkError::kNone) return nullptr;
  if (target == WalkTarget::kFolder) return error == WalkError::kNoAccess ? kAccessError : kPathNotFound;
  switch (error) {
    case WalkError::kMissing:
      return kFileNotFound;
    case WalkError::kNotFolder:
      return kPathNotFound;
    default:
      return kAccessError;
  }
}

WalkError Walker::Folder(const std::vector<std::string>& folders, Fd& out) {
  return Walk(root_, {folders.begin(), folders.end()}).Run(nullptr, out);
}

WalkError Walker::File(const std::vector<std::string>& folders, const std::string& name, Fd& folder,
                       std::string& leaf) {
  std::deque<std::string> pending(folders.begin(), folders.end());
  pending.push_back(name);
  return Walk(root_, std::move(pending)).Run(&leaf, folder);
}

}  // namespace ragy
