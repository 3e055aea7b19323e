#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/host/fd.h"

namespace ragy {

// The file of --record. A recording never destroys a file that the run reads (its own script,
// above all): it is written into a file of its own in the same folder, with no name while it
// lasts where the system allows that (else ".NAME.rec-XXXXXX"), and only when the run ends is
// it put in place of the name, in one rename. So a run killed at any moment leaves the old file
// whole, and, where the file had no name yet, nothing else but a hidden file that the next
// recording to the same name removes. A name that is a link is written where the link leads,
// even where that file does not exist yet.
// A pipe or a device (such as /dev/tty), and one of the run's own descriptors (/dev/stdout,
// /dev/fd/N, a shell's >(command)), are written as they stand, line by line. A named pipe
// that nobody reads yet does not hold the start up: its lines are kept until a reader opens it.
class RecordingFile {
 public:
  // Null, with `error` set to the reason, when the recording cannot be started there: the
  // folder is missing or may not be written, the name is a folder or a file that may not be
  // written.
  // `nameless` false gives the temporary file its hidden name from the start, as where the
  // system has no files without a name.
  static std::unique_ptr<RecordingFile> Open(const std::filesystem::path& path, std::string& error,
                                             bool nameless = true);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Where the lines go; it fails like any stream when a write fails.
  std::ostream& Stream() { return stream_; }
  // The reason of the last write that failed.
  const std::string& WriteError() const { return buffer_.error; }
  // A named pipe that nobody has opened for reading yet.
  bool WaitingForReader() const { return !buffer_.file.Valid() && !buffer_.fifo.empty(); }
  // Lines that a pipe's reader has not taken yet: PutInPlace waits for it to take them.
  bool Backlogged() const { return buffer_.inPlace && buffer_.file.Valid() && !buffer_.pending.empty(); }
  // Puts the recording in place of its name, made durable; false with `error` set when it
  // cannot be. Once only; a recording dropped instead (Drop, or never put in place) leaves the
  // old file as it was.
  bool PutInPlace(std::string& error);
  void Drop();

 private:
  // Lines to a descriptor, every flush a write of its own. Written in place (a pipe, a device,
  // a descriptor), a flush writes what the descriptor takes without waiting and keeps the rest.
  // For a named pipe without a reader yet, `file` is closed and each flush tries to open `fifo`
  // again, keeping the lines till then.
  struct FdBuffer : std::streambuf {
    Fd file;
    bool inPlace = false;
    std::string fifo;
    dev_t fifoDevice = 0;
    ino_t fifoInode = 0;
    std::string pending;
    std::string error;
    int overflow(int ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    // Writes what is kept, all of it when `toTheEnd` (a signal gives up then); false with
    // `error` set when the descriptor fails.
    bool Send(bool toTheEnd);
    // False with `error` set once more is kept than a recording needs.
    bool Bounded();
  };

  RecordingFile() : stream_(&buffer_) {}
  bool Link(std::string& temp, std::string& error);

  Fd folder_;
  std::filesystem::path folderPath_;
  std::string leaf_;   // the recording's name in `folder_`
  std::string named_;  // the temporary file's name, when it has one
  bool done_ = false;
  FdBuffer buffer_;
  std::ostream stream_;
};

}  // namespace ragy
