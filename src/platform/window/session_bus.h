#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ragy {

// Whether libdbus could only try to start a session bus of its own, and fail: no
// DBUS_SESSION_BUS_ADDRESS, no bus at $XDG_RUNTIME_DIR/bus, and no dbus-launch in /usr/bin or
// on PATH. SDL asks for the session bus as it starts, and libdbus then forks the whole process
// to run a dbus-launch that is not there, a millisecond or more before the window is made.
// `env` reads the environment; `exists` tells whether a file is there.
bool SessionBusOutOfReach(const std::function<const char*(const char*)>& env,
                          const std::function<bool(const std::filesystem::path&)>& exists);

// The socket of a session bus address that names one socket of this machine ("unix:path=" or
// "unix:abstract=", %-escapes undone; an abstract name starts with a NUL byte), or "" for any
// other address.
std::string SessionBusSocket(std::string_view address);

// Whether a bus at the Unix socket `socket` answers the first line of its handshake within
// `waitMs`: a connection that cannot be made counts as an answer (libdbus fails it at once too).
// A bus that takes the connection and never answers would hold libdbus, and the window's start
// with it, for good.
bool SessionBusAnswers(const std::string& socket, int waitMs);

// Where the session bus is out of reach, or does not answer, tells libdbus so at once: an
// address it takes as no bus.
void SkipUnreachableSessionBus();

}  // namespace ragy
