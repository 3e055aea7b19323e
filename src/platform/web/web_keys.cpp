/*
 * Turns a browser's key press into the key string the game reads. KeyOfPress tries the physical
 * key in a fixed table first, then, for the keypad, the key's name in the same table, and last the
 * character typed. The functions keep no state, and a press that none of these steps knows gives
 * std::nullopt.
 */
#include "platform/web/web_keys.h"

#include "platform/machine/code_page.h"
#include "platform/machine/old_keys.h"
#include "platform/shared/typed_letters.h"

namespace ragy {
namespace {

struct CodeKey {
  std::string_view code;
  OldKey key;
};

// The browser's names of the keys that type no character. The keypad's arrows are left to the
// browser's "key": with Num Lock on they type digits, with it off they arrive as ArrowUp and so on.
constexpr CodeKey kKeys[] = {
    {"Enter", OldKey::kEnter},    {"NumpadEnter", OldKey::kEnter},
    {"Escape", OldKey::kEsc},     {"Backspace", OldKey::kBackspace},
    {"Tab", OldKey::kTab},        {"Space", OldKey::kSpace},
    {"F1", OldKey::kF1},          {"F2", OldKey::kF2},
    {"F3", OldKey::kF3},          {"F4", OldKey::kF4},
    {"F5", OldKey::kF5},          {"F6", OldKey::kF6},
    {"F7", OldKey::kF7},          {"F8", OldKey::kF8},
    {"F9", OldKey::kF9},          {"F10", OldKey::kF10},
    {"F11", OldKey::kF11},        {"F12", OldKey::kF12},
    {"ArrowUp", OldKey::kUp},     {"ArrowDown", OldKey::kDown},
    {"ArrowLeft", OldKey::kLeft}, {"ArrowRight", OldKey::kRight},
    {"Home", OldKey::kHome},      {"End", OldKey::kEnd},
    {"PageUp", OldKey::kPageUp},  {"PageDown", OldKey::kPageDown},
    {"Insert", OldKey::kInsert},  {"Delete", OldKey::kDelete},
};

}  // namespace

std::optional<std::string> KeyOfCode(std::string_view code) {
  for (const CodeKey& k : kKeys) {
    if (k.code == code) return KeyString(k.key);
  }
  return std::nullopt;
}

std::optional<std::string> KeyOfTyped(std::string_view key) {
  const auto decoded = DecodeUtf8(key);
  if (!decoded) return std::nullopt;
  // Composing comes before the count, so a letter sent with a separate accent can still pass as
  // one character, while a name such as "Shift" fails.
  const std::u32string chars = ComposedLetters(*decoded);
  if (chars.size() != 1) return std::nullopt;
  const char32_t ch = chars.front();
  if (ch <= U' ' || ch == 0x7F) return std::nullopt;
  if (const auto byte = TypedLetter(ch)) return std::string(1, static_cast<char>(*byte));
  return std::nullopt;
}

std::optional<std::string> KeyOfPress(std::string_view code, std::string_view key) {
  if (auto byCode = KeyOfCode(code)) return byCode;
  // "Numpad8" is not in the table: with the key "ArrowUp" it gives the up arrow here, with "8" it
  // falls through to the typed digit. Other keys skip this step, so their names alone never choose
  // a special key.
  if (code.starts_with("Numpad")) {
    if (auto byName = KeyOfCode(key)) return byName;
  }
  return KeyOfTyped(key);
}

}  // namespace ragy
