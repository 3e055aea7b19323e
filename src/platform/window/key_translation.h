#pragma once

#include <SDL_keyboard.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// The key string of a key pressed, by its place on the keyboard whatever the layout: Enter,
// Esc, Backspace, Tab, Space, the arrows and the other extended keys, the function keys.
// Keys that type a character come as text instead (KeysOfText), so nothing arrives twice;
// the keypad's digits count as its arrow keys only while Num Lock is off.
std::optional<std::string> KeyOfScancode(SDL_Scancode code, Uint16 modifiers);

// The keys of typed text (UTF-8, as SDL_TEXTINPUT gives it, composed first): one code page
// character each, a Hungarian letter that the code page lacks as its stand-in (TypedLetter).
// The blank is left out (it comes as a key press), and so are control glyphs and the other
// characters outside the code page.
std::vector<std::string> KeysOfText(std::string_view utf8);

}  // namespace ragy
