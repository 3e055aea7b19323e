#include "platform/window/screen_window.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/machine/font.h"
#include "platform/shared/snapshot.h"
#include "platform/window/pictures_dir.h"
#include "platform/window/surface_pages.h"
#include "platform/window/video_driver.h"
#include "platform/window/x_desktop.h"

namespace ragy {
namespace {

SDL_Surface* Drawn(SDL_Surface* surface, SDL_Surface* staging) { return staging ? staging : surface; }

void TerminateOnHangUp(int) { ::raise(SIGTERM); }

// Room kept for a window manager's title bar and frame until their size is known, once the
// window is shown.
constexpr int kTitleBarGuess = 48;
// How long the window manager is given to tell its frame before the window is shown; a manager
// that answers does so within a millisecond or two.
constexpr int kFrameWaitMs = 50;
// The threads that help take a new surface's pages: more only contend in the kernel.
constexpr int kPageHelpers = 2;
// Frames up to this much wider and taller than guessed are usual.
constexpr int kFrameSlack = 32;

// The window's size at a whole scale that fits the usable area of the desktop with its frame
// of `frameW` x `frameH` pixels; without --scale, the largest that leaves a margin. Never less
// than 640 pixels across: the 80-column text screen needs one screen pixel per font pixel.
SDL_Point StartSize(const WindowSettings& s, const SDL_Rect& desk, int frameW, int frameH) {
  const int unitH = s.squarePixels ? 200 : 240;
  int fitting = std::min((desk.w - frameW) / 320, (desk.h - frameH) / unitH);
  while (fitting > 2 && HeightWithNoticeRoom(unitH * fitting) > desk.h - frameH) --fitting;
  if (s.scale == 0 && s.remembered) {
    // As it was left, as far as it fits now, and never below the window's least size.
    const int minH = s.squarePixels ? 400 : 480;
    return {std::max(640, std::min(s.remembered->width, desk.w - frameW)),
            std::max(minH, std::min(s.remembered->height, desk.h - frameH))};
  }
  int scale = s.scale;
  if (scale == 0) scale = std::min(desk.w * 9 / 10 / 320, desk.h * 9 / 10 / unitH);
  scale = std::max(2, std::min(scale, fitting));
  // The picture at its whole scale, with the notice's room under it.
  return {320 * scale, HeightWithNoticeRoom(unitH * scale)};
}

SDL_Rect UsableBounds() {
  SDL_Rect desk{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &desk) != 0 || desk.w < 1 || desk.h < 1) desk = {0, 0, 1024, 768};
  return desk;
}

void SetIcon(SDL_Window* window, const IndexedPicture& icon) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  auto* px = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      px[y * (s->pitch / 4) + x] =
          0xFF000000u | icon.palette[icon.indices[static_cast<std::size_t>(y * icon.width + x)]];
    }
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

// Sizes the window for the desktop's usable area with `frame` around it, and puts it whole on
// that area, frame and title bar included, centred where there is room. Only what differs is
// asked for: SDL waits for the window system to confirm each change, and a change to what
// already is never comes, which holds the start for a tenth of a second.
void FitOnDesk(SDL_Window* window, const WindowSettings& settings, const SDL_Rect& desk,
               const FrameWidths& frame) {
  const SDL_Point size = StartSize(settings, desk, frame.left + frame.right, frame.top + frame.bottom);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w != size.x || h != size.y) SDL_SetWindowSize(window, size.x, size.y);
  const int outerW = size.x + frame.left + frame.right, outerH = size.y + frame.top + frame.bottom;
  const int x = desk.x + std::max(0, (desk.w - outerW) / 2) + frame.left;
  const int y = desk.y + std::max(0, (desk.h - outerH) / 2) + frame.top;
  int nowX = 0, nowY = 0;
  SDL_GetWindowPosition(window, &nowX, &nowY);
  if (nowX != x || nowY != y) SDL_SetWindowPosition(window, x, y);
}

// Draws the glyphs of `text` (code page bytes) scaled by `scale`, from (x, y) of `target`.
void DrawText(SDL_Surface* target, const std::string& text, int x, int y, int scale, Uint32 colour) {
  for (const char ch : text) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(ch));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (!(glyph[static_cast<std::size_t>(row)] & (0x80 >> col))) continue;
        const SDL_Rect dot{x + col * scale, y + row * scale, scale, scale};
        SDL_FillRect(target, &dot, colour);
      }
    }
    x += 8 * scale;
  }
}

}  // namespace

ScreenWindow::ScreenWindow(const WindowSettings& settings)
    : squarePixels_(settings.squarePixels), settings_(settings) {
  // The window's own surface, drawn by the processor: under X11 no OpenGL stack is loaded
  // (it costs ~100 MiB and tens of milliseconds at start). SDL_FRAMEBUFFER_ACCELERATION=1
  // in the environment still selects a GPU-presented one. A puzzle waiting for a key has no
  // reason to keep the screen saver away.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_APP_NAME, "Ragyinta", SDL_HINT_DEFAULT);
  // The close button comes as the window's own event, apart from SIGINT and SIGTERM (SDL_QUIT):
  // at the name entry it asks first.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  std::vector<std::string_view> compiled;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) compiled.emplace_back(SDL_GetVideoDriver(i));
  if (const std::string drivers = DriversWithoutUnreachableWayland(
          compiled, std::getenv("SDL_VIDEODRIVER"), std::getenv("WAYLAND_SOCKET"),
          std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
      !drivers.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_DEFAULT);
  guard_ = std::make_unique<XErrorGuard>();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowError(SDL_GetError());
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && !VideoDriverUsable(driver, std::getenv("SDL_VIDEODRIVER"))) {
    SDL_Quit();
    throw WindowError("no display to show it on (only SDL's " + std::string(driver) +
                      " driver, which shows nothing)");
  }
  HangUpAsTerminate();
  desk_ = UsableBounds();
  const SDL_Rect& desk = desk_;
  const SDL_Point size = StartSize(settings, desk, 0, kTitleBarGuess);
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  title_ = "ragyinta";
  window_ = SDL_CreateWindow(title_.c_str(), desk.x + std::max(0, (desk.w - size.x) / 2),
                             desk.y + std::max(kTitleBarGuess, (desk.h - size.y) / 2), size.x, size.y, flags);
  if (!window_) {
    const WindowError error(SDL_GetError());
    RestoreHangUp();
    SDL_Quit();
    throw error;
  }
  guard_->Watch(window_);
  SDL_SetWindowMinimumSize(window_, 640, settings.squarePixels ? 400 : 480);
  // The game's own lit lamp, whether or not the icon theme has it installed.
  if (settings.icon.width > 0) SetIcon(window_, settings.icon);
  // Sized, placed and made fullscreen while still hidden, with the manager's frame asked for
  // first: the window is mapped once, as it stays, and only with its first picture (Show).
  // Without an answer the room guessed for the frame holds, and KeepOnDesk mends it once the
  // frame is known.
  FrameWidths frame{kTitleBarGuess, 0, 0, 0};
  if (!HasWindowManager(window_)) {
    frame = {};
  } else {
    // While the manager answers, the surface at the window's present size has its pages taken,
    // where no frame of a usual width changes that size (nor the guess it was made with): the
    // first picture is then drawn sooner.
    const SDL_Point bare = StartSize(settings, desk, 0, 0);
    const SDL_Point framed = StartSize(settings, desk, kFrameSlack, kTitleBarGuess + kFrameSlack);
    const bool sizeStays = !settings.fullscreen && bare.x == framed.x && bare.y == framed.y;
    std::thread pages;
    SDL_Surface* surface = sizeStays ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface && surface->pixels) {
      pagesTaken_ = surface->pixels;
      try {
        pages = std::thread(TakePagesAtOnce, surface->pixels,
                            static_cast<std::size_t>(surface->pitch) * static_cast<std::size_t>(surface->h),
                            kPageHelpers - 1);
      } catch (const std::system_error&) {
        pagesTaken_ = nullptr;  // taken when the picture is first drawn
      }
    }
    const auto told = FrameBeforeShown(window_, kFrameWaitMs);
    if (pages.joinable()) pages.join();
    if (told) frame = *told;
  }
  FitOnDesk(window_, settings, desk, frame);
  // Fullscreen as Alt+Enter makes it, so that it works with or without a manager. A window
  // that cannot be made so stays a window, and says why.
  if (std::string error; settings.fullscreen && !ToggleFullscreen(error)) fullscreenRefused_ = error;
  opened_ = Remembered();
}

ScreenWindow::~ScreenWindow() {
  // A connection that is gone takes no more requests, and SDL would wait without end for the
  // answer to the window's destruction: what it holds goes with the process, which ends now.
  if (guard_ && guard_->ConnectionLost()) {
    RestoreHangUp();
    return;
  }
  SDL_FreeSurface(staging_);
  if (hand_) SDL_FreeCursor(hand_);
  SDL_DestroyWindow(window_);
  // A window destroyed from outside answers its destruction with an error, and SDL's second
  // connection its wake-up messages to the window: they must come in while the guard still
  // drops them, up to the closing of both connections.
  if (guard_) guard_->Settle();
  RestoreHangUp();
  SDL_Quit();
  guard_.reset();
}

void ScreenWindow::HangUpAsTerminate() {
  // Closing the terminal that started the game asks it to end, as SIGTERM does: SDL's handler
  // of SIGTERM turns it into a quit event. A SIGHUP that the caller ignores (nohup) stays so.
  // SDL's handler hears only those two, so SIGHUP raises SIGTERM.
  struct sigaction term {};
  if (::sigaction(SIGTERM, nullptr, &term) != 0 || ::sigaction(SIGHUP, nullptr, &hangUp_) != 0) return;
  if ((hangUp_.sa_flags & SA_SIGINFO) || hangUp_.sa_handler != SIG_DFL) return;
  if ((term.sa_flags & SA_SIGINFO) || term.sa_handler == SIG_DFL || term.sa_handler == SIG_IGN) return;
  struct sigaction hangUp {};
  hangUp.sa_handler = &TerminateOnHangUp;
  sigemptyset(&hangUp.sa_mask);
  hangUp.sa_flags = SA_RESTART;
  hangUpSet_ = ::sigaction(SIGHUP, &hangUp, nullptr) == 0;
}

void ScreenWindow::RestoreHangUp() {
  // SDL takes its handler of SIGTERM away at its end: SIGHUP goes back to what it was first.
  if (hangUpSet_) ::sigaction(SIGHUP, &hangUp_, nullptr);
  hangUpSet_ = false;
}

void ScreenWindow::KeepOnDesk() {
  if (frameSeen_ || ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0)
    return;
  frameSeen_ = true;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  const bool fits = x - left >= desk_.x && y - top >= desk_.y && x + w + right <= desk_.x + desk_.w &&
                    y + h + bottom <= desk_.y + desk_.h;
  if (!fits) {
    FitOnDesk(window_, settings_, desk_, FrameWidths{top, left, bottom, right});
    opened_ = Remembered();
  }
}

void ScreenWindow::MapOnce() {
  if (mapped_) return;
  mapped_ = true;
  SDL_ShowWindow(window_);
}

void ScreenWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

void ScreenWindow::SetHand(bool hand) {
  if (hand == handShown_) return;
  if (hand && !hand_) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  handShown_ = hand;
  SDL_SetCursor(hand && hand_ ? hand_ : SDL_GetDefaultCursor());
}

void ScreenWindow::ShowAnswers(bool shown) {
  if (shown == answers_) return;
  answers_ = shown;
  Resized();
}

void ScreenWindow::ShowNotice(const std::string& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  Resized();
}

ScreenWindow::Hit ScreenWindow::HitAt(int x, int y) const {
  if (!surface_ || shown_.width < 1) return {};
  // Window units to the drawable's pixels, which differ on a HiDPI display.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const long long px = w > 0 ? static_cast<long long>(x) * surface_->w / w : x;
  const long long py = h > 0 ? static_cast<long long>(y) * surface_->h / h : y;
  const auto inside = [&](const Box& b) {
    return px >= b.x && px < b.x + b.w && py >= b.y && py < b.y + b.h;
  };
  if (answers_ && inside(layout_.yes)) return {Hit::On::kYes};
  if (answers_ && inside(layout_.no)) return {Hit::On::kNo};
  if (!inside(box_)) return {};
  return {Hit::On::kPicture, static_cast<int>((px - box_.x) * shown_.width / box_.w),
          static_cast<int>((py - box_.y) * shown_.height / box_.h)};
}

void ScreenWindow::DrawAnswers(SDL_Surface* target) {
  const Uint32 face = SDL_MapRGB(target->format, 0xAA, 0xAA, 0xAA);
  const Uint32 edge = SDL_MapRGB(target->format, 0xFF, 0xFF, 0xFF);
  const Uint32 ink = SDL_MapRGB(target->format, 0, 0, 0xAA);
  for (const auto& [box, letter] : {std::pair{layout_.yes, "I"}, std::pair{layout_.no, "N"}}) {
    const SDL_Rect outer{box.x, box.y, box.w, box.h};
    const SDL_Rect inner{box.x + 2, box.y + 2, box.w - 4, box.h - 4};
    SDL_FillRect(target, &outer, edge);
    SDL_FillRect(target, &inner, face);
    const int scale = std::max(1, std::min(box.w, box.h) * 6 / 10 / 8);
    DrawText(target, letter, box.x + (box.w - 8 * scale) / 2, box.y + (box.h - 8 * scale) / 2, scale, ink);
  }
}

void ScreenWindow::DrawNotice(SDL_Surface* target) {
  // The light red of the page's notices, from the game's palette.
  const Uint32 ink = SDL_MapRGB(target->format, 0xFF, 0x55, 0x55);
  const Box box = NoticeBox();
  const SDL_Rect back{box.x, box.y, box.w, box.h};
  SDL_FillRect(target, &back, SDL_MapRGB(target->format, 0, 0, 0));
  const int scale = noticeLines_.scale;
  for (std::size_t i = 0; i < noticeLines_.lines.size(); ++i) {
    const std::string& line = noticeLines_.lines[i];
    const int width = static_cast<int>(line.size()) * 8 * scale;
    DrawText(target, line, box.x + std::max(0, (box.w - width) / 2),
             box.y + noticeLines_.LineTop(static_cast<int>(i)), scale, ink);
  }
}

Box ScreenWindow::NoticeBox() const {
  // A notice too long for its room, even at the smallest glyphs, reaches up over the picture.
  Box box = layout_.notice;
  const int height = noticeLines_.Height();
  if (height > box.h) {
    box.y = std::max(0, box.y + box.h - height);
    box.h = height;
  }
  return box;
}

void ScreenWindow::Resized() {
  surface_ = nullptr;
  redraw_ = true;
}

bool ScreenWindow::ToggleFullscreen(std::string& error) {
  // A window that covers the display by itself gives its place back by itself, even when a
  // window manager has come since.
  if (ownFullscreen_ || !HasWindowManager(window_)) {
    // Nothing would change on the screen: the window covers the display itself, and gives
    // back its place and size after.
    if (ownFullscreen_) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
      SDL_Rect display{0, 0, 0, 0};
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) {
        error = SDL_GetError();
        return false;
      }
      SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    ownFullscreen_ = !ownFullscreen_;
    Resized();
    return true;
  }
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Rect before = windowed_;
  if (!full) SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    error = SDL_GetError();
    windowed_ = before;
    return false;
  }
  Resized();
  return true;
}

RememberedWindow ScreenWindow::Remembered() const {
  const bool full = ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  RememberedWindow now{windowed_.w, windowed_.h, full, settings_.palette};
  if (!full) SDL_GetWindowSize(window_, &now.width, &now.height);
  return now;
}

// The surface to draw into, got again after a change of size. Its size is the drawable's,
// in pixels, which on a HiDPI display is larger than the window's size in units.
bool ScreenWindow::Target() {
  if (surface_) return true;
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ && surface_->pixels && surface_->pixels != pagesTaken_) {
    // A new surface: its pages are all taken before the picture is drawn into it.
    pagesTaken_ = surface_->pixels;
    TakePagesAtOnce(surface_->pixels,
                    static_cast<std::size_t>(surface_->pitch) * static_cast<std::size_t>(surface_->h),
                    kPageHelpers);
  }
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
  layout_ = LayOut(surface_->w, surface_->h, squarePixels_, answers_, NoticeRoom(surface_->h));
  noticeLines_ = FitNotice(notice_, surface_->w, surface_->h, layout_.notice.h);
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
  KeepOnDesk();
  // A change of size that came with no event of its own (leaving fullscreen with no window
  // manager) still gets the picture drawn at the new size.
  if (surface_) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w != surface_->w || h != surface_->h) Resized();
  }
  if (!redraw_ && video.version == shownVersion_ && !shown_.pixels.empty()) return;
  if (!Target()) {
    MapOnce();
    return;
  }
  SDL_Surface* target = Drawn(surface_, staging_);

  const IndexedPicture picture = PictureOf(video, settings_.palette);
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
    // Only the four borders are filled, so that the picture inside them is drawn once.
    const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
    const SDL_Rect borders[] = {{0, 0, target->w, box_.y},
                                {0, box_.y + box_.h, target->w, target->h - box_.y - box_.h},
                                {0, box_.y, box_.x, box_.h},
                                {box_.x + box_.w, box_.y, target->w - box_.x - box_.w, box_.h}};
    SDL_FillRects(target, borders, 4, black);
    if (answers_) DrawAnswers(target);
    Draw({0, 0, box_.w, box_.h});
    // After the picture: a notice too long for its room reaches over it.
    if (!noticeLines_.lines.empty()) DrawNotice(target);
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
  if (const Box notice = NoticeBox();
      !rects.empty() && notice.y < box_.y + box_.h && !noticeLines_.lines.empty()) {
    DrawNotice(target);
    if (staging_) {
      SDL_Rect r{notice.x, notice.y, notice.w, notice.h};
      SDL_BlitSurface(staging_, &r, surface_, &r);
    }
    rects.push_back({notice.x, notice.y, notice.w, notice.h});
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (whole) {
    // The picture is ready in the window's surface: the window is shown and filled at once.
    MapOnce();
    SDL_UpdateWindowSurface(window_);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }
}

std::optional<std::vector<std::filesystem::path>> ScreenWindow::SaveScreenshot(
    const Video& video, const std::filesystem::path& dir, std::string& error) {
  Show(video);
  if (!Target()) {
    error = "the window shows nothing to save";
    return std::nullopt;
  }
  const IndexedPicture original = PictureOf(video);
  const std::string size = std::to_string(original.width) + "x" + std::to_string(original.height);
  const std::filesystem::path base = FreeScreenshotName(dir, {".png", "-" + size + ".png"});
  std::filesystem::path shownPath = base;
  shownPath += ".png";
  std::filesystem::path originalPath = base;
  originalPath += "-" + size + ".png";

  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_CreateRGBSurfaceWithFormat(0, box_.w, box_.h, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  // A notice that reaches over the picture (the English of F1, a long one in a small window) is
  // the window's, not the screen's: the picture is taken without it, and the notice drawn again.
  const bool covered = !noticeLines_.lines.empty() && NoticeBox().y < box_.y + box_.h;
  if (covered) {
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    Draw({0, 0, box_.w, box_.h});
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }
  SDL_Rect from{box_.x, box_.y, box_.w, box_.h};
  const bool taken = rgb && SDL_BlitSurface(Drawn(surface_, staging_), &from, rgb.get(), nullptr) == 0;
  if (!taken) error = SDL_GetError();
  if (covered) {
    redraw_ = true;
    Show(video);
  }
  if (!taken) return std::nullopt;
  if (!WriteNewRgbPng(shownPath, rgb->w, rgb->h, static_cast<const std::uint8_t*>(rgb->pixels), rgb->pitch,
                      error)) {
    return std::nullopt;
  }
  // The two pictures go together: without the second, the first is taken away again.
  if (!WriteNewPng(originalPath, original, error)) {
    std::error_code ec;
    std::filesystem::remove(shownPath, ec);
    return std::nullopt;
  }
  return std::vector<std::filesystem::path>{shownPath, originalPath};
}

}  // namespace ragy
