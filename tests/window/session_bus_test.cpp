// When libdbus is told at once that there is no session bus.
#include "platform/window/session_bus.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace ragy {
namespace {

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
    const auto exists = [&](const std::filesystem::path& file) { return c.files.count(file.string()) > 0; };
    EXPECT_EQ(SessionBusOutOfReach(env, exists), c.outOfReach) << c.what;
  }
}

}  // namespace
}  // namespace ragy
