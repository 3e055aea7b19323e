#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/byte_source.h"
#include "platform/host/fd.h"

namespace ragy {

// The error texts of the drive's files.
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kAccessError = "Path/File access error";
inline constexpr const char* kDiskFull = "Disk full";

// "Disk full" for a lack of space, "Path/File access error" for every other failure.
[[noreturn]] void FailWrite(int error);

// The steps of a rewrite, where a test may hold it up.
enum class RewriteStep { kLocked, kRead, kSynced, kRenamed };
using RewriteHook = std::function<void(RewriteStep)>;

// What a rewrite puts in the file, given the file as it stands under the lock (nullptr when
// there is none); std::nullopt leaves the file as it is.
using RewriteContent = std::function<std::optional<std::string>(ByteSource* current)>;

// What a caller may add to a rewrite.
struct RewriteOptions {
  // Called at each step; for tests that hold a rewrite up.
  RewriteHook hook;
  // Flushes a file or a folder to disk, as fsync does; empty for fsync itself. A test may watch
  // what is flushed when.
  std::function<int(int fd)> sync;
  // While another rewrite holds the lock: called between tries, it waits a moment (keeping a
  // window alive meanwhile) and gives true to try again, or false to block until the lock is
  // free. Empty: block at once.
  std::function<bool()> whileLocked;
};

// Rewrites the file `leaf` of `folder` as a locked read-modify-write. Under an exclusive flock
// on ".<leaf>.lock" beside it (the kernel lets it go when a process dies), the file is read
// again and given to `content`; its answer goes to a temporary file ".<leaf>.tmp-XXXXXX",
// flushed to disk, renamed over the file, and the folder is flushed. A failure or a kill at any
// moment leaves the old file or the new one, whole. Temporary files that killed rewrites left
// are removed while the lock is held, so never one that a live rewrite is writing.
void RewriteInFolder(const Fd& folder, const std::string& leaf, const RewriteContent& content,
                     const RewriteOptions& options = {});

// Takes an exclusive flock on `fd`, waiting as RewriteOptions::whileLocked says: between tries
// while another holder has it, or blocking at once when it is empty or gives false. A failure
// other than a held lock throws PlatformError "Path/File access error".
void LockExclusively(int fd, std::function<bool()> whileLocked);

// Six random letters and digits, for the name of a temporary file or folder.
std::string RandomSuffix();

std::string TemporaryPrefix(std::string_view name);
std::string LockName(std::string_view name);

// Reads a descriptor; a failure throws PlatformError "Path/File access error".
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  std::size_t Read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// A plain file `leaf` of `folder` opened for reading, never through a link, a pipe or a device;
// invalid with errno set (EACCES for what is not a plain file) when it cannot be.
Fd OpenPlainFile(const Fd& folder, const std::string& leaf);

}  // namespace ragy
