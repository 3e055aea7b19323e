#include "platform/window/window_front_end.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

#include "platform/control.h"
#include "platform/window/key_translation.h"

namespace ragy {
namespace {

// The pace of a replay at speed 1: eight keys a second.
constexpr auto kReplayKeyInterval = std::chrono::milliseconds(125);
// The longest wait for an event. Any event, and SIGINT or SIGTERM, ends the wait at once;
// the timeout is a safety net only. Every wake-up costs SDL's look at the X connection,
// about 60 microseconds, so waking ten times a second keeps a waiting program near 0 %.
constexpr int kWaitMs = 100;

std::filesystem::path PicturesDir() {
  const char* dir = std::getenv("XDG_PICTURES_DIR");
  std::error_code ec;
  if (dir && *dir && std::filesystem::is_directory(dir, ec)) return dir;
  return ".";
}

// The input method makes libX11 parse the locale's whole Compose table at every start, some
// 15 ms, unless it may keep a compiled copy: it does so in $XCOMPOSECACHE, or in
// ~/.compose-cache when that folder exists. A player who has neither gets a folder of the
// game's own cache; libX11 checks its owner and mode itself (and keeps no cache for root).
void OfferComposeCache() {
  if (std::getenv("XCOMPOSECACHE")) return;
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (home && *home && std::filesystem::is_directory(std::filesystem::path(home) / ".compose-cache", ec))
    return;
  std::filesystem::path dir;
  if (const char* cache = std::getenv("XDG_CACHE_HOME");
      cache && std::filesystem::path(cache).is_absolute()) {
    dir = cache;
  } else if (home && std::filesystem::path(home).is_absolute()) {
    dir = std::filesystem::path(home) / ".cache";
  } else {
    return;
  }
  dir /= "ragyinta/compose";
  std::filesystem::create_directories(dir, ec);
  if (ec) return;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  if (!ec) setenv("XCOMPOSECACHE", dir.c_str(), 0);
}

}  // namespace

std::int32_t LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const int seconds = std::min(local.tm_sec, 59);  // a leap second counts as the one before
  return ((local.tm_hour * 60 + local.tm_min) * 60 + seconds) * 100 +
         static_cast<int>(now.tv_nsec / 10'000'000);
}

WindowFrontEnd::WindowFrontEnd(ScreenWindow& window, const Options& options, const Script* replay,
                               Recorder* recorder)
    : window_(window), recorder_(recorder) {
  if (replay) {
    const auto interval =
        std::chrono::duration_cast<Replay::Clock::duration>(kReplayKeyInterval / options.replaySpeed);
    replay_.emplace(*replay, options.snapshots, interval);
  }
}

void WindowFrontEnd::Give(Keyboard& keyboard, const std::string& key) {
  if (recorder_) recorder_->Key(key);
  keyboard.Type(key);
}

void WindowFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  // The program has done all it had to do with the keys it was given: they can be written.
  if (recorder_) recorder_->Poll();
  window_.Show(video);
  int wait = kWaitMs;
  if (Replaying()) {
    const auto now = Replay::Clock::now();
    if (replay_->Step(now, video, [&](const std::string& key) { Give(keyboard, key); })) wait = 0;
    if (Replaying() && wait > 0) {
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(replay_->NextKeyDue() - now).count();
      wait = static_cast<int>(std::clamp<long long>(due, 0, kWaitMs));
    }
  }
  SDL_Event event;
  if (wait > 0) {
    if (!SDL_WaitEventTimeout(&event, wait)) return;  // nothing came: no second look
    Handle(event, keyboard, video);
  }
  while (SDL_PollEvent(&event)) Handle(event, keyboard, video);
}

void WindowFrontEnd::Handle(const SDL_Event& event, Keyboard& keyboard, const Video& video) {
  switch (event.type) {
    case SDL_QUIT:  // the close button, SIGINT or SIGTERM: the end, as by F12
      if (recorder_) recorder_->Note("the window was closed");
      throw EndRequest{0};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.Resized();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_.Exposed();
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
      if (enter && (k.mod & KMOD_ALT)) {
        if (!event.key.repeat) window_.ToggleFullscreen();
        break;
      }
      if (k.scancode == SDL_SCANCODE_PRINTSCREEN) {
        if (event.key.repeat) break;
        try {
          for (const auto& path : window_.SaveScreenshot(video, PicturesDir()))
            std::cout << path.string() << "\n";
          std::cout.flush();
        } catch (const WindowError& e) {
          std::cerr << "ragyinta: screenshot: " << e.what() << "\n";
        }
        break;
      }
      if (Replaying()) break;  // live keys wait until the replay is over
      if (const auto key = KeyOfScancode(k.scancode, k.mod)) Give(keyboard, *key);
      break;
    }
    case SDL_TEXTINPUT:
      if (Replaying()) break;
      for (const std::string& key : KeysOfText(event.text.text)) Give(keyboard, key);
      break;
    default:
      break;
  }
}

std::int32_t WindowFrontEnd::TimeOfDay() {
  const std::int32_t now = Replaying() ? replay_->TimeOfDay() : LocalTimeOfDay();
  if (recorder_) recorder_->Reading(now);
  return now;
}

std::unique_ptr<WindowRun> WindowRun::Open(const Options& options, const Script* replay, int& status) {
  std::unique_ptr<WindowRun> run(new WindowRun);
  if (options.record) {
    run->recordFile_.open(*options.record, std::ios::binary | std::ios::trunc);
    if (!run->recordFile_) {
      std::cerr << "ragyinta: " << options.record->string() << ": cannot write the recording\n";
      status = 2;
      return nullptr;
    }
    run->lostNotice_ =
        options.record->string() + ": the recording is lost (it cannot be written); the game goes on";
    run->recorder_ = std::make_unique<Recorder>(run->recordFile_, [r = run.get()] {
      std::cerr << "ragyinta: " << r->lostNotice_ << "\n";
      if (r->frontEnd_) r->frontEnd_->ShowNotice(r->lostNotice_);
    });
    run->recorder_->Note("ragyinta: a recorded run; play it with --script FILE, in a window or --headless");
  }
  OfferComposeCache();
  try {
    run->window_ = std::make_unique<ScreenWindow>(
        WindowSettings{options.squarePixels, options.fullscreen, options.scale});
  } catch (const WindowError& e) {
    std::cerr << "ragyinta: cannot open a window: " << e.what()
              << "\nragyinta: without a display, play a script with --headless --script FILE\n";
    status = 1;
    return nullptr;
  }
  run->frontEnd_ = std::make_unique<WindowFrontEnd>(*run->window_, options, replay, run->recorder_.get());
  if (run->recorder_ && run->recorder_->Lost()) run->frontEnd_->ShowNotice(run->lostNotice_);
  return run;
}

int WindowRun::Finish(int status) {
  finished_ = true;
  if (!recorder_) return status;
  recorder_->Poll();  // the keys given since the program's last poll, such as the F12 that ended it
  recordFile_.close();
  if (!recordFile_) recorder_->Lose();
  // A run whose recording was asked for and lost has not ended as it should.
  return recorder_->Lost() && status == 0 ? 1 : status;
}

WindowRun::~WindowRun() {
  if (!finished_ && recorder_) recorder_->Poll();
}

}  // namespace ragy
