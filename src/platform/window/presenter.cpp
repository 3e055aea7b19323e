/*
 * Places the picture, the notice and the answer buttons in a drawable, and scales the picture into
 * its box in software. AxisTaps works out once for each axis which source pixels a destination
 * pixel reads, and DrawScaled follows those tables. For a partial redraw, ChangedBoxes finds the
 * source areas that differ and SpanReading turns their columns and rows into the destination
 * ranges to draw. Nothing is kept between calls.
 */
#include "platform/window/presenter.h"

#include <algorithm>
#include <cmath>

namespace ragy {
namespace {

// The screen's 320x200 pixels as the monitor showed them: 320x240 units of 4:3.
constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Mixes two channels in one multiplication, as each masked byte has 8 free bits above it: the
// largest sum, 255 * 256 = 65280, still fits 16 bits, so no channel carries into its neighbour. A
// weight of 256 gives exactly `b`.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
  if (weight == 0 || a == b) return a;
  const std::uint32_t w = static_cast<std::uint32_t>(weight);
  const std::uint32_t v = 256 - w;
  const std::uint32_t evenBytes = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t oddBytes = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return evenBytes | oddBytes;
}

}  // namespace

Box PictureBox(int drawableWidth, int drawableHeight, bool squarePixels) {
  const int aspectW = squarePixels ? 16 : 4;
  const int aspectH = squarePixels ? 10 : 3;
  int w = drawableWidth;
  int h = static_cast<int>(static_cast<long long>(w) * aspectH / aspectW);
  if (h > drawableHeight) {
    h = drawableHeight;
    w = static_cast<int>(static_cast<long long>(h) * aspectW / aspectH);
  }
  const int unitW = squarePixels ? kWidth : 5 * kWidth;
  const int unitH = squarePixels ? kHeight : 6 * kHeight;
  const int k = std::min(drawableWidth / unitW, drawableHeight / unitH);
  // The whole multiple wins if it reaches nine tenths of the fitted height. At 1700x1300 in 4:3
  // the fit is 1700x1275, and 1600x1200 is taken since 12000 >= 11475; at 1920x1080 k is 0 and the
  // fit of 1440x1080 stays.
  if (k >= 1 && 10 * k * unitH >= 9 * h) {
    w = k * unitW;
    h = k * unitH;
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

WindowLayout LayOut(int drawableWidth, int drawableHeight, bool squarePixels, bool answers, int noticeRoom) {
  // A sixth of the height, and at least enough for a legible letter.
  const int strip = answers ? std::min(drawableHeight / 2, std::max(drawableHeight / 6, 40)) : 0;
  const int above = std::max(drawableHeight - strip, 0);
  const int room = std::clamp(noticeRoom, 0, above / 2);
  WindowLayout layout;
  layout.picture = PictureBox(drawableWidth, std::max(above - room, 1), squarePixels);
  // Centred in all the height above the buttons as far as the notice's room allows.
  Box& p = layout.picture;
  // With 1000 pixels above the buttons, a room of 100 and a picture 850 high, the centre would be
  // 75, but the limit is 50; the notice then gets the 100 pixels from 900 on.
  p.y = std::clamp((above - p.h) / 2, 0, std::max(above - room - p.h, 0));
  if (room > 0) layout.notice = {0, p.y + p.h, drawableWidth, std::max(above - p.y - p.h, 0)};
  if (!answers) return layout;
  // For a 1600x1200 drawable the strip is 200 high, the gap 25 and each button 450x150, with the
  // left edges at 325 and 825.
  const int gap = std::max(strip / 8, 2);
  const int h = strip - 2 * gap;
  const int w = std::min(3 * h, drawableWidth / 2 - 2 * gap);
  const int y = drawableHeight - strip + gap;
  layout.yes = {drawableWidth / 2 - gap - w, y, w, h};
  layout.no = {drawableWidth / 2 + gap, y, w, h};
  return layout;
}

// Division rounded up: 320 to 1000 gives 4 (1280 pixels), and 320 to 1600 gives exactly 5.
int PreScale(int source, int dest) { return std::max(1, (dest + source - 1) / source); }

std::vector<Tap> AxisTaps(int source, int dest) {
  const int pre = PreScale(source, dest);
  const int enlarged = source * pre;
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(dest, 0)));
  for (int d = 0; d < dest; ++d) {
    // The centre of destination pixel d, in pixels of the enlarged picture.
    const double u = (d + 0.5) * enlarged / dest - 0.5;
    int i0 = static_cast<int>(std::floor(u));
    double frac = u - i0;
    if (i0 < 0) i0 = 0, frac = 0;
    const int i1 = std::min(i0 + 1, enlarged - 1);
    Tap& t = taps[static_cast<std::size_t>(d)];
    t.first = std::min(i0, enlarged - 1) / pre;
    t.second = i1 / pre;
    // From 320 to 480 the picture is first doubled to 640. Destination pixel 0 reads source 0
    // alone, pixel 1 lies at u = 1.5 and takes half of 0 and half of 1 (weight 128), and pixel 2
    // reads source 1 alone.
    t.weight = t.first == t.second ? 0 : static_cast<int>(std::lround(frac * 256));
    // A weight that rounds to 0 must not leave a second pixel named, or SpanReading would count a
    // pixel that is not drawn.
    if (t.weight == 0) t.second = t.first;
  }
  return taps;
}

void DrawScaled(const PackedPicture& source, const std::vector<Tap>& xs, const std::vector<Tap>& ys,
                Box region, std::uint32_t* target, int pitch) {
  // Each source row is scaled across once; a destination row then copies one such row, or
  // blends two where it straddles a border. Consecutive source rows differ in parity, so the
  // two rows a blend needs never share a slot.
  std::vector<std::uint32_t> scaled[2];
  // No source row is -1, so the first use of either slot fills it.
  int cached[2] = {-1, -1};
  const auto across = [&](int sy) -> const std::uint32_t* {
    const int slot = sy & 1;
    if (cached[slot] != sy) {
      const std::uint32_t* in = source.pixels.data() + static_cast<std::size_t>(sy) * source.width;
      scaled[slot].resize(static_cast<std::size_t>(region.w));
      for (int x = 0; x < region.w; ++x) {
        const Tap& t = xs[static_cast<std::size_t>(region.x + x)];
        scaled[slot][static_cast<std::size_t>(x)] = Blend(in[t.first], in[t.second], t.weight);
      }
      cached[slot] = sy;
    }
    return scaled[slot].data();
  };
  for (int y = region.y; y < region.y + region.h; ++y) {
    std::uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * pitch + region.x;
    const Tap& t = ys[static_cast<std::size_t>(y)];
    // Equal taps mean an equal row, so the one just drawn is copied. The region's first row is
    // excluded, because the row above it was not drawn by this call.
    if (y > region.y && t == ys[static_cast<std::size_t>(y - 1)]) {
      std::copy_n(out - pitch, region.w, out);
    } else if (t.weight == 0) {
      std::copy_n(across(t.first), region.w, out);
    } else {
      const std::uint32_t* upper = across(t.first);
      const std::uint32_t* lower = across(t.second);
      for (int x = 0; x < region.w; ++x) out[x] = Blend(upper[x], lower[x], t.weight);
    }
  }
}

// The binary searches need `first` and `second` never to fall along the taps, as AxisTaps makes
// them. In the 320 to 480 case, source pixel 1 alone gives [1, 3).
Span SpanReading(const std::vector<Tap>& taps, int first, int last) {
  const auto begin =
      std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < first; });
  const auto end = std::partition_point(begin, taps.end(), [&](const Tap& t) { return t.first <= last; });
  return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
}

std::vector<Box> ChangedBoxes(const PackedPicture& before, const PackedPicture& after, int bandRows) {
  std::vector<Box> boxes;
  Box run;
  bool inRun = false;
  int runRight = 0;
  // `bandRows` must be above 0 for the loop to advance; the last band may be shorter. With bands
  // of 8, changes in rows 10 and 20 make one box from row 8, 16 rows high.
  for (int band = 0; band < after.height; band += bandRows) {
    const int rows = std::min(bandRows, after.height - band);
    int left = after.width;
    int right = -1;
    for (int y = band; y < band + rows; ++y) {
      const std::uint32_t* a = before.pixels.data() + static_cast<std::size_t>(y) * after.width;
      const std::uint32_t* b = after.pixels.data() + static_cast<std::size_t>(y) * after.width;
      if (std::equal(a, a + after.width, b)) continue;
      for (int x = 0; x < after.width; ++x) {
        if (a[x] != b[x]) left = std::min(left, x), right = std::max(right, x);
      }
    }
    if (right < 0) {
      if (inRun) boxes.push_back({run.x, run.y, runRight - run.x + 1, band - run.y});
      inRun = false;
      continue;
    }
    if (!inRun) {
      run = {left, band, 0, 0};
      runRight = right;
      inRun = true;
    } else {
      run.x = std::min(run.x, left);
      runRight = std::max(runRight, right);
    }
  }
  // A run that reaches the last band has no unchanged band after it to close it.
  if (inRun) boxes.push_back({run.x, run.y, runRight - run.x + 1, after.height - run.y});
  return boxes;
}

}  // namespace ragy
