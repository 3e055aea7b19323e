#include "platform/window/session_bus.h"

#include <cstdlib>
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
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  return true;
}

void SkipUnreachableSessionBus() {
  const bool outOfReach = SessionBusOutOfReach([](const char* name) { return std::getenv(name); },
                                               [](const std::filesystem::path& file) {
                                                 std::error_code ec;
                                                 return std::filesystem::exists(file, ec) || ec;
                                               });
  // An address of a kind libdbus does not know: it fails at once, as the start it replaces would.
  if (outOfReach) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace ragy
