/*
 * Translates a key's physical position, as SDL reports it, into the game's own key string.
 * KeyOfScancode searches two constant tables in turn: one that holds whatever the modifiers are,
 * and one of keypad keys that is read only with Num Lock off. A position found in neither gives no
 * string.
 */
#include "platform/window/key_translation.h"

#include "platform/machine/old_keys.h"

namespace ragy {
namespace {

struct ScanKey {
  SDL_Scancode code;
  OldKey key;
};

// The keys by their place on the keyboard, and the keypad keys that stand for the extended ones
// while Num Lock is off.
constexpr ScanKey kKeys[] = {
    {SDL_SCANCODE_RETURN, OldKey::kEnter},  {SDL_SCANCODE_KP_ENTER, OldKey::kEnter},
    {SDL_SCANCODE_ESCAPE, OldKey::kEsc},    {SDL_SCANCODE_BACKSPACE, OldKey::kBackspace},
    {SDL_SCANCODE_TAB, OldKey::kTab},       {SDL_SCANCODE_SPACE, OldKey::kSpace},
    {SDL_SCANCODE_F1, OldKey::kF1},         {SDL_SCANCODE_F2, OldKey::kF2},
    {SDL_SCANCODE_F3, OldKey::kF3},         {SDL_SCANCODE_F4, OldKey::kF4},
    {SDL_SCANCODE_F5, OldKey::kF5},         {SDL_SCANCODE_F6, OldKey::kF6},
    {SDL_SCANCODE_F7, OldKey::kF7},         {SDL_SCANCODE_F8, OldKey::kF8},
    {SDL_SCANCODE_F9, OldKey::kF9},         {SDL_SCANCODE_F10, OldKey::kF10},
    {SDL_SCANCODE_F11, OldKey::kF11},       {SDL_SCANCODE_F12, OldKey::kF12},
    {SDL_SCANCODE_UP, OldKey::kUp},         {SDL_SCANCODE_DOWN, OldKey::kDown},
    {SDL_SCANCODE_LEFT, OldKey::kLeft},     {SDL_SCANCODE_RIGHT, OldKey::kRight},
    {SDL_SCANCODE_HOME, OldKey::kHome},     {SDL_SCANCODE_END, OldKey::kEnd},
    {SDL_SCANCODE_PAGEUP, OldKey::kPageUp}, {SDL_SCANCODE_PAGEDOWN, OldKey::kPageDown},
    {SDL_SCANCODE_INSERT, OldKey::kInsert}, {SDL_SCANCODE_DELETE, OldKey::kDelete},
};
// The keypad's 5 has no entry, so it gives nothing even with Num Lock off; the keypad's Enter
// stands in kKeys, since it means Enter in either state.
constexpr ScanKey kKeypad[] = {
    {SDL_SCANCODE_KP_8, OldKey::kUp},     {SDL_SCANCODE_KP_2, OldKey::kDown},
    {SDL_SCANCODE_KP_4, OldKey::kLeft},   {SDL_SCANCODE_KP_6, OldKey::kRight},
    {SDL_SCANCODE_KP_7, OldKey::kHome},   {SDL_SCANCODE_KP_1, OldKey::kEnd},
    {SDL_SCANCODE_KP_9, OldKey::kPageUp}, {SDL_SCANCODE_KP_3, OldKey::kPageDown},
    {SDL_SCANCODE_KP_0, OldKey::kInsert}, {SDL_SCANCODE_KP_PERIOD, OldKey::kDelete},
};

}  // namespace

std::optional<std::string> KeyOfScancode(SDL_Scancode code, Uint16 modifiers) {
  for (const ScanKey& k : kKeys) {
    if (k.code == code) return KeyString(k.key);
  }
  // With Num Lock on, keypad 8 falls through to nullopt, as its digit comes as text; with it off,
  // the same scancode gives the string of kUp.
  if (!(modifiers & KMOD_NUM)) {
    for (const ScanKey& k : kKeypad) {
      if (k.code == code) return KeyString(k.key);
    }
  }
  return std::nullopt;
}

}  // namespace ragy
