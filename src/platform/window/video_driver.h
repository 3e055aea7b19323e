#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// Whether SDL's video driver `chosen` may be used. Its offscreen and dummy drivers show nothing;
// SDL falls back to them where no display can be reached, and a window there would wait for
// good, unseen. They are taken only when SDL_VIDEODRIVER (`asked`, a comma-separated list, or
// null) names them.
bool VideoDriverUsable(std::string_view chosen, const char* asked);

// The drivers SDL is to try, in its own order (`compiled`), when Wayland cannot be reached:
// without WAYLAND_SOCKET, an absolute WAYLAND_DISPLAY or an absolute XDG_RUNTIME_DIR, the
// Wayland library gives up at once, but prints an error line of its own first. Empty when SDL's
// own choice stands: Wayland may be there, or SDL_VIDEODRIVER (`asked`) says what to try.
std::string DriversWithoutUnreachableWayland(const std::vector<std::string_view>& compiled, const char* asked,
                                             const char* waylandSocket, const char* waylandDisplay,
                                             const char* runtimeDir);

}  // namespace ragy
