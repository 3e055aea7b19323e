#pragma once

#include <filesystem>
#include <functional>

namespace ragy {

// Whether libdbus could only try to start a session bus of its own, and fail: no
// DBUS_SESSION_BUS_ADDRESS, no bus at $XDG_RUNTIME_DIR/bus, and no dbus-launch in /usr/bin or
// on PATH. SDL asks for the session bus as it starts, and libdbus then forks the whole process
// to run a dbus-launch that is not there, a millisecond or more before the window is made.
// `env` reads the environment; `exists` tells whether a file is there.
bool SessionBusOutOfReach(const std::function<const char*(const char*)>& env,
                          const std::function<bool(const std::filesystem::path&)>& exists);

// Where the session bus is out of reach, tells libdbus so at once: an address it takes as no bus.
void SkipUnreachableSessionBus();

}  // namespace ragy
