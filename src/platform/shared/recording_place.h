#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ragy {

// Where the name given to --record leads, as the system follows it.

// A file as its file system tells it apart from every other: by device and inode.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the file open at `fd`; std::nullopt when it cannot be had.
std::optional<FileIdentity> IdentityOf(int fd);

// The descriptor of this run that `name` names (/dev/stdout, /dev/fd/N, /proc/self/fd/N, or a
// link to one of them), if it names one. Such a name is no file of its own: the system reopens
// what the descriptor holds, which a socket refuses and which loses an appending shell's
// offset, so the descriptor itself is what a recording there writes to.
std::optional<int> OwnDescriptor(const std::filesystem::path& name);

// `name` made absolute, with the links in its last place followed as the system follows them to
// create a file, also to a target that does not exist yet. std::nullopt with `error` set to the
// system's error number when the chain does not end.
std::optional<std::filesystem::path> FollowLastLinks(const std::filesystem::path& name, int& error);

// Whether the recording at `record` lies outside the drive folder `drive`: neither the folder
// that would hold it nor any folder above it is the drive folder or one of its folders, told by
// the file system's identity of each folder, not by its path, so that no link or second mount
// of the drive counts as outside; a descriptor of the run's own is inside when it holds one of
// the drive's files. False with `error` set when it lies inside.
bool RecordingOutsideDrive(const std::filesystem::path& record, const std::filesystem::path& drive,
                           std::string& error);

}  // namespace ragy
