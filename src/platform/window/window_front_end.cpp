#include "platform/window/window_front_end.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "platform/host/control.h"
#include "platform/host/home_folder.h"
#include "platform/host/local_clock.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/platform.h"
#include "platform/shared/english_words.h"
#include "platform/shared/shown_palette.h"
#include "platform/shared/typed_keys.h"
#include "platform/window/key_translation.h"
#include "platform/window/pictures_dir.h"
#include "platform/window/session_bus.h"
#include "platform/window/window_title.h"

namespace ragy {
namespace {

// The pace of a replay at speed 1: eight keys a second.
// The longest wait for an event. Any event, and SIGINT or SIGTERM, ends the wait at once;
// the timeout is a safety net only. Every wake-up costs SDL's look at the X connection,
// about 60 microseconds, so waking ten times a second keeps a waiting program near 0 %.
constexpr int kWaitMs = 100;

// How long a notice stays.
constexpr auto kNoticeTime = std::chrono::seconds(6);

constexpr const char* kAbandonQuestion =
    "Another game still holds the table. Close again, F12 or Esc to quit now: this result will not be kept.\n"
    "Egy m\u00e1sik j\u00e1t\u00e9k m\u00e9g fogja a t\u00e1bl\u00e1t. \u00dajabb bez\u00e1r\u00e1s, F12 "
    "vagy Esc: kil\u00e9p\u00e9s most, \u00e9s ez az eredm\u00e9ny elv\u00e9sz.";

constexpr const char* kCloseQuestion =
    "Close the window again to quit without keeping this result; Enter keeps it.\n"
    "Z\u00e1rd be \u00fajra az ablakot a kil\u00e9p\u00e9shez, az eredm\u00e9ny n\u00e9lk\u00fcl; az Enter "
    "megtartja.";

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

// A window that could not be made fullscreen, as asked by `by`, in English and Hungarian.
std::string FullscreenNotice(const std::string& by, const std::string& error) {
  return "No fullscreen (" + by + "): " + error + "; the game goes on in a window" +
         "\nNincs teljes k\u00e9perny\u0151 (" + by + "): " + error +
         "; a j\u00e1t\u00e9k ablakban folytat\u00f3dik";
}

// The pad's clock: its repeats are timed on the steady clock.
GamepadKeys::Millis PadNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(ScreenWindow& window, const Options& options, const Script* replay,
                               Recorder* recorder)
    : window_(window), drive_(options.drive), recorder_(recorder) {
  if (replay) replay_.emplace(*replay, options.snapshots, Replay::KeyInterval(options.replaySpeed));
}

void WindowFrontEnd::Give(Keyboard& keyboard, const std::string& key) {
  if (recorder_) recorder_->Key(key);
  keyboard.Type(key);
}

void WindowFrontEnd::ShowStatus(const GameStatus& status) {
  status_ = status;
  window_.ShowAnswers(PointerKeys::ShowsAnswers(status));
  UpdateTitle();
}

void WindowFrontEnd::ShowNotice(const std::string& notice) { Notify(notice, Asks::kNothing); }

void WindowFrontEnd::Notify(const std::string& notice, Asks asks) {
  // A question no longer shown is not asked: a press on Kilép after another notice asks again.
  if (asks != Asks::kPress) {
    pointer_.ForgetQuestion();
    pad_.ForgetQuestion();
  }
  notice_ = notice;
  noticeAsks_ = asks;
  noticeEnds_ = Clock::now() + kNoticeTime;
  UpdateTitle();
}

void WindowFrontEnd::Offer(TableOffer offer) {
  offer_ = std::move(offer);
  Notify(offer_->Notice(), Asks::kOffer);
}

void WindowFrontEnd::AnswerOffer(Keyboard& keyboard, const Video& video) {
  if (noticeAsks_ != Asks::kSetAside) {
    Notify(offer_->Question(), Asks::kSetAside);
    return;
  }
  // Taken before the drive's lock is waited for: an F9 during the wait is not asked again.
  const TableOffer offer = std::move(*offer_);
  offer_.reset();
  std::filesystem::path aside;
  std::string error;
  const bool done =
      offer.setAside(aside, error, [&] { return WaitOutside(keyboard, video, Platform::kWaitingNotice); });
  const std::string said = !done           ? "the table was not set aside: " + error
                           : aside.empty() ? "nothing was set aside: the table needed none by then"
                                           : "the damaged table was set aside as " + aside.string();
  std::cerr << "ragyinta: " << said << "\n";
  if (recorder_) recorder_->Note(said);
  Notify(done ? TableOffer::Done(aside) : TableOffer::Failed(error), Asks::kNothing);
}

void WindowFrontEnd::KeepOffer() {
  if (noticeAsks_ != Asks::kSetAside) return;
  Notify(TableOffer::Reminder(), Asks::kOffer);
  noticeEnds_ = Clock::time_point::max();
}

void WindowFrontEnd::UpdateTitle() {
  const bool answered = (noticeAsks_ == Asks::kPress && !pointer_.Asking() && !pad_.Asking()) ||
                        (noticeAsks_ == Asks::kClose && status_.awaiting != Awaiting::kLine);
  if (!notice_.empty() && (Clock::now() >= noticeEnds_ || answered)) {
    notice_.clear();
    noticeAsks_ = Asks::kNothing;
    // A question no longer shown is not asked: a press on Kilép much later asks again.
    pointer_.ForgetQuestion();
    pad_.ForgetQuestion();
    // The offer of a damaged table stands until it is taken: its reminder comes back.
    if (offer_) {
      notice_ = TableOffer::Reminder();
      noticeAsks_ = Asks::kOffer;
      noticeEnds_ = Clock::time_point::max();
    }
  }
  window_.SetTitle(WindowTitle(status_, notice_));
  // The overlay is the window's own, as the notice is: no screenshot or recording holds it. A
  // notice of the moment (or the offer of a damaged table, which stands) comes first.
  std::string shown = notice_;
  if (const std::string& english = english_ ? EnglishOfScreen() : std::string(); !english.empty()) {
    shown += (shown.empty() ? "" : "\n") + english;
  }
  window_.ShowNotice(shown);
}

const std::string& WindowFrontEnd::EnglishOfScreen() {
  if (!englishOf_ || englishOf_->first != status_.screen || englishOf_->second != status_.boardScreen) {
    englishOf_.emplace(status_.screen, status_.boardScreen);
    englishWords_ = EnglishLines(ReadInEnglish(status_.screen, status_.boardScreen));
  }
  return englishWords_;
}

void WindowFrontEnd::EndDuringWait(const char* how) {
  // The first ends the run once the result is written. The lock may be held for good: the
  // second says that ending now loses the result, and asks; the third, while that is shown,
  // ends the run.
  if (!closeHeld_) {
    closeHeld_ = true;
    return;
  }
  if (noticeAsks_ != Asks::kAbandon) {
    Notify(kAbandonQuestion, Asks::kAbandon);
    return;
  }
  if (recorder_) recorder_->Note(std::string(how) + " while the table was locked: the result is not kept");
  throw EndRequest{0};
}

void WindowFrontEnd::Close() {
  // During a wait for the drive the result is being written: the close ends the run once it is.
  if (waiting_) {
    EndDuringWait("the window was closed");
    return;
  }
  // At the name entry the result is in hand and not yet written: a close there drops it, so the
  // first one only says so. The question stands while its notice is shown.
  if (status_.awaiting == Awaiting::kLine && noticeAsks_ != Asks::kClose) {
    Notify(kCloseQuestion, Asks::kClose);
    return;
  }
  if (recorder_) recorder_->Note("the window was closed");
  throw EndRequest{0};
}

void WindowFrontEnd::EndIfLost() {
  if (!window_.Lost()) return;
  if (recorder_)
    recorder_->Note(window_.ConnectionLost() ? "the connection to the display was lost"
                                             : "the window was destroyed");
  throw EndRequest{0};
}

bool WindowFrontEnd::WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) {
  // The question of a second close stands for its time; then the wait's notice comes back.
  if (noticeAsks_ != Asks::kAbandon) {
    if (!waited_ || notice_ != notice) ShowNotice(notice);
    noticeEnds_ = Clock::now() + kNoticeTime;  // shown for as long as the wait lasts
  }
  waited_ = true;
  // The window is answered as at a poll, except that a close (or a window destroyed from
  // outside, or the display gone) waits until the work waited for is done.
  window_.GoOnIfLost(true);
  waiting_ = true;
  if (window_.ConnectionLost()) {
    // Nothing to show or answer any more; a signal is still heard, and the second gives up.
    if (!toldConnectionLost_) {
      toldConnectionLost_ = true;
      std::cerr << "ragyinta: the connection to the display was lost; the run ends once the work it waits "
                   "for is done (a second SIGINT or SIGTERM ends it at once)\n";
    }
    SDL_Delay(kWaitMs);
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0) {
      if (!closeHeld_) {
        closeHeld_ = true;
        continue;
      }
      if (recorder_)
        recorder_->Note("the run was ended by a signal while the table was locked: the result is not kept");
      waiting_ = false;
      window_.GoOnIfLost(false);
      throw EndRequest{0};
    }
  } else {
    window_.Show(video);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitMs)) {
      bool more = Handle(event, keyboard, video);
      while (more && SDL_PollEvent(&event)) more = Handle(event, keyboard, video);
    }
    UpdateTitle();
  }
  waiting_ = false;
  window_.GoOnIfLost(false);
  return true;
}

void WindowFrontEnd::Pump(Keyboard& keyboard, const Video& video) {
  if (waited_) {
    waited_ = false;
    if (notice_ == Platform::kWaitingNotice) {
      notice_.clear();
      UpdateTitle();
    }
  }
  window_.Show(video);
  gamepads_.Start();
  if (closeHeld_) {
    closeHeld_ = false;
    if (recorder_) recorder_->Note("the window was closed");
    throw EndRequest{0};
  }
  // The program has done all it had to do with the keys it was given: they can be written.
  // Written once the screen they led to is shown, a line tells a watcher that it may look.
  if (recorder_) recorder_->Poll();
  EndIfLost();
  // No key is waiting now: an event held back at the last poll goes first.
  if (held_) {
    const SDL_Event event = *held_;
    held_.reset();
    Handle(event, keyboard, video);
    if (!keyboard.Empty() || held_) return;
  }
  int wait = kWaitMs;
  if (Replaying()) {
    wait = replay_->StepAndWait(
        video, [&](const std::string& key) { Give(keyboard, key); }, kWaitMs);
  }
  // A held direction of a pad repeats on time.
  if (const auto due = pad_.RepeatDue(); due && !Replaying()) {
    wait = static_cast<int>(std::clamp<long long>(*due - PadNow(), 0, wait));
  }
  SDL_Event event;
  bool more = true;
  if (wait > 0) {
    if (!gamepads_.WaitEvent(event, wait)) {
      if (pad_.RepeatDue()) PadKeys(keyboard);
      UpdateTitle();  // a notice may have had its time
      EndIfLost();
      return;
    }
    more = Handle(event, keyboard, video);
  }
  while (more && SDL_PollEvent(&event)) more = Handle(event, keyboard, video);
  if (more && keyboard.Empty() && pad_.RepeatDue()) PadKeys(keyboard);
  EndIfLost();
}

void WindowFrontEnd::PadKeys(Keyboard& keyboard) {
  if (Replaying()) return;
  const GamepadKeys::Result result = pad_.Update(status_, gamepads_.State(), PadNow());
  // A press of the pad takes back a question of the pointer's, as another click does, and
  // the offer's.
  if (result.pressed) pointer_.ForgetQuestion();
  if (result.pressed && offer_) KeepOffer();
  if (result.question) {
    Notify(result.question, Asks::kPress);
  } else {
    UpdateTitle();  // the press may have taken a question back
  }
  for (const std::string& key : result.keys) Give(keyboard, key);
}

bool WindowFrontEnd::Press(Keyboard& keyboard) {
  const ScreenWindow::Hit hit = window_.HitAt(down_->x, down_->y);
  down_.reset();
  const bool asked = pointer_.Asking() || pad_.Asking();
  if (offer_) KeepOffer();
  PointerKeys::Result result;
  switch (hit.on) {
    case ScreenWindow::Hit::On::kPicture:
      result = pointer_.Press(status_, hit.x, hit.y);
      break;
    case ScreenWindow::Hit::On::kYes:
      result = pointer_.Press(status_, PointerKeys::Answer::kYes);
      break;
    case ScreenWindow::Hit::On::kNo:
      result = pointer_.Press(status_, PointerKeys::Answer::kNo);
      break;
    case ScreenWindow::Hit::On::kNothing:
      // Beside the picture: on no lamp, box or button, but a wait for any key ends there too.
      result = pointer_.Press(status_, -1, -1);
      break;
  }
  // A click takes back a question of the pad's, as another press of the pad does.
  pad_.ForgetQuestion();
  // The click that takes a question back does only that: it was aimed while the question was
  // shown, and switches no lamp. The second press on Felad or Kilép is the one that types.
  const bool confirms =
      result.keys.size() == 1 && (result.keys[0] == keys::kF10 || result.keys[0] == keys::kF12);
  if (asked && !result.question && !confirms) result.keys.clear();
  if (result.question) {
    Notify(result.question, Asks::kPress);
  } else {
    UpdateTitle();  // the press may have taken a question back
  }
  for (const std::string& key : result.keys) Give(keyboard, key);
  return true;
}

bool WindowFrontEnd::Handle(const SDL_Event& event, Keyboard& keyboard, const Video& video) {
  switch (event.type) {
    case SDL_QUIT:     // SIGINT, SIGTERM or SIGHUP (the close button comes as the window's own event)
      if (waiting_) {  // once the work waited for is done
        EndDuringWait("the run was ended by a signal");
        break;
      }
      if (recorder_) recorder_->Note("the window was closed");
      throw EndRequest{0};
    case SDL_SYSWMEVENT:
      window_.Look(event.syswm.msg);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.Resized();
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_.Exposed();
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) Close();
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A press counts where it went down, once it is let go without a swipe.
      if (event.button.button == SDL_BUTTON_LEFT && !Replaying())
        down_ = SDL_Point{event.button.x, event.button.y};
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT || !down_) break;
      if (Replaying() || PointerKeys::Swiped(event.button.x - down_->x, event.button.y - down_->y)) {
        down_.reset();
        break;
      }
      // Keys of an earlier press (or typed) still wait: the cursor and the screen they lead
      // to are not known yet. The press, and every event after it, waits for the next poll.
      if (!keyboard.Empty()) {
        held_ = event;
        return false;
      }
      return Press(keyboard);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      gamepads_.Manage(event);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      if (Replaying()) break;
      // As a mouse press: judged only by the screen as it stands, with no key waiting.
      if (!keyboard.Empty()) {
        held_ = event;
        return false;
      }
      gamepads_.Apply(event);
      PadKeys(keyboard);
      break;
    case SDL_MOUSEMOTION: {
      if (down_ && PointerKeys::Swiped(event.motion.x - down_->x, event.motion.y - down_->y)) down_.reset();
      const ScreenWindow::Hit hit = window_.HitAt(event.motion.x, event.motion.y);
      window_.SetHand(
          (hit.on == ScreenWindow::Hit::On::kPicture && PointerKeys::Pressable(status_, hit.x, hit.y)) ||
          hit.on == ScreenWindow::Hit::On::kYes || hit.on == ScreenWindow::Hit::On::kNo);
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
      if (enter && (k.mod & KMOD_ALT)) {
        if (std::string error; !event.key.repeat && !window_.ToggleFullscreen(error)) {
          ShowNotice(FullscreenNotice("Alt+Enter", error));
        }
        break;
      }
      // Many desktops keep Print for themselves; F11 is the window's second screenshot key,
      // and the game never hears it.
      if (k.scancode == SDL_SCANCODE_PRINTSCREEN || k.scancode == SDL_SCANCODE_F11) {
        if (!event.key.repeat) Screenshot(video);
        break;
      }
      // While the result waits for the table, F12 ends the run as the close button does, and
      // once an end is asked for, Esc too (on its own it is the game's key, which does nothing).
      if (waiting_ && (k.scancode == SDL_SCANCODE_F12 || (k.scancode == SDL_SCANCODE_ESCAPE && closeHeld_))) {
        if (!event.key.repeat) EndDuringWait(k.scancode == SDL_SCANCODE_F12 ? "F12" : "Esc");
        break;
      }
      // F1 shows or hides the English of the screen; the game never hears it.
      if (k.scancode == SDL_SCANCODE_F1) {
        if (!event.key.repeat) {
          english_ = !english_;
          UpdateTitle();
        }
        break;
      }
      // The offer of a damaged table is answered by the window, never by the game; not while
      // a result waits for the table, which the answer would change under it.
      if (offer_ && k.scancode == SDL_SCANCODE_F9) {
        if (!event.key.repeat && !waiting_) AnswerOffer(keyboard, video);
        break;
      }
      if (offer_ && KeyOfScancode(k.scancode, k.mod)) KeepOffer();
      if (Replaying()) break;  // live keys wait until the replay is over
      if (const auto key = KeyOfScancode(k.scancode, k.mod)) Give(keyboard, *key);
      break;
    }
    case SDL_TEXTINPUT:
      if (offer_) KeepOffer();
      if (Replaying()) break;
      for (const std::string& key : KeysOfText(event.text.text)) Give(keyboard, key);
      break;
    default:
      break;
  }
  return true;
}

void WindowFrontEnd::Screenshot(const Video& video) {
  std::string error;
  const auto paths = window_.SaveScreenshot(
      video, PicturesDir(drive_, [](const char* name) { return std::getenv(name); }), error);
  if (!paths) {
    std::cerr << "ragyinta: screenshot: " << error << "\n";
    ShowNotice("screenshot failed: " + error +
               "\nA k\u00e9perny\u0151k\u00e9p nem k\u00e9sz\u00fclt el: " + error);
    return;
  }
  for (const auto& path : *paths) std::cout << std::filesystem::absolute(path).string() << "\n";
  // A reader gone or a full disk loses these lines and nothing else; the next screenshot tries
  // again.
  if (!std::cout.flush()) std::cout.clear();
  if (paths->empty()) return;
  const std::string saved = std::filesystem::absolute(paths->front()).string();
  ShowNotice("Screenshot saved as " + saved + "\nK\u00e9perny\u0151k\u00e9p mentve: " + saved);
}

std::int32_t WindowFrontEnd::TimeOfDay() {
  const std::int32_t now = Replaying() ? replay_->TimeOfDay() : LocalTimeOfDay();
  if (recorder_) recorder_->Reading(now);
  return now;
}

std::unique_ptr<WindowRun> WindowRun::Open(const Options& options, const Script* replay,
                                           const IndexedPicture& icon, int& status,
                                           std::unique_ptr<RunRecording>* unused) {
  std::unique_ptr<WindowRun> run(new WindowRun);
  if (options.record) {
    // Opened before the window, so that a watcher finds it once the window is there.
    run->recording_ = std::make_unique<RunRecording>(*options.record);
    run->recording_->recorder().Note(
        "ragyinta: a recorded run; play it with --script FILE, in a window or --headless");
  }
  OfferComposeCache();
  SkipUnreachableSessionBus();
  // The window opens as it was last closed, unless the command line says how.
  run->rememberedFile_ = RememberedWindowFile(
      [](const char* name) -> const char* { return std::getenv(name); }, &PasswordDatabaseHome);
  WindowSettings settings{options.squarePixels, options.fullscreen, options.scale, icon, std::nullopt};
  run->oneOff_ = options.scale != 0 || options.fullscreen;
  RemoveRememberedLeftovers(run->rememberedFile_);
  if (!run->rememberedFile_.empty()) run->rememberedBefore_ = ReadRememberedWindow(run->rememberedFile_);
  if (options.scale == 0) {
    settings.remembered = run->rememberedBefore_;
    if (settings.remembered && settings.remembered->fullscreen) settings.fullscreen = true;
  }
  settings.palette =
      options.palette.value_or(run->rememberedBefore_ ? run->rememberedBefore_->palette : Palette::kEga);
  try {
    run->window_ = std::make_unique<ScreenWindow>(settings);
  } catch (const WindowError& e) {
    std::cerr << "ragyinta: cannot open a window: " << e.what()
              << "\nragyinta: without a display, play a script with --headless --script FILE\n";
    status = 1;
    if (unused) {
      *unused = std::move(run->recording_);
    } else if (run->recording_) {
      run->recording_->Abandon();  // no run: an old recording stays as it was
    }
    return nullptr;
  }
  run->frontEnd_ = std::make_unique<WindowFrontEnd>(*run->window_, options, replay,
                                                    run->recording_ ? &run->recording_->recorder() : nullptr);
  run->window_->OnConnectionLost(&WindowRun::LastWords, run.get());
  if (const std::string& why = run->window_->FullscreenRefused(); !why.empty()) {
    const std::string notice =
        FullscreenNotice(options.fullscreen ? "--fullscreen" : "as the window was last closed", why);
    std::cerr << "ragyinta: " << notice.substr(0, notice.find('\n')) << "\n";
    run->frontEnd_->ShowNotice(notice);
  }
  if (run->recording_) {
    run->recording_->TellLossTo(
        [r = run.get()](const std::string& notice) { r->frontEnd_->ShowNotice(notice); });
  }
  return run;
}

int WindowRun::LastWords(void* context) {
  auto* run = static_cast<WindowRun*>(context);
  if (!run->recording_) return 0;
  return run->recording_->FinishAfter("the connection to the display was lost") ? 0 : 1;
}

void WindowRun::RememberWindow() {
  if (!window_ || window_->Lost()) return;
  const auto kept = WindowToKeep(rememberedBefore_, window_->Opened(), window_->Remembered(), oneOff_);
  std::string error;
  if (kept && !KeepRememberedWindow(rememberedFile_, *kept, error)) {
    std::cerr << "ragyinta: the window's size, mode and palette are not kept for the next start: " << error
              << "\n";
  }
}

int WindowRun::Finish(int status) {
  RememberWindow();
  if (!recording_) return status;
  // The window answers nothing while the reader is waited for: its title says why.
  const bool kept = recording_->Finish([this] {
    if (!window_ || window_->Lost()) return;
    window_->SetTitle("ragyinta: waiting for the recording's reader to take the rest (Ctrl+C gives it up)");
    SDL_PumpEvents();
  });
  // A run whose recording was asked for and lost has not ended as it should.
  return !kept && status == 0 ? 1 : status;
}

// A run cut short by a failure of its own is recorded all the same, while its window can still
// tell a loss.
WindowRun::~WindowRun() {
  if (recording_) recording_->Finish();
}

}  // namespace ragy
