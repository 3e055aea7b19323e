#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/byte_source.h"
#include "platform/host/file_rewrite.h"

namespace ragy {

// What a new drive holds: one file in one folder below the root. The program gives it (the
// score file and its first table), so the drive knows nothing of what the file means.
struct DriveSeed {
  std::string folder;
  std::string file;
  std::string bytes;
  // Whether the program can read a file of this name as it stands: the error text it would
  // fail with, std::nullopt when it can. Empty: any content will do.
  std::function<std::optional<std::string>(ByteSource& file)> readable;
};

// The files of the game's drive as the program reaches them: a current directory, its files
// read, and rewritten whole or not at all. Failures throw PlatformError with the game's error
// texts. The desktop's drive is a folder of the host (Drive); the page keeps its drive in the
// browser's storage (PageDrive).
class DriveFiles {
 public:
  virtual ~DriveFiles() = default;

  // Changes the current directory: a path from the root ("\basic"), or one relative to the
  // current directory ("..").
  virtual void ChangeDirectory(std::string_view path) = 0;
  // Gives a file of the current directory to `read`, to read in pieces.
  virtual void ReadFile(std::string_view name, const std::function<void(ByteSource&)>& read) = 0;
  // Rewrites a file of the current directory as a locked read-modify-write, whole or not at
  // all: `content` is given the file as it stands under the lock. While another game holds the
  // lock, `whileLocked` (when given) is called between tries: true to try again, false to wait
  // until the lock is free.
  virtual void RewriteFile(std::string_view name, const RewriteContent& content,
                           const std::function<bool()>& whileLocked = nullptr) = 0;

  // The whole content of a small file of the current directory.
  std::string ReadFile(std::string_view name);
  // Replaces the content of a file of the current directory, whole or not at all.
  void ReplaceFile(std::string_view name, std::string_view bytes);
};

}  // namespace ragy
