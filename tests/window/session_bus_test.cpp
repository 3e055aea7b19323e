// When libdbus is told at once that there is no session bus.
#include "platform/window/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace ragy {
namespace {

// A bus is within reach if an address is given, if the runtime folder holds a file named bus, or
// if dbus-launch can be found to start one. That program is looked for at /usr/bin/dbus-launch
// whatever PATH says, then along PATH, or along a default that includes /usr/local/bin when PATH
// is unset.
TEST(SessionBus, OutOfReachOnlyWhereNoBusCanBeFoundOrStarted) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::set<std::string> files;
    bool outOfReach;
  };
  const Case cases[] = {
      {"nothing at all", {{"PATH", "/usr/bin:/bin"}}, {}, true},
      {"no PATH: libdbus's own search", {}, {}, true},
      {"an address given", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}, {}, false},
      {"an empty address is none", {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"PATH", "/bin"}}, {}, true},
      {"the session's bus in the runtime folder",
       {{"XDG_RUNTIME_DIR", "/run/user/1000"}},
       {"/run/user/1000/bus"},
       false},
      {"a runtime folder without a bus", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, {}, true},
      {"dbus-launch where libdbus looks first", {{"PATH", "/bin"}}, {"/usr/bin/dbus-launch"}, false},
      {"dbus-launch on PATH", {{"PATH", "/opt/x/bin:/bin"}}, {"/bin/dbus-launch"}, false},
      {"dbus-launch in the current folder, by an empty entry",
       {{"PATH", "/bin::/sbin"}},
       {"./dbus-launch"},
       false},
      {"dbus-launch in a folder not on PATH", {{"PATH", "/bin"}}, {"/usr/local/bin/dbus-launch"}, true},
      {"the default PATH", {}, {"/usr/local/bin/dbus-launch"}, false},
  };
  for (const Case& c : cases) {
    const auto env = [&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    // Paths are matched as spelled, so an empty PATH entry has to be asked for as ./dbus-launch.
    const auto exists = [&](const std::filesystem::path& file) { return c.files.count(file.string()) > 0; };
    EXPECT_EQ(SessionBusOutOfReach(env, exists), c.outOfReach) << c.what;
  }
}

// The result is the name to connect to: percent escapes are decoded, and an abstract name gets a
// leading NUL, so /tmp/dbus-x becomes 12 bytes. An address that does not give one single unix
// socket, such as a broken escape or a list, yields an empty string.
TEST(SessionBus, TheSocketOfAnAddress) {
  const std::pair<const char*, std::string> cases[] = {
      {"unix:path=/run/user/1000/bus", "/run/user/1000/bus"},
      {"unix:path=/tmp/a%20b,guid=0123", "/tmp/a b"},
      {"unix:guid=0123,path=/tmp/x", "/tmp/x"},
      {"unix:abstract=/tmp/dbus-x", std::string("\0/tmp/dbus-x", 12)},
      {"unix:path=/tmp/bad%2", ""},
      {"unix:path=/a;unix:path=/b", ""},  // libdbus tries one after another
      {"tcp:host=localhost,port=1", ""},
      {"unix:tmpdir=/tmp", ""},
      {"disabled:", ""},
      {"", ""},
  };
  for (const auto& [address, socket] : cases) EXPECT_EQ(SessionBusSocket(address), socket) << address;
}

// A bus that takes the connection and never says a word is no bus; one that answers is, and
// one that cannot be reached is left to libdbus, which fails it at once.
TEST(SessionBus, ABusThatNeverAnswersIsToldApart) {
  // mkdtemp writes the name over the X's, so this has to be an array and not a pointer to a
  // literal.
  char folder[] = "/tmp/ragy-bus-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path dir = folder;
  const auto listening = [](const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, path.data(), path.size());
    // A path name counts its closing NUL. An abstract name, which starts with NUL, must not, as
    // there each byte up to the length is part of the name.
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] ? 1 : 0));
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&where), size), 0) << std::strerror(errno);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
  };
  const std::string mute = (dir / "mute").string();
  const int muteFd = listening(mute);
  // The kernel completes a connection to a listening socket before accept is called, so connecting
  // works here and just the answer is lacking.
  EXPECT_FALSE(SessionBusAnswers(mute, 200));
  // Abstract names belong to no folder, so the process id keeps two runs of the test apart.
  const std::string abstractMute = std::string("\0ragy-test-mute-", 16) + std::to_string(::getpid());
  const int abstractFd = listening(abstractMute);
  EXPECT_FALSE(SessionBusAnswers(abstractMute, 200));

  const std::string speaking = (dir / "speaking").string();
  const int speakingFd = listening(speaking);
  std::thread bus([speakingFd] {
    const int client = ::accept(speakingFd, nullptr, nullptr);
    char hello[16];
    EXPECT_GT(::read(client, hello, sizeof hello), 0);
    // A refused login is an answer too, and is enough to tell this bus from a mute one.
    static constexpr char kRejected[] = "REJECTED EXTERNAL\r\n";
    EXPECT_GT(::write(client, kRejected, sizeof kRejected - 1), 0);
    ::close(client);
  });
  EXPECT_TRUE(SessionBusAnswers(speaking, 10000));
  // The thread accepts on speakingFd, so it is joined before the descriptors are closed.
  bus.join();
  EXPECT_TRUE(SessionBusAnswers((dir / "nothing").string(), 200));
  for (const int fd : {muteFd, abstractFd, speakingFd}) ::close(fd);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ragy
