#pragma once

#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/machine/indexed_picture.h"
#include "platform/machine/video.h"
#include "platform/shared/shown_palette.h"
#include "platform/window/notice_lines.h"
#include "platform/window/presenter.h"
#include "platform/window/remembered_window.h"
#include "platform/window/x_error_guard.h"

namespace ragy {

struct WindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct WindowSettings {
  bool squarePixels = false;
  bool fullscreen = false;
  int scale = 0;        // the window is scale x 320x240 (320x200 with square pixels); 0: fit the desktop
  IndexedPicture icon;  // set on the window when it has pixels
  // The windowed size it had when it was last closed, taken where `scale` is 0.
  std::optional<RememberedWindow> remembered;
  Palette palette = Palette::kEga;  // the colours shown; screenshots' originals keep the game's
};

// The window that shows the screen. It draws into the window's own surface (shared memory
// under X11, no GPU stack to load) and brings to the display only the areas that changed.
class ScreenWindow {
 public:
  explicit ScreenWindow(const WindowSettings& settings);  // throws WindowError
  ~ScreenWindow();
  ScreenWindow(const ScreenWindow&) = delete;
  ScreenWindow& operator=(const ScreenWindow&) = delete;

  // Shows `video` if it changed since it was last shown or the window needs drawing again.
  void Show(const Video& video);
  // The window's content was lost (exposed) or its size changed: draw it whole at the next Show.
  void Exposed() { redraw_ = true; }
  void Resized();
  // Into fullscreen or out of it; false with `error` set when the window stays as it is.
  bool ToggleFullscreen(std::string& error);
  // Why a window asked for in fullscreen opened as a window, or "" when it did not.
  const std::string& FullscreenRefused() const { return fullscreenRefused_; }
  // The window as it is now, to open the same way next time: while fullscreen, the size it
  // had before.
  RememberedWindow Remembered() const;
  // The window as it was opened, before the player did anything to it.
  const RememberedWindow& Opened() const { return opened_; }
  // Writes the picture as the window shows it and the screen's own picture beside it, as PNG
  // files in `dir`; gives their paths, or std::nullopt with `error` set when they cannot be
  // written.
  std::optional<std::vector<std::filesystem::path>> SaveScreenshot(const Video& video,
                                                                   const std::filesystem::path& dir,
                                                                   std::string& error);

  // Where a point of the window (in window units, as mouse events give it) lies: on a pixel
  // of the screen's picture, on one of the answer buttons, or elsewhere.
  struct Hit {
    enum class On { kNothing, kPicture, kYes, kNo };
    On on = On::kNothing;
    int x = 0, y = 0;  // the screen's pixel, for kPicture
  };
  Hit HitAt(int x, int y) const;
  // The buttons for I and N under the picture, shown or taken away.
  void ShowAnswers(bool shown);
  // A notice for the player under the picture (UTF-8, a line in English and one in Hungarian),
  // or none when empty.
  void ShowNotice(const std::string& notice);
  void SetTitle(const std::string& title);
  // A hand over what a press acts on, else the ordinary pointer.
  void SetHand(bool hand);
  // Whether the window was destroyed from outside (a window manager's kill): the run ends.
  bool Lost() const { return guard_ && guard_->Lost(); }
  // What the run does when the connection to the display is lost (XErrorGuard).
  void OnConnectionLost(int (*lastWords)(void*), void* context) {
    if (guard_) guard_->OnConnectionLost(lastWords, context);
  }
  void GoOnIfLost(bool goOn) {
    if (guard_) guard_->GoOnIfLost(goOn);
  }
  bool ConnectionLost() const { return guard_ && guard_->ConnectionLost(); }
  // A raw event of the window system, for the window's destruction.
  void Look(const SDL_SysWMmsg* message) {
    if (guard_) guard_->Look(message);
  }

 private:
  // Once the window manager has told the size of its frame: the window is moved and made
  // smaller where, with the frame, it does not lie whole on the desktop.
  void KeepOnDesk();
  // The window is shown the first time it is drawn, with its picture ready to put in it.
  void MapOnce();
  // SIGHUP as SIGTERM, while SDL handles that one; and back.
  void HangUpAsTerminate();
  void RestoreHangUp();
  bool Target();
  void Draw(const Box& region);
  void DrawAnswers(SDL_Surface* target);
  void DrawNotice(SDL_Surface* target);
  // Where the notice's lines are drawn: its room under the picture, or more when they need it.
  Box NoticeBox() const;

  bool squarePixels_;
  WindowSettings settings_;
  SDL_Rect desk_{0, 0, 0, 0};  // the desktop's usable area
  bool frameSeen_ = false;
  bool mapped_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;    // the window's, valid until the size changes
  SDL_Surface* staging_ = nullptr;    // a 32-bit copy, only when the window's surface is not
  const void* pagesTaken_ = nullptr;  // the surface whose pages were all taken at once
  std::unique_ptr<XErrorGuard> guard_;
  SDL_Cursor* hand_ = nullptr;
  bool handShown_ = false;
  bool answers_ = false;
  std::string notice_;
  NoticeLines noticeLines_;
  bool ownFullscreen_ = false;  // covering the display by itself, with no window manager
  SDL_Rect windowed_{0, 0, 0, 0};
  RememberedWindow opened_;
  std::string title_;
  std::string fullscreenRefused_;
  struct sigaction hangUp_ {};  // SIGHUP's action before
  bool hangUpSet_ = false;
  bool redraw_ = true;
  std::uint64_t shownVersion_ = 0;
  PackedPicture shown_;
  WindowLayout layout_;
  Box& box_ = layout_.picture;
  std::vector<Tap> xs_, ys_;
};

}  // namespace ragy
