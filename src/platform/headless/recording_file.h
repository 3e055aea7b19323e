#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/fd.h"

namespace ragy {

// The file of --record. A recording never destroys a file that the run reads (its own script,
// above all): it is written into a file of its own in the same folder, with no name while it
// lasts where the system allows that (else ".NAME.rec-XXXXXX"), and only when the run ends is
// it put in place of the name, in one rename. So a run killed at any moment leaves the old file
// whole, and, where the file had no name yet, nothing else. A pipe or a device (such as
// /dev/stdout) is written as it stands.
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
  // Puts the recording in place of its name, made durable; false with `error` set when it
  // cannot be. Once only; a recording dropped instead (Drop, or never put in place) leaves the
  // old file as it was.
  bool PutInPlace(std::string& error);
  void Drop();

 private:
  // Lines to a descriptor, every flush a write of its own.
  struct FdBuffer : std::streambuf {
    int fd = -1;
    std::string pending;
    std::string error;
    int overflow(int ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
  };

  RecordingFile() : stream_(&buffer_) {}
  bool Link(std::string& temp, std::string& error);

  Fd folder_;
  std::string leaf_;         // the recording's name in `folder_`
  std::string named_;        // the temporary file's name, when it has one
  bool asItStands_ = false;  // a pipe or a device, written in place
  bool done_ = false;
  Fd file_;
  FdBuffer buffer_;
  std::ostream stream_;
};

// Whether the recording at `record` lies outside the drive folder `drive`, both resolved with
// every link on the way: the drive's files are the game's alone. False with `error` set when
// it lies inside.
bool RecordingOutsideDrive(const std::filesystem::path& record, const std::filesystem::path& drive,
                           std::string& error);

}  // namespace ragy
