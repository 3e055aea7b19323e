// Which of SDL's video drivers a window may use.
#include "platform/window/video_driver.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ragy {
namespace {

TEST(VideoDriver, OnesThatShowNothingOnlyWhenAskedFor) {
  struct Case {
    const char* chosen;
    const char* asked;  // SDL_VIDEODRIVER
    bool usable;
  };
  const Case cases[] = {
      {"x11", nullptr, true},
      {"wayland", "x11", true},
      {"KMSDRM", nullptr, true},
      // SDL's fallbacks where no display is reached.
      {"offscreen", nullptr, false},
      {"dummy", nullptr, false},
      {"evdev", nullptr, false},
      {"offscreen", "", false},
      {"offscreen", "x11,wayland", false},
      {"offscreen", "offscreenx", false},
      // Asked for by name, in any case, alone or in a list.
      {"offscreen", "offscreen", true},
      {"dummy", "DUMMY", true},
      {"dummy", "x11,dummy", true},
      {"evdev", "evdev,x11", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VideoDriverUsable(c.chosen, c.asked), c.usable)
        << c.chosen << " / " << (c.asked ? c.asked : "unset");
  }
}

TEST(VideoDriver, WaylandLeftOutOnlyWhereItCannotBeReached) {
  const std::vector<std::string_view> compiled = {"x11", "wayland", "KMSDRM", "offscreen", "dummy"};
  struct Case {
    const char* asked;    // SDL_VIDEODRIVER
    const char* socket;   // WAYLAND_SOCKET
    const char* display;  // WAYLAND_DISPLAY
    const char* runtime;  // XDG_RUNTIME_DIR
    const char* drivers;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "x11,KMSDRM,offscreen,dummy"},
      {"", "", "", "", "x11,KMSDRM,offscreen,dummy"},
      {nullptr, nullptr, "wayland-0", nullptr, "x11,KMSDRM,offscreen,dummy"},
      // The Wayland library refuses a runtime folder that is not an absolute path.
      {nullptr, nullptr, "wayland-0", "run/user/1000", "x11,KMSDRM,offscreen,dummy"},
      // Where Wayland may answer, SDL's own order stands.
      {nullptr, nullptr, nullptr, "/run/user/1000", ""},
      {nullptr, nullptr, "/tmp/wayland-1", nullptr, ""},
      {nullptr, "5", nullptr, nullptr, ""},
      // Asked for by name: SDL does as it is told, and says itself what it could not reach.
      {"wayland", nullptr, nullptr, nullptr, ""},
      {"x11", nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriversWithoutUnreachableWayland(compiled, c.asked, c.socket, c.display, c.runtime), c.drivers)
        << (c.asked ? c.asked : "-") << " " << (c.socket ? c.socket : "-") << " "
        << (c.display ? c.display : "-") << " " << (c.runtime ? c.runtime : "-");
  }
  // An SDL without Wayland keeps its own choice.
  EXPECT_EQ(DriversWithoutUnreachableWayland({"x11", "offscreen"}, nullptr, nullptr, nullptr, nullptr), "");
  EXPECT_EQ(DriversWithoutUnreachableWayland({"x11", "Wayland"}, nullptr, nullptr, nullptr, nullptr), "x11");
}

}  // namespace
}  // namespace ragy
