/*
 * Translates one ncurses read into the game's key strings through fixed tables. A key code is
 * looked up among the function keys, then the named keys; a character among the controls. The
 * terminal front end asks TypedCharacter first and passes only what is not text to KeyOfTerminal,
 * and no input satisfies both. The common sequences are defined in ncurses before the first read,
 * so their codes come back through the same lookup.
 */
#include "platform/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/machine/old_keys.h"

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

// The order matters: KeyOfTerminal uses the code less KEY_F(1) as the position, so KEY_F(10) takes
// entry 9, kF10.
constexpr OldKey kFunctionKeys[] = {OldKey::kF1, OldKey::kF2,  OldKey::kF3,  OldKey::kF4,
                                    OldKey::kF5, OldKey::kF6,  OldKey::kF7,  OldKey::kF8,
                                    OldKey::kF9, OldKey::kF10, OldKey::kF11, OldKey::kF12};

constexpr CodeKey kControls[] = {
    {'\r', OldKey::kEnter},     {'\n', OldKey::kEnter}, {0x1B, OldKey::kEsc},  {0x7F, OldKey::kBackspace},
    {'\b', OldKey::kBackspace}, {'\t', OldKey::kTab},   {' ', OldKey::kSpace},
};

// A key has several entries because terminals and their modes differ: an xterm's Up is ESC [ A
// normally and ESC O A in application cursor mode.
constexpr KnownSequence kCommonSequences[] = {
    {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},   {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},    {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME},    {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},    {"\x1bOF", KEY_END},
    {"\x1b[1~", KEY_HOME},   {"\x1b[4~", KEY_END},    {"\x1b[2~", KEY_IC},     {"\x1b[3~", KEY_DC},
    {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},  {"\x1bOP", KEY_F(1)},    {"\x1bOQ", KEY_F(2)},
    {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},    {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)},
    {"\x1b[13~", KEY_F(3)},  {"\x1b[14~", KEY_F(4)},  {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},
    {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},   {"\x1b[[E", KEY_F(5)},   {"\x1b[15~", KEY_F(5)},
    {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},
    {"\x1b[21~", KEY_F(10)}, {"\x1b[23~", KEY_F(11)}, {"\x1b[24~", KEY_F(12)}, {"\x1bOM", KEY_ENTER},
};

}  // namespace

std::span<const KnownSequence> CommonSequences() { return kCommonSequences; }

std::optional<std::string> KeyOfTerminal(TerminalInput input) {
  // Key codes and wide characters share numbers, so the flag has to decide first: KEY_UP is 259,
  // and so is the letter U+0103.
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
  // 0x80 to 0x9F are the C1 control characters; from 0xA0 on everything counts as text, and
  // KeysOfText drops what has no key.
  return input.value > ' ' && input.value != 0x7F && !(input.value >= 0x80 && input.value < 0xA0);
}

}  // namespace ragy
