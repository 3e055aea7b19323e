/*
 * Builds whole-content reading and replacing on the streamed read and locked rewrite that a drive
 * implements; a replacement ignores what the file held before.
 */
#include "platform/host/drive_files.h"

#include <optional>

namespace ragy {

std::string DriveFiles::ReadFile(std::string_view name) {
  std::string bytes;
  ReadFile(name, [&](ByteSource& source) {
    char buf[8192];
    while (const std::size_t n = source.Read(buf, sizeof buf)) bytes.append(buf, n);
  });
  return bytes;
}

void DriveFiles::ReplaceFile(std::string_view name, std::string_view bytes) {
  RewriteFile(name, [&](ByteSource*) -> std::optional<std::string> { return std::string(bytes); });
}

}  // namespace ragy
