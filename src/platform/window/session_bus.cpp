/*
 * Settles, before libdbus is first asked, whether it would find a session bus that answers, and if
 * not points DBUS_SESSION_BUS_ADDRESS at an address it rejects. SkipUnreachableSessionBus looks
 * first for a bus or a dbus-launch, then turns the address into a socket name and tries a
 * handshake on it. Doubt leaves the environment as it is: an address that cannot be parsed becomes
 * an empty name, which the handshake test counts as answered.
 */
#include "platform/window/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

namespace ragy {

bool SessionBusOutOfReach(const std::function<const char*(const char*)>& env,
                          const std::function<bool(const std::filesystem::path&)>& exists) {
  const auto set = [](const char* value) { return value && *value; };
  if (set(env("DBUS_SESSION_BUS_ADDRESS"))) return false;
  // libdbus takes a bus of the user's session there before it starts one.
  if (const char* runtime = env("XDG_RUNTIME_DIR");
      set(runtime) && exists(std::filesystem::path(runtime) / "bus"))
    return false;
  if (exists("/usr/bin/dbus-launch")) return false;
  const char* path = env("PATH");
  for (std::string_view list = set(path) ? path : "/usr/local/bin:/usr/bin:/bin"; !list.empty();) {
    const std::size_t colon = list.find(':');
    const std::string_view dir = list.substr(0, colon);
    // An empty entry is the current folder.
    if (exists(std::filesystem::path(dir.empty() ? "." : dir) / "dbus-launch")) return false;
    // Without the test for npos, npos + 1 would wrap to 0 and the last entry would be looked at
    // without end.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return true;
}

std::string SessionBusSocket(std::string_view address) {
  // A semicolon separates several addresses; one silent socket among them would not tell how the
  // others fare.
  if (address.substr(0, 5) != "unix:" || address.find(';') != std::string_view::npos) return "";
  // The first path= or abstract= pair decides and other keys are skipped:
  // "unix:guid=1f,path=/tmp/a%20b" gives "/tmp/a b".
  for (std::string_view rest = address.substr(5); !rest.empty();) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const bool abstract = pair.substr(0, 9) == "abstract=";
    if (pair.substr(0, 5) != "path=" && !abstract) continue;
    std::string socket(abstract ? 1 : 0, '\0');
    for (std::size_t i = abstract ? 9 : 5; i < pair.size(); ++i) {
      if (pair[i] != '%') {
        socket += pair[i];
        continue;
      }
      // An escape needs two characters after the percent sign: in "path=%2" i is 5 and the size 7,
      // so the address is refused.
      if (i + 2 >= pair.size()) return "";
      const std::string hex(pair.substr(i + 1, 2));
      char* end = nullptr;
      const long byte = std::strtol(hex.c_str(), &end, 16);
      if (end != hex.c_str() + 2) return "";
      socket += static_cast<char>(byte);
      i += 2;
    }
    return socket;
  }
  return "";
}

bool SessionBusAnswers(const std::string& socket, int waitMs) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  if (socket.empty() || socket.size() >= sizeof where.sun_path) return true;
  std::memcpy(where.sun_path, socket.data(), socket.size());
  // The length is part of an abstract name, so no closing NUL is counted there, while a path
  // counts its own. With sun_path at offset 2, "/run/bus" gives 2 + 8 + 1 = 11.
  const socklen_t size =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket.size() + (socket[0] == '\0' ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return true;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // One deadline covers both the connection and the reply, so the two waits together keep to
  // waitMs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  const auto wait = [&](short events) {
    for (;;) {
      // Worked out anew on each turn, so that signals interrupting the poll do not lengthen the
      // wait.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
              .count();
      pollfd p{fd, events, 0};
      const int n = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
      if (n < 0 && errno == EINTR) continue;
      return n != 0;  // ready, or a failure that the reading tells
    }
  };
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), size) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) return true;
    if (!wait(POLLOUT)) return false;
  }
  // The handshake's NUL byte and an authentication without a mechanism, which a bus answers
  // with the mechanisms it takes.
  static constexpr char kHello[] = "\0AUTH\r\n";
  // The size less one drops the literal's closing NUL and sends 7 bytes. MSG_NOSIGNAL turns a
  // closed connection into an error instead of a SIGPIPE that would end the process.
  if (::send(fd, kHello, sizeof kHello - 1, MSG_NOSIGNAL) < 0) return errno != EAGAIN;
  return wait(POLLIN);
}

void SkipUnreachableSessionBus() {
  const bool outOfReach = SessionBusOutOfReach([](const char* name) { return std::getenv(name); },
                                               [](const std::filesystem::path& file) {
                                                 std::error_code ec;
                                                 // An error other than a missing file counts as
                                                 // present, since it does not prove that nothing is
                                                 // there.
                                                 return std::filesystem::exists(file, ec) || ec;
                                               });
  // An address of a kind libdbus does not know: it fails at once, as the start it replaces would.
  if (outOfReach) {
    // The 1 overwrites: the variable may be set but empty, which counts as unset above.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return;
  }
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // With no bus at this path the connection fails at once, which counts as an answer, so libdbus
  // may still start one through dbus-launch.
  const std::string address = given && *given       ? std::string(given)
                              : runtime && *runtime ? "unix:path=" + std::string(runtime) + "/bus"
                                                    : std::string();
  if (SessionBusAnswers(SessionBusSocket(address), 1000)) return;
  std::cerr << "ragyinta: the session bus (" << address
            << ") does not answer: the window starts without it\n";
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace ragy
