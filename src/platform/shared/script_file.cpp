/*
 * Reads a script through a fixed buffer and hands out its commands one by one. Next asks ReadLine
 * for a raw line, which calls Fill whenever the buffer is used up, and then has the line parsed. A
 * seekable file goes through this path twice: Open runs it to the end as a check, and Rewind then
 * resets the shared position, end flag and line count for playing.
 */
#include "platform/shared/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ragy {

std::shared_ptr<ScriptFile> ScriptFile::Open(const std::filesystem::path& path, std::string& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  // A directory can be opened for reading and would fail only at the first read, so it is refused
  // here.
  if (!fd.Valid() || ::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    error = "--script " + path.string() + ": cannot read the script";
    return nullptr;
  }
  std::shared_ptr<ScriptFile> script(new ScriptFile(std::move(fd), path.string()));
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || ::lseek(script->fd_.Get(), 0, SEEK_CUR) < 0) {
    return script;  // read once: checked as it is played
  }
  ScriptLine line;
  for (;;) {
    const Result r = script->Next(line, error);
    if (r == Result::kBad) return nullptr;
    if (r == Result::kEnd) break;
  }
  if (!script->Rewind()) {
    error = "--script " + path.string() + ": cannot read the script";
    return nullptr;
  }
  return script;
}

// All the reading state goes back with the offset. With `number_` at 0 again, the second pass
// reports the right lines and drops the byte-order mark once more.
bool ScriptFile::Rewind() {
  if (::lseek(fd_.Get(), 0, SEEK_SET) != 0) return false;
  pos_ = end_ = 0;
  ended_ = false;
  number_ = 0;
  return true;
}

// False means the end when `error` is still empty, and a failed read when it is set. The buffer is
// overwritten, so this is called only once all of it is used.
bool ScriptFile::Fill(std::string& error) {
  pos_ = end_ = 0;
  for (;;) {
    const ssize_t n = ::read(fd_.Get(), buffer_.data(), buffer_.size());
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      ended_ = true;
      return false;
    }
    if (errno != EINTR) {
      error =
          file_ + ":" + std::to_string(number_) + ": cannot read the script (" + std::strerror(errno) + ")";
      ended_ = true;
      return false;
    }
  }
}

// Needs `error` empty on entry, which Next sees to: a leftover message would turn a plain end of
// file into kBad.
ScriptFile::Result ScriptFile::ReadLine(std::string& line, std::string& error) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ == end_ && (ended_ || !Fill(error))) {
      if (!error.empty()) return Result::kBad;
      // Bytes already gathered without a line feed are the last line and are still given; the end
      // is reported on the next call.
      if (!any) return Result::kEnd;
      break;
    }
    any = true;
    const char* start = buffer_.data() + pos_;
    const void* lf = std::memchr(start, '\n', end_ - pos_);
    const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : end_ - pos_;
    // Checked before appending, so `line` never holds more than the limit, even if the file has no
    // line feed at all.
    if (line.size() + n > kMaxScriptLine) {
      ++number_;
      error = file_ + ":" + std::to_string(number_) + ": line longer than " + std::to_string(kMaxScriptLine) +
              " bytes";
      // The rest of the long line is not taken for a new command: a further call finds the end.
      ended_ = true;
      pos_ = end_;
      return Result::kBad;
    }
    line.append(start, n);
    pos_ += n;
    if (lf) {
      ++pos_;
      break;
    }
  }
  ++number_;
  if (number_ == 1) line.erase(0, line.size() - WithoutByteOrderMark(line).size());
  return Result::kLine;
}

ScriptFile::Result ScriptFile::Next(ScriptLine& line, std::string& error) {
  error.clear();
  for (;;) {
    const Result r = ReadLine(line_, error);
    if (r != Result::kLine) return r;
    std::optional<ScriptLine> parsed;
    std::string what;
    if (!ParseScriptLine(line_, number_, parsed, what)) {
      error = file_ + ":" + std::to_string(number_) + ": " + what;
      return Result::kBad;
    }
    if (parsed) {
      line = std::move(*parsed);
      return Result::kLine;
    }
  }
}

}  // namespace ragy
