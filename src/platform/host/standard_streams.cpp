/*
 * Readies descriptors 0 to 2 and the signal handling for a program's start, and writes whole texts
 * to a descriptor with the system's reason on failure.
 */
#include "platform/host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace ragy {

bool FillClosedStandardStreams(bool (&closed)[3], std::string& error) {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF counts as closed; another fcntl failure leaves the descriptor alone.
    closed[fd] = ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (!closed[fd]) continue;
    // The lowest free number is taken, and every one below `fd` is open by now.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened != fd) {
      error = std::string("cannot open /dev/null for a closed standard stream: ") + std::strerror(errno);
      if (opened >= 0) ::close(opened);
      return false;
    }
  }
  return true;
}

void IgnoreWriteSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteAll(int fd, std::string_view text, std::string& error) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = std::strerror(errno);
      return false;
    }
    // A write may take only part: after 4 of 10 bytes, the next turn sends the remaining 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ragy
