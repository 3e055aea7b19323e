#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/fd.h"
#include "platform/shared/script.h"

namespace ragy {

// A script file read one line at a time, in pieces of a fixed size: memory does not grow with
// the script's length, and a line is held only up to kMaxScriptLine bytes.
class ScriptFile {
 public:
  enum class Result { kLine, kEnd, kBad };

  // Opens `path` as a script. A file that can be read again from its start (a plain file) is
  // checked whole first, so that a bad line stops the run before it begins; a pipe can be read
  // only once, so its lines are checked as they are played. nullptr with `error` set
  // ("FILE: what" or "FILE:LINE: what") when the file cannot be read or a line is bad.
  static std::shared_ptr<ScriptFile> Open(const std::filesystem::path& path, std::string& error);

  // The next command line into `line` (blank and comment lines are passed over); kBad with
  // `error` set when a line is bad or the file cannot be read further.
  Result Next(ScriptLine& line, std::string& error);
  const std::string& File() const { return file_; }

 private:
  ScriptFile(Fd fd, std::string file) : fd_(std::move(fd)), file_(std::move(file)), buffer_(kPiece) {}
  // Back to the first line; false when the file cannot be read again.
  bool Rewind();
  // The next raw line without its LF; false at the end of the file.
  Result ReadLine(std::string& line, std::string& error);
  bool Fill(std::string& error);

  static constexpr std::size_t kPiece = 64 * 1024;
  Fd fd_;
  std::string file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0, end_ = 0;
  bool ended_ = false;
  int number_ = 0;
  std::string line_;
};

}  // namespace ragy
