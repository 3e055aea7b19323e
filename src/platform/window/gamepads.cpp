#include "platform/window/gamepads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace ragy {
namespace {

// The pace of polling while a pad is there: an event waits at most this long, and a waiting
// game wakes 100 times a second rather than SDL's 1000.
constexpr int kPadPollMs = 10;

std::optional<PadButton> ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::kBack;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::kRight;
    default:
      return std::nullopt;
  }
}

float StickOf(Sint16 value) { return std::clamp(value / 32767.0f, -1.0f, 1.0f); }

}  // namespace

void Gamepads::Start() {
  if (started_) return;
  started_ = true;
  // A pad is no reason not to start: without the subsystem the game is played by keys alone.
  initialized_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!initialized_) return;
#ifdef RAGY_TEST_PAD
  if (const char* fd = std::getenv("RAGY_TEST_GAMEPAD_FD")) {
    char* end = nullptr;
    const long n = std::strtol(fd, &end, 10);
    struct stat st {};
    if (end != fd && *end == '\0' && n >= 0 && n < 1024 && fstat(static_cast<int>(n), &st) == 0 &&
        S_ISFIFO(st.st_mode)) {
      AttachTestPad(static_cast<int>(n));
    } else {
      std::cerr << "ragyinta: RAGY_TEST_GAMEPAD_FD is not a pipe handed down: no test pad\n";
    }
  }
#endif
}

Gamepads::~Gamepads() {
  for (const auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  if (testPad_) SDL_JoystickClose(testPad_);
  if (initialized_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::AttachTestPad(int fd) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "ragyinta test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    std::cerr << "ragyinta: no test pad: " << SDL_GetError() << "\n";
    return;
  }
  // Its buttons and axes by SDL's own numbers, whatever SDL would guess for it.
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  std::ostringstream mapping;
  mapping << guid << ",ragyinta test pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,dpup:b11,"
          << "dpdown:b12,dpleft:b13,dpright:b14,leftx:a0,lefty:a1,";
  SDL_GameControllerAddMapping(mapping.str().c_str());
  testPad_ = SDL_JoystickOpen(index);
  testFd_ = fd;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  Open(index);
}

bool Gamepads::FeedTestPad() {
  if (!testPad_) return false;
  // Every line waiting is applied, each seen by SDL before the next, so that the pad's
  // events stand in the queue together, as a quick player's do. A pipe that is never empty is
  // read a few pieces at a time, so that the window is answered meanwhile.
  bool fed = false;
  for (int pieces = 0; testFd_ >= 0 && pieces < 16; ++pieces) {
    char buffer[4096];
    const ssize_t n = read(testFd_, buffer, sizeof buffer);
    if (n == 0) {
      // The test has closed its end: the pad stays as it was left, and nothing more is read.
      close(testFd_);
      testFd_ = -1;
    }
    if (n <= 0) break;
    for (const std::string& text : testLines_.Add({buffer, static_cast<std::size_t>(n)})) {
      std::istringstream line(text);
      std::string what;
      int which = 0, value = 0;
      if (line >> what >> which >> value) {
        if (what == "button")
          SDL_JoystickSetVirtualButton(testPad_, which, value ? SDL_PRESSED : SDL_RELEASED);
        if (what == "axis") SDL_JoystickSetVirtualAxis(testPad_, which, static_cast<Sint16>(value));
        SDL_JoystickUpdate();
      }
      fed = true;
    }
  }
  return fed;
}

bool Gamepads::Polling() const { return initialized_ && SDL_NumJoysticks() > 0; }

bool Gamepads::WaitEvent(SDL_Event& event, int ms) {
  if (!Polling()) return SDL_WaitEventTimeout(&event, ms);
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
  while (true) {
    FeedTestPad();
    if (SDL_PollEvent(&event)) return true;
    const Uint64 now = SDL_GetTicks64();
    if (now >= end) return false;
    const int nap = static_cast<int>(std::min<Uint64>(end - now, kPadPollMs));
    if (testFd_ >= 0) {
      pollfd p{testFd_, POLLIN, 0};
      poll(&p, 1, nap);
    } else {
      SDL_Delay(static_cast<Uint32>(nap));
    }
  }
}

void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (open_.count(id)) return;
  if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) open_[id] = controller;
}

bool Gamepads::Manage(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    Open(event.cdevice.which);
    return true;
  }
  if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    if (const auto it = open_.find(event.cdevice.which); it != open_.end()) {
      SDL_GameControllerClose(it->second);
      open_.erase(it);
    }
    // A pad pulled out with a button held lets go of it.
    if (open_.empty()) state_ = PadState{};
    return true;
  }
  return false;
}

bool Gamepads::IsInput(const SDL_Event& event) {
  return event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP ||
         event.type == SDL_CONTROLLERAXISMOTION;
}

const PadState& Gamepads::Apply(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERAXISMOTION) {
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) state_.stickX = StickOf(event.caxis.value);
    if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) state_.stickY = StickOf(event.caxis.value);
  } else if (const auto button = ButtonOf(event.cbutton.button)) {
    state_.Set(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
  }
  return state_;
}

}  // namespace ragy
