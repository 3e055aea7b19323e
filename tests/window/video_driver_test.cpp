// Which of SDL's video drivers a window may use.
#include "platform/window/video_driver.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ragy
