/*
 * Serves the drive's folders and files out of a PageStore by joining folder names onto the root's
 * store path. The current directory, kept as a list of names, is what reads and rewrites resolve a
 * plain file name against. Work that changes the store first takes its lock through TakeLock and
 * then builds a Held, whose destructor unlocks on return and on a throw alike. Reading and
 * changing directory take no lock, and failures leave as PlatformError.
 */
#include "platform/host/page_drive.h"

#include <optional>
#include <utility>

#include "platform/host/control.h"
#include "platform/host/drive_path.h"

namespace ragy {
namespace {

// A file of the store, read in pieces.
class StoreSource : public ByteSource {
 public:
  StoreSource(PageStore& store, std::string path) : store_(store), path_(std::move(path)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = store_.Read(path_, offset_, buffer, size);
    // Advancing by what was really read lets a short read continue at the right byte.
    offset_ += n;
    return n;
  }

 private:
  PageStore& store_;
  std::string path_;
  std::size_t offset_ = 0;
};

// The store's lock while it lasts: the drive is stored and the lock let go however the work
// under it ends.
class Held {
 public:
  // Does not lock: build it only once TakeLock has returned, since the destructor unlocks
  // regardless.
  explicit Held(PageStore& store) : store_(store) {}
  ~Held() { store_.Unlock(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  PageStore& store_;
};

}  // namespace

PageDrive::PageDrive(PageStore& store, std::string root, std::vector<std::string> start)
    : store_(store), root_(std::move(root)), current_(std::move(start)) {}

std::string PageDrive::PathOf(const std::vector<std::string>& folders) const {
  std::string path = root_;
  // With root "/store/drive" and folders basic and ragy this gives "/store/drive/basic/ragy"; with
  // no folders, the root itself.
  for (const std::string& f : folders) path += "/" + f;
  return path;
}

void PageDrive::NeedFolders(const std::vector<std::string>& folders) {
  std::string path = root_;
  // The root is checked too, so two folders mean three checks, outermost first.
  for (std::size_t n = 0;; ++n) {
    if (store_.KindOf(path) != PageStore::Kind::kFolder) throw PlatformError{kPathNotFound};
    if (n == folders.size()) return;
    path += "/" + folders[n];
  }
}

void PageDrive::TakeLock(const std::function<bool()>& whileLocked) {
  bool tryOnly = static_cast<bool>(whileLocked);
  while (!store_.Lock(tryOnly)) {
    // Runs after each failed try; once it returns false, the next Lock may sleep until the lock is
    // free.
    if (!whileLocked()) tryOnly = false;
  }
}

void PageDrive::CreateIfMissing(const DriveSeed& seed, const std::function<bool()>& whileLocked) {
  const auto setUp = [&] {
    const PageStore::Kind root = store_.KindOf(root_);
    // A file in the drive's place is the game's to report when it gets there.
    return root == PageStore::Kind::kNothing ||
           (root == PageStore::Kind::kFolder && store_.Names(root_).empty());
  };
  if (!setUp()) return;
  TakeLock(whileLocked);
  const Held held(store_);
  // Another tab may have made it meanwhile.
  if (!setUp()) return;
  // MakeFolder needs an existing parent, so the order is root, seed folder, file.
  if (store_.KindOf(root_) == PageStore::Kind::kNothing) store_.MakeFolder(root_);
  const std::string folder = PathOf({seed.folder});
  store_.MakeFolder(folder);
  store_.Write(folder + "/" + seed.file, seed.bytes);
}

void PageDrive::ChangeDirectory(std::string_view path) {
  const auto target = FoldersAfter(current_, path);
  if (!target) throw PlatformError{kPathNotFound};
  // Checked before the assignment, so a failed change leaves the current directory as it was.
  NeedFolders(*target);
  current_ = *target;
}

void PageDrive::ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) {
  if (!PlainName(name)) throw PlatformError{kFileNotFound};
  NeedFolders(current_);
  const std::string path = PathOf(current_) + "/" + std::string(name);
  switch (store_.KindOf(path)) {
    case PageStore::Kind::kNothing:
      throw PlatformError{kFileNotFound};
    case PageStore::Kind::kFolder:
      throw PlatformError{kAccessError};
    case PageStore::Kind::kFile:
      break;
  }
  // The source lives only for this call, so `read` must not keep a reference to it.
  StoreSource source(store_, path);
  read(source);
}

void PageDrive::RewriteFile(std::string_view name, const RewriteContent& content,
                            const std::function<bool()>& whileLocked) {
  if (!PlainName(name)) throw PlatformError{kAccessError};
  TakeLock(whileLocked);
  const Held held(store_);
  // The stored drive as it stands now, which another tab may have changed.
  NeedFolders(current_);
  const std::string folder = PathOf(current_);
  const std::string path = folder + "/" + std::string(name);
  // What rewrites in an earlier release's page left when they were cut short.
  const std::string leftover = TemporaryPrefix(name);
  for (const std::string& n : store_.Names(folder)) {
    // Only files whose names are longer than the prefix go; a folder, or a name equal to the
    // prefix, stays.
    if (n.size() > leftover.size() && n.compare(0, leftover.size(), leftover) == 0 &&
        store_.KindOf(folder + "/" + n) == PageStore::Kind::kFile)
      store_.Remove(folder + "/" + n);
  }
  std::optional<std::string> bytes;
  switch (store_.KindOf(path)) {
    case PageStore::Kind::kFolder:
      throw PlatformError{kAccessError};
    case PageStore::Kind::kNothing:
      bytes = content(nullptr);
      break;
    case PageStore::Kind::kFile: {
      StoreSource source(store_, path);
      bytes = content(&source);
      break;
    }
  }
  // Without a value from `content` nothing is written, while an empty string writes an empty file.
  // If `content` throws, this line is never reached and the old file keeps its bytes.
  if (bytes) store_.Write(path, *bytes);
}

}  // namespace ragy
