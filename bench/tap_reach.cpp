// How many taps reach the lamp they were aimed at, when a finger lands near its centre: a
// measure of the pointer rule on small screens, not a benchmark of speed.
//
// For a picture of W x H CSS pixels (the page maps a tap to the picture's pixels as
// floor(offset * 320 / W)), taps are laid on a fine grid over a disc around the centre of each
// of the 91 lamps, and each is turned into keys by the pointer rule with the cursor elsewhere
// on the board. A tap reaches its lamp when its keys bring the cursor there and switch.
//
// usage: tap_reach [RADIUS_CSS_PX ...]   (default: 6)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/keyboard.h"
#include "platform/shared/pointer_keys.h"

namespace {

struct View {
  const char* what;
  double width, height;  // the picture, in CSS pixels
};

// The page's picture: 4:3, as wide as the page less its padding (half a rem a side), no taller than
// the view less 6.5 rem; in fullscreen, the largest 4:3 box in the screen.
View PagePicture(const char* what, double vw, double vh, bool fullscreen) {
  double w = fullscreen ? vw : vw - 16;
  if (double h = fullscreen ? vh : vh - 104; w * 3 / 4 > h) w = h * 4 / 3;
  return {what, w, w * 3 / 4};
}

// Where the keys of a press bring the cursor from (column, row), when they end in a switching.
bool Reached(const std::vector<std::string>& keys, int column, int row, int& toColumn, int& toRow) {
  if (keys.empty() || keys.back() != " ") return false;
  for (const std::string& k : keys) {
    if (k == ragy::keys::kRight) ++column;
    if (k == ragy::keys::kLeft) --column;
    if (k == ragy::keys::kDown) ++row;
    if (k == ragy::keys::kUp) --row;
  }
  toColumn = column;
  toRow = row;
  return true;
}

// The share of taps within `radius` CSS pixels of a lamp's centre that switch that lamp.
double Reach(const View& view, double radius) {
  constexpr double kStep = 0.2;
  const ragy::GameStatus status{1, 0, ragy::Awaiting::kBoardKeys, 7, 4};
  long hits = 0, taps = 0;
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      // The lamp's centre pixel is (16c + 47, 16r + 51); its middle is half a pixel further.
      const double cx = (16 * c + 47.5) * view.width / 320, cy = (16 * r + 51.5) * view.height / 200;
      for (double dx = -radius; dx <= radius; dx += kStep) {
        for (double dy = -radius; dy <= radius; dy += kStep) {
          if (dx * dx + dy * dy > radius * radius) continue;
          const int x = static_cast<int>(std::floor((cx + dx) * 320 / view.width));
          const int y = static_cast<int>(std::floor((cy + dy) * 200 / view.height));
          ragy::PointerKeys pointer;
          int toC = 0, toR = 0;
          ++taps;
          if (Reached(pointer.Press(status, x, y).keys, 7, 4, toC, toR) && toC == c && toR == r) ++hits;
        }
      }
    }
  }
  return taps ? static_cast<double>(hits) / static_cast<double>(taps) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> radii;
  for (int i = 1; i < argc; ++i) radii.push_back(std::strtod(argv[i], nullptr));
  if (radii.empty()) radii.push_back(6);
  const View views[] = {
      PagePicture("page 360x640", 360, 640, false),  PagePicture("page 390x844", 390, 844, false),
      PagePicture("page 844x390", 844, 390, false),  PagePicture("fullscreen 360x640", 360, 640, true),
      PagePicture("fullscreen 390x844", 390, 844, true), PagePicture("fullscreen 844x390", 844, 390, true),
      {"window 640x480", 640, 480},
  };
  std::printf("%-20s %-15s %-15s", "view", "picture (CSS)", "lamp pitch");
  for (double radius : radii) std::printf("  r=%-5g", radius);
  std::printf("\n");
  for (const View& view : views) {
    char picture[32], pitch[32];
    std::snprintf(picture, sizeof picture, "%.0fx%.0f", view.width, view.height);
    std::snprintf(pitch, sizeof pitch, "%.1fx%.1f", view.width * 16 / 320, view.height * 16 / 200);
    std::printf("%-20s %-15s %-15s", view.what, picture, pitch);
    for (double radius : radii) std::printf("  %6.2f%%", 100 * Reach(view, radius));
    std::printf("\n");
  }
  return 0;
}
