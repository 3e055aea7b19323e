#include "platform/web/changed_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace ragy {
namespace {

// A picture of two colours from its rows, '#' for index 1.
IndexedPicture Picture(const std::vector<std::string>& rows, std::vector<std::uint32_t> palette = {0, 0xFFFFFF}) {
  IndexedPicture picture;
  picture.height = static_cast<int>(rows.size());
  picture.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const auto& row : rows) {
    for (const char c : row) picture.indices.push_back(c == '#' ? 1 : 0);
  }
  picture.palette = std::move(palette);
  return picture;
}

PictureView ViewOf(const IndexedPicture& picture) {
  return {picture.width, picture.height, picture.indices.data(), picture.palette};
}

void ExpectSame(const IndexedPicture& got, const IndexedPicture& expected) {
  EXPECT_EQ(got.width, expected.width);
  EXPECT_EQ(got.height, expected.height);
  EXPECT_EQ(got.indices, expected.indices);
  EXPECT_EQ(got.palette, expected.palette);
}

const std::vector<std::string> kBefore = {"......", ".##...", "......", "....#."};

TEST(ChangedArea, IsTheSmallestRectangleAroundEveryChangedPixel) {
  const struct {
    std::vector<std::string> after;
    PictureArea area;
  } cases[] = {
      {kBefore, {}},
      {{"#.....", ".##...", "......", "....#."}, {0, 0, 1, 1}},
      {{"......", ".##...", "......", "....##"}, {5, 3, 1, 1}},
      // Two changes far apart take in everything between them.
      {{".....#", ".##...", "......", "#...#."}, {0, 0, 6, 4}},
      {{"......", "..#...", "...#..", "....#."}, {1, 1, 3, 2}},
      // A row between two changed rows that did not change is inside, and so are the columns
      // of the widest change.
      {{"......", "...#..", "......", "..#.#."}, {1, 1, 3, 3}},
  };
  for (const auto& c : cases) {
    const PictureArea area = ChangedArea(Picture(kBefore), Picture(c.after));
    EXPECT_EQ(area, c.area) << c.after[0] << "/" << c.after[1] << "/" << c.after[2] << "/" << c.after[3]
                            << ": got " << area.x << "," << area.y << " " << area.width << "x" << area.height;
  }
}

// Rows wider than the scans' steps of several bytes, with changes at every place in a step and in
// the bytes left over after the last whole one.
TEST(ChangedArea, FindsChangesAnywhereInAWideRow) {
  const int width = 19;
  const int height = 3;
  const IndexedPicture before = Picture(std::vector<std::string>(height, std::string(width, '.')));
  for (int first = 0; first < width * height; ++first) {
    for (int second = first; second < width * height; ++second) {
      IndexedPicture after = before;
      after.indices[first] = 1;
      after.indices[second] = 1;
      const int x1 = first % width, y1 = first / width, x2 = second % width, y2 = second / width;
      const PictureArea expected{std::min(x1, x2), y1, std::abs(x2 - x1) + 1, y2 - y1 + 1};
      const PictureArea area = ChangedArea(before, after);
      ASSERT_EQ(area, expected) << "pixels " << x1 << "," << y1 << " and " << x2 << "," << y2 << ": got " << area.x
                                << "," << area.y << " " << area.width << "x" << area.height;
      IndexedPicture follower = before;
      ASSERT_EQ(Follow(follower, ViewOf(after)), expected) << "pixels " << x1 << "," << y1 << " and " << x2 << ","
                                                           << y2;
      ASSERT_EQ(follower.indices, after.indices) << "pixels " << x1 << "," << y1 << " and " << x2 << "," << y2;
    }
  }
}

TEST(ChangedArea, IsAllOfTheNewPictureWhenItsSizeOrColoursChanged) {
  const IndexedPicture before = Picture(kBefore);
  EXPECT_EQ(ChangedArea(before, Picture(kBefore, {0, 0xAA0000})), (PictureArea{0, 0, 6, 4}));
  EXPECT_EQ(ChangedArea(before, Picture({"........", "........"})), (PictureArea{0, 0, 8, 2}));
  EXPECT_EQ(ChangedArea(IndexedPicture{}, before), (PictureArea{0, 0, 6, 4}));
}

// Follow copies only where the picture changed; whatever the change, the picture is then the one
// it follows, and the area is ChangedArea's.
TEST(Follow, MakesThePictureTheOneItFollowsAndGivesWhereItChanged) {
  const IndexedPicture before = Picture(kBefore);
  const IndexedPicture cases[] = {
      before,
      Picture({"#.....", ".##...", "......", "....#."}),
      Picture({"......", "...#..", "......", "..#.#."}),
      Picture({"######", "######", "######", "######"}),
      Picture(kBefore, {0, 0xAA0000}),
      Picture(kBefore, {0, 0xFFFFFF, 0xAA0000}),
      Picture({"........", "........"}),
      IndexedPicture{},
  };
  for (const auto& now : cases) {
    IndexedPicture picture = before;
    EXPECT_EQ(Follow(picture, ViewOf(now)), ChangedArea(before, now));
    ExpectSame(picture, now);
  }
  IndexedPicture empty;
  EXPECT_EQ(Follow(empty, ViewOf(before)), (PictureArea{0, 0, 6, 4}));
  ExpectSame(empty, before);
}

}  // namespace
}  // namespace ragy
