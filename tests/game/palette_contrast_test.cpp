#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/shared/shown_palette.h"
#include "platform/shared/snapshot.h"
#include "support/bot_run.h"

namespace ragy::test {
namespace {

// WCAG 2's relative luminance of an sRGB colour 0xRRGGBB, and the contrast ratio of two.
double Luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t byte) {
    const double c = static_cast<double>(byte & 0xFF) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double Ratio(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Two of the screen's values that meet in a picture, as shown: value 0 stands for the
// background colour's value. The smaller first.
using Meeting = std::pair<int, int>;

// Every pair of values that lie side by side (across or down) in a graphics picture.
void CollectMeetings(const GraphicsScreen& g, std::set<Meeting>& into) {
  const auto shown = [&](int x, int y) {
    const int v = g.At(x, y);
    return v == 0 ? g.Background() : v;
  };
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    for (int x = 0; x < GraphicsScreen::kWidth; ++x) {
      const int here = shown(x, y);
      for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
        if (nx >= GraphicsScreen::kWidth || ny >= GraphicsScreen::kHeight) continue;
        const int there = shown(nx, ny);
        if (here != there) into.insert({std::min(here, there), std::max(here, there)});
      }
    }
  }
}

// What each meeting of the whole game's pictures is, and the least ratio it needs: 4.5 for
// what is read or looked for (a text, a lamp, the cursor: WCAG's minimum for text), 3 for
// the lines and frames that only divide (WCAG's for graphical objects), none where two
// marks touch each other.
struct Need {
  double least;
  const char* what;
};
const std::map<Meeting, Need> kNeeds = {
    {{1, 3}, {4.5, "the table's words and the name typed, on the screen"}},
    {{3, 6}, {4.5, "the panel's words and counters, on the screen"}},
    {{3, 11}, {4.5, "the lamps still to light, on the screen"}},
    {{3, 12}, {4.5, "the half's congratulation, on the screen"}},
    {{6, 7}, {4.5, "the panel's words at the half's end, on its background"}},
    {{7, 12}, {4.5, "the half's congratulation, on its background"}},
    {{11, 12}, {4.5, "the key boxes' labels and the cursor, on the field"}},
    {{11, 13}, {4.5, "a lamp, on the field"}},
    {{10, 13}, {4.5, "the cursor, on a lamp"}},
    {{6, 11}, {3.0, "the grid's lines, on the field"}},
    {{3, 5}, {3.0, "the field's frame, on the screen"}},
    {{5, 7}, {3.0, "the field's frame at the half's end"}},
    {{5, 11}, {3.0, "the field's frame, beside the field"}},
    {{3, 9}, {3.0, "a key box's frame, on the screen"}},
    {{7, 9}, {3.0, "a key box's frame at the half's end"}},
    {{9, 11}, {3.0, "a key box's frame, around its face"}},
    {{5, 6}, {1.0, "a grid line meets the frame"}},
    {{10, 12}, {1.0, "the cursor's arms, on a lamp and off it"}},
    {{12, 13}, {1.0, "the cursor's arm on the field, beside a lamp's ring"}},
    // A lamp switched by the handicap under the cursor is drawn over it: where they cross,
    // each changes the other's values.
    {{8, 10}, {1.0, "a lamp switched under the cursor"}},
    {{8, 13}, {1.0, "a lamp switched under the cursor"}},
    {{8, 15}, {1.0, "a lamp switched under the cursor"}},
    {{9, 13}, {1.0, "a lamp switched under the cursor"}},
    {{9, 14}, {1.0, "a lamp switched under the cursor"}},
    {{10, 14}, {1.0, "a lamp switched under the cursor"}},
    {{13, 14}, {1.0, "a lamp switched under the cursor"}},
    {{13, 15}, {1.0, "a lamp switched under the cursor"}},
};

// The pictures of a whole game, as a player bot plays it to the table and its name entry.
const std::set<Meeting>& WholeGameMeetings() {
  static const std::set<Meeting> meetings = [] {
    std::set<Meeting> seen;
    BotRun run;
    run.bot.offBoard = {" ", " ", " ", "\r", "n"};
    std::uint64_t collected = 0;
    run.bot.observer = [&](const Video& v) {
      if (v.mode != Video::Mode::kGraphics || v.version == collected) return;
      collected = v.version;
      CollectMeetings(v.graphics, seen);
    };
    EXPECT_EQ(run.Run(), 0);
    return seen;
  }();
  return meetings;
}

TEST(PaletteContrast, TheEgaColoursStandAsLowAsTheyAreKnownTo) {
  // The figures that ask for a second palette, computed as the rest are.
  EXPECT_NEAR(Ratio(kEgaPalette[13], kEgaPalette[11]), 2.14, 0.005) << "a lit lamp on the field";
  EXPECT_NEAR(Ratio(kEgaPalette[6], kEgaPalette[3]), 1.83, 0.005) << "the panel's words";
  EXPECT_NEAR(Ratio(0x000000, 0xFFFFFF), 21.0, 1e-9);
}

TEST(PaletteContrast, EveryMeetingOfTheGamesPicturesIsKnown) {
  for (const Meeting& m : WholeGameMeetings()) {
    EXPECT_TRUE(kNeeds.count(m)) << "the values " << m.first << " and " << m.second
                                 << " meet in the game's pictures: say what they are and what they need";
  }
  for (const auto& [m, need] : kNeeds) {
    EXPECT_TRUE(WholeGameMeetings().count(m))
        << need.what << " (" << m.first << ", " << m.second << ") is no longer in the game's pictures";
  }
}

TEST(PaletteContrast, TheContrastPaletteGivesEveryMeetingWhatItNeeds) {
  for (const Meeting& m : WholeGameMeetings()) {
    const auto need = kNeeds.find(m);
    if (need == kNeeds.end()) continue;  // named by the test before
    const double ratio = Ratio(kContrastPalette[m.first], kContrastPalette[m.second]);
    EXPECT_GE(ratio, need->second.least)
        << need->second.what << " (" << m.first << ", " << m.second << ") stands at " << ratio << ":1";
  }
}

TEST(PaletteContrast, APictureShowsThePaletteAndItsBackgroundAsValueZero) {
  Video video;
  video.mode = Video::Mode::kGraphics;
  video.graphics.SetColours(12, 7);
  const auto contrast = GraphicsPalette(video.graphics, Palette::kContrast);
  EXPECT_EQ(contrast[0], kContrastPalette[7]);
  for (int v = 1; v < 16; ++v) EXPECT_EQ(contrast[v], kContrastPalette[v]) << v;
  EXPECT_EQ(PictureOf(video).palette[11], kEgaPalette[11]) << "EGA unless asked";
  // The text screen is grey on black in both.
  video.mode = Video::Mode::kText;
  EXPECT_EQ(PictureOf(video, Palette::kContrast).palette, PictureOf(video).palette);
}

TEST(PaletteContrast, NamesGoBothWays) {
  for (const Palette p : {Palette::kEga, Palette::kContrast}) EXPECT_EQ(ParsePalette(PaletteName(p)), p);
  EXPECT_FALSE(ParsePalette("Contrast"));
  EXPECT_FALSE(ParsePalette(""));
}

}  // namespace
}  // namespace ragy::test
