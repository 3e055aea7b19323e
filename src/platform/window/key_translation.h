#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string>

namespace ragy {

// The key string of a key pressed, by its place on the keyboard whatever the layout: Enter,
// Esc, Backspace, Tab, Space, the arrows and the other extended keys, the function keys.
// Keys that type a character come as text instead (KeysOfText, platform/shared/typed_keys.h), so nothing arrives
// twice; the keypad's digits count as its arrow keys only while Num Lock is off.
std::optional<std::string> KeyOfScancode(SDL_Scancode code, Uint16 modifiers);

}  // namespace ragy
