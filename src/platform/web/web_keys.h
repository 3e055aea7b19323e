#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ragy {

// The key string of a browser key press by its physical key (KeyboardEvent.code): Enter, Esc,
// Backspace, Tab, Space, the arrows and the other extended keys, F1 to F12. std::nullopt for
// keys that type a character; those come by what they type (KeyOfTyped), whatever the layout.
std::optional<std::string> KeyOfCode(std::string_view code);

// The key string of a character typed (KeyboardEvent.key, UTF-8, composed first): one code
// page character, a Hungarian letter that the code page lacks as its stand-in (TypedLetter).
// std::nullopt for names of keys ("Shift", "Dead"), more than one character, the blank (it
// comes by its code), control glyphs and other characters outside the code page.
std::optional<std::string> KeyOfTyped(std::string_view key);

// The key string of a key press with both names, or std::nullopt when it means nothing to the
// game. The keypad's keys count by what they do: with Num Lock off its 8 is "ArrowUp".
std::optional<std::string> KeyOfPress(std::string_view code, std::string_view key);

}  // namespace ragy
