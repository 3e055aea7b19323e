#pragma once

#include <string_view>

namespace ragy {

// Whether SDL's video driver `chosen` may be used. Its offscreen and dummy drivers show nothing;
// SDL falls back to them where no display can be reached, and a window there would wait for
// good, unseen. They are taken only when SDL_VIDEODRIVER (`asked`, a comma-separated list, or
// null) names them.
bool VideoDriverUsable(std::string_view chosen, const char* asked);

}  // namespace ragy
