#include "platform/window/screen_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/headless/snapshot.h"

namespace ragy {
namespace {

SDL_Surface* Drawn(SDL_Surface* surface, SDL_Surface* staging) { return staging ? staging : surface; }

// The window's size at a whole scale: the largest that leaves a margin on the desktop.
SDL_Point StartSize(const WindowSettings& s) {
  const int unitH = s.squarePixels ? 200 : 240;
  int scale = s.scale;
  if (scale == 0) {
    SDL_Rect desk{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &desk);
    scale = std::max(1, std::min(desk.w * 9 / 10 / 320, desk.h * 9 / 10 / unitH));
  }
  return {320 * scale, unitH * scale};
}

// A name that no file has yet with any of the suffixes: ragyinta-YYYYMMDD-HHMMSS[-N].
std::filesystem::path FreeName(const std::filesystem::path& dir, const std::vector<std::string>& suffixes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ragyinta-%Y%m%d-%H%M%S", &local);
  for (int n = 1;; ++n) {
    std::string name = stamp;
    if (n > 1) name += "-" + std::to_string(n);
    const bool taken = std::any_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
      return std::filesystem::exists(dir / (name + suffix));
    });
    if (!taken) return dir / name;
  }
}

}  // namespace

ScreenWindow::ScreenWindow(const WindowSettings& settings) : squarePixels_(settings.squarePixels) {
  // The window's own surface, drawn by the processor: under X11 no OpenGL stack is loaded
  // (it costs ~100 MiB and tens of milliseconds at start). SDL_FRAMEBUFFER_ACCELERATION=1
  // in the environment still selects a GPU-presented one. A puzzle waiting for a key has no
  // reason to keep the screen saver away.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Ragyinta", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowError(SDL_GetError());
  const SDL_Point size = StartSize(settings);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ =
      SDL_CreateWindow("Ragyinta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
  if (!window_) {
    const WindowError error(SDL_GetError());
    SDL_Quit();
    throw error;
  }
  SDL_SetWindowMinimumSize(window_, 320, settings.squarePixels ? 200 : 240);
}

ScreenWindow::~ScreenWindow() {
  SDL_FreeSurface(staging_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void ScreenWindow::Resized() {
  surface_ = nullptr;
  redraw_ = true;
}

void ScreenWindow::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Resized();
}

// The surface to draw into, got again after a change of size. Its size is the drawable's,
// in pixels, which on a HiDPI display is larger than the window's size in units.
bool ScreenWindow::Target() {
  if (surface_) return true;
  surface_ = SDL_GetWindowSurface(window_);
  SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (surface_ && surface_->format->BytesPerPixel != 4) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
  }
  if (!surface_ || surface_->w < 1 || surface_->h < 1 ||
      (surface_->format->BytesPerPixel != 4 && !staging_)) {
    surface_ = nullptr;
    return false;
  }
  box_ = PictureBox(surface_->w, surface_->h, squarePixels_);
  xs_.clear();
  redraw_ = true;
  return true;
}

void ScreenWindow::Draw(const Box& region) {
  SDL_Surface* target = Drawn(surface_, staging_);
  auto* pixels = static_cast<std::uint32_t*>(target->pixels);
  const int pitch = target->pitch / 4;
  DrawScaled(shown_, xs_, ys_, region, pixels + static_cast<std::ptrdiff_t>(box_.y) * pitch + box_.x, pitch);
  if (staging_) {
    SDL_Rect r{box_.x + region.x, box_.y + region.y, region.w, region.h};
    SDL_BlitSurface(staging_, &r, surface_, &r);
  }
}

void ScreenWindow::Show(const Video& video) {
  if (!redraw_ && video.version == shownVersion_ && !shown_.pixels.empty()) return;
  if (!Target()) return;
  SDL_Surface* target = Drawn(surface_, staging_);

  const IndexedPicture picture = PictureOf(video);
  std::vector<std::uint32_t> colours;
  for (std::uint32_t rgb : picture.palette) {
    colours.push_back(SDL_MapRGB(target->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                 static_cast<Uint8>(rgb)));
  }
  PackedPicture next{picture.width, picture.height, std::vector<std::uint32_t>(picture.indices.size())};
  std::transform(picture.indices.begin(), picture.indices.end(), next.pixels.begin(),
                 [&](std::uint8_t index) { return colours[index]; });

  const bool sameSize = next.width == shown_.width && next.height == shown_.height;
  if (!sameSize || xs_.empty()) {
    xs_ = AxisTaps(next.width, box_.w);
    ys_ = AxisTaps(next.height, box_.h);
  }
  const bool whole = redraw_ || !sameSize;
  const std::vector<Box> changed = whole ? std::vector<Box>{} : ChangedBoxes(shown_, next, 8);
  shown_ = std::move(next);
  shownVersion_ = video.version;
  redraw_ = false;

  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  if (whole) {
    // Black around the picture, then the picture.
    const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect borders[] = {{0, 0, target->w, box_.y},
                                {0, box_.y + box_.h, target->w, target->h - box_.y - box_.h},
                                {0, box_.y, box_.x, box_.h},
                                {box_.x + box_.w, box_.y, target->w - box_.x - box_.w, box_.h}};
    SDL_FillRects(target, borders, 4, black);
    Draw({0, 0, box_.w, box_.h});
    if (staging_) SDL_BlitSurface(staging_, nullptr, surface_, nullptr);
  }
  std::vector<SDL_Rect> rects;
  for (const Box& b : changed) {
    const Span xs = SpanReading(xs_, b.x, b.x + b.w - 1);
    const Span ys = SpanReading(ys_, b.y, b.y + b.h - 1);
    const Box region{xs.begin, ys.begin, xs.end - xs.begin, ys.end - ys.begin};
    if (region.w <= 0 || region.h <= 0) continue;
    Draw(region);
    rects.push_back({box_.x + region.x, box_.y + region.y, region.w, region.h});
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

std::vector<std::filesystem::path> ScreenWindow::SaveScreenshot(const Video& video,
                                                                const std::filesystem::path& dir) {
  Show(video);
  if (!Target()) throw WindowError("the window shows nothing to save");
  const IndexedPicture original = PictureOf(video);
  const std::string size = std::to_string(original.width) + "x" + std::to_string(original.height);
  const std::filesystem::path base = FreeName(dir, {".png", "-" + size + ".png"});
  std::filesystem::path shownPath = base;
  shownPath += ".png";
  std::filesystem::path originalPath = base;
  originalPath += "-" + size + ".png";

  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_CreateRGBSurfaceWithFormat(0, box_.w, box_.h, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  SDL_Rect from{box_.x, box_.y, box_.w, box_.h};
  if (!rgb || SDL_BlitSurface(Drawn(surface_, staging_), &from, rgb.get(), nullptr) != 0) {
    throw WindowError(SDL_GetError());
  }
  if (!WriteNewRgbPng(shownPath, rgb->w, rgb->h, static_cast<const std::uint8_t*>(rgb->pixels), rgb->pitch))
    throw WindowError("cannot write " + shownPath.string());
  if (!WritePng(originalPath, original)) throw WindowError("cannot write " + originalPath.string());
  return {shownPath, originalPath};
}

}  // namespace ragy
