// The keyboard queue and the watch of F10 and F12.
#include "platform/machine/keyboard.h"

#include <gtest/gtest.h>

namespace ragy {
namespace {

TEST(Keyboard, KeysComeOutInTheOrderTyped) {
  FunctionKeyWatch watch;
  Keyboard keyboard(watch);
  EXPECT_TRUE(keyboard.Empty());
  EXPECT_EQ(keyboard.Take(), "");
  for (const std::string& key : {std::string(" "), keys::kLeft, keys::kF10, keys::kF12, std::string("a")})
    keyboard.Type(key);
  // Unwatched, F10 and F12 are ordinary keys.
  for (const std::string& key : {std::string(" "), keys::kLeft, keys::kF10, keys::kF12, std::string("a")}) {
    EXPECT_EQ(keyboard.Take(), key);
  }
  EXPECT_TRUE(keyboard.Empty());
}

TEST(Keyboard, WatchedKeysBypassTheQueueAndF12Wins) {
  FunctionKeyWatch watch;
  Keyboard keyboard(watch);
  std::string ran;
  watch.Register(WatchedKey::kF10, [&] { ran += "F10 "; });
  watch.Register(WatchedKey::kF12, [&] { ran += "F12 "; });
  watch.SetWatching(WatchedKey::kF10, true);
  watch.SetWatching(WatchedKey::kF12, true);

  keyboard.Type(keys::kF10);
  keyboard.Type("x");
  keyboard.Type(keys::kF12);
  EXPECT_EQ(keyboard.Take(), "x");
  EXPECT_TRUE(keyboard.Empty());
  watch.CheckPoint();
  EXPECT_EQ(ran, "F12 ");  // both were pending: only F12's handler runs, and F10 is dropped
  watch.CheckPoint();
  EXPECT_EQ(ran, "F12 ");

  keyboard.Type(keys::kF10);
  watch.CheckPoint();
  EXPECT_EQ(ran, "F12 F10 ");

  // Other extended keys never reach the watch.
  keyboard.Type(keys::Extended(0x43));
  watch.CheckPoint();
  EXPECT_EQ(ran, "F12 F10 ");
  EXPECT_EQ(keyboard.Take(), keys::Extended(0x43));

  // An unwatched F12 is an ordinary key, and a check point after it runs no handler, even
  // once the key is watched again.
  watch.SetWatching(WatchedKey::kF12, false);
  keyboard.Type(keys::kF12);
  EXPECT_EQ(keyboard.Take(), keys::kF12);
  watch.SetWatching(WatchedKey::kF12, true);
  watch.CheckPoint();
  EXPECT_EQ(ran, "F12 F10 ");
}

}  // namespace
}  // namespace ragy
