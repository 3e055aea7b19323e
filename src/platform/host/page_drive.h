#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/drive_files.h"

namespace ragy {

// Where the page keeps its drive: folders and files by absolute path ("/store/drive/basic"),
// in memory, stored in the browser, and the drive's lock across the page's tabs. There are no
// links, devices or permissions: a path is a folder, a file or nothing.
class PageStore {
 public:
  enum class Kind { kNothing, kFile, kFolder };

  virtual ~PageStore() = default;
  virtual Kind KindOf(const std::string& path) = 0;
  // Up to `size` bytes of the file `path` from `offset` into `buffer`: 0 at its end.
  virtual std::size_t Read(const std::string& path, std::size_t offset, char* buffer, std::size_t size) = 0;
  // Puts `bytes` at `path` in one step, in place of a file there or as a new one; its folder
  // exists.
  virtual void Write(const std::string& path, std::string_view bytes) = 0;
  // Makes the folder `path` in its existing parent.
  virtual void MakeFolder(const std::string& path) = 0;
  // The names of what the folder `path` holds.
  virtual std::vector<std::string> Names(const std::string& path) = 0;
  // Removes the file `path`.
  virtual void Remove(const std::string& path) = 0;
  // Takes the drive's lock, on the stored drive read again; false, with `tryOnly`, when another
  // tab holds it. May sleep until it is free.
  virtual bool Lock(bool tryOnly) = 0;
  // Stores the drive as this tab has it, then lets the lock go.
  virtual void Unlock() = 0;
  // Waits until the drive as last let go is stored (the store may finish after Unlock):
  // whether it was.
  virtual bool AwaitStored() { return true; }
};

// The game's drive in the page's store: drive paths such as \basic\ragy map under the drive's
// folder there. Every change is made under the store's lock, so two tabs never change the
// drive at once.
class PageDrive : public DriveFiles {
 public:
  // `root`, the drive's folder, is an absolute path of the store; `start` the current
  // directory at start, as folder names below the root.
  PageDrive(PageStore& store, std::string root, std::vector<std::string> start);

  // A drive whose folder is missing or empty is set up with the seed's file, in one step.
  // `whileLocked` as RewriteFile has it, while another tab holds the lock.
  void CreateIfMissing(const DriveSeed& seed, const std::function<bool()>& whileLocked = nullptr);

  void ChangeDirectory(std::string_view path) override;
  using DriveFiles::ReadFile;
  void ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) override;
  void RewriteFile(std::string_view name, const RewriteContent& content,
                   const std::function<bool()>& whileLocked = nullptr) override;

 private:
  // The store's path of `folders`, and of the file `name` in them.
  std::string PathOf(const std::vector<std::string>& folders) const;
  // Throws "Path not found" unless every one of `folders` is a folder.
  void NeedFolders(const std::vector<std::string>& folders);
  // Takes the store's lock, only trying it while `whileLocked` (when given) asks for that.
  void TakeLock(const std::function<bool()>& whileLocked);

  PageStore& store_;
  std::string root_;
  std::vector<std::string> current_;
};

}  // namespace ragy
