#include "platform/window/key_translation.h"

#include "platform/code_page.h"
#include "platform/keyboard.h"

namespace ragy {
namespace {

struct ScanKey {
  SDL_Scancode code;
  int scan;  // the old keyboard's scan code of the extended key
};

// The extended keys, and the keypad keys that stand for them while Num Lock is off.
constexpr ScanKey kExtended[] = {
    {SDL_SCANCODE_F1, 0x3B},     {SDL_SCANCODE_F2, 0x3C},       {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},     {SDL_SCANCODE_F5, 0x3F},       {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},     {SDL_SCANCODE_F8, 0x42},       {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},    {SDL_SCANCODE_F11, 0x85},      {SDL_SCANCODE_F12, 0x86},
    {SDL_SCANCODE_UP, 0x48},     {SDL_SCANCODE_DOWN, 0x50},     {SDL_SCANCODE_LEFT, 0x4B},
    {SDL_SCANCODE_RIGHT, 0x4D},  {SDL_SCANCODE_HOME, 0x47},     {SDL_SCANCODE_END, 0x4F},
    {SDL_SCANCODE_PAGEUP, 0x49}, {SDL_SCANCODE_PAGEDOWN, 0x51}, {SDL_SCANCODE_INSERT, 0x52},
    {SDL_SCANCODE_DELETE, 0x53},
};
constexpr ScanKey kKeypad[] = {
    {SDL_SCANCODE_KP_8, 0x48},      {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_6, 0x4D},      {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_9, 0x49},      {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
};

}  // namespace

std::optional<std::string> KeyOfScancode(SDL_Scancode code, Uint16 modifiers) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_TAB:
      return "\t";
    case SDL_SCANCODE_SPACE:
      return " ";
    default:
      break;
  }
  for (const ScanKey& k : kExtended) {
    if (k.code == code) return keys::Extended(k.scan);
  }
  if (!(modifiers & KMOD_NUM)) {
    for (const ScanKey& k : kKeypad) {
      if (k.code == code) return keys::Extended(k.scan);
    }
  }
  return std::nullopt;
}

std::vector<std::string> KeysOfText(std::string_view utf8) {
  std::vector<std::string> keys;
  const auto chars = DecodeUtf8(utf8);
  if (!chars) return keys;
  for (char32_t ch : *chars) {
    if (ch == U' ') continue;
    if (const auto byte = UnicodeToCodePage(ch)) keys.emplace_back(1, static_cast<char>(*byte));
  }
  return keys;
}

}  // namespace ragy
