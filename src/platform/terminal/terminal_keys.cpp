#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/old_keys.h"

namespace ragy {
namespace {

struct CodeKey {
  int code;
  OldKey key;
};

// The keys by the names that terminfo gives their escape sequences. A keypad whose keys send
// the same sequences as the extended ones arrives here as those.
constexpr CodeKey kNamedKeys[] = {
    {KEY_ENTER, OldKey::kEnter},  {KEY_BACKSPACE, OldKey::kBackspace},
    {KEY_UP, OldKey::kUp},        {KEY_DOWN, OldKey::kDown},
    {KEY_LEFT, OldKey::kLeft},    {KEY_RIGHT, OldKey::kRight},
    {KEY_HOME, OldKey::kHome},    {KEY_END, OldKey::kEnd},
    {KEY_PPAGE, OldKey::kPageUp}, {KEY_NPAGE, OldKey::kPageDown},
    {KEY_IC, OldKey::kInsert},    {KEY_DC, OldKey::kDelete},
    {KEY_A1, OldKey::kHome},      {KEY_A3, OldKey::kPageUp},
    {KEY_C1, OldKey::kEnd},       {KEY_C3, OldKey::kPageDown},
    {KEY_BTAB, OldKey::kTab},
};

constexpr OldKey kFunctionKeys[] = {OldKey::kF1, OldKey::kF2,  OldKey::kF3,  OldKey::kF4,
                                    OldKey::kF5, OldKey::kF6,  OldKey::kF7,  OldKey::kF8,
                                    OldKey::kF9, OldKey::kF10, OldKey::kF11, OldKey::kF12};

constexpr CodeKey kControls[] = {
    {'\r', OldKey::kEnter},     {'\n', OldKey::kEnter}, {0x1B, OldKey::kEsc},  {0x7F, OldKey::kBackspace},
    {'\b', OldKey::kBackspace}, {'\t', OldKey::kTab},   {' ', OldKey::kSpace},
};

}  // namespace

std::optional<std::string> KeyOfTerminal(TerminalInput input) {
  if (input.isKeyCode) {
    const int count = static_cast<int>(std::size(kFunctionKeys));
    if (input.value >= KEY_F(1) && input.value < KEY_F(1) + count)
      return KeyString(kFunctionKeys[input.value - KEY_F(1)]);
    for (const CodeKey& k : kNamedKeys) {
      if (k.code == input.value) return KeyString(k.key);
    }
    return std::nullopt;
  }
  for (const CodeKey& k : kControls) {
    if (k.code == input.value) return KeyString(k.key);
  }
  return std::nullopt;
}

bool TypedCharacter(TerminalInput input) {
  if (input.isKeyCode) return false;
  return input.value > ' ' && input.value != 0x7F && !(input.value >= 0x80 && input.value < 0xA0);
}

}  // namespace ragy
