#pragma once

#include <optional>
#include <span>
#include <string>

namespace ragy {

// What one read of the terminal gave (ncurses' wget_wch): a key the terminal's description
// names (`isKeyCode`, KEY_UP, KEY_F(10), ...) or a character.
struct TerminalInput {
  bool isKeyCode = false;
  int value = 0;
};

// The key string of a key that types no character: the arrows and the other extended keys,
// the function keys, and Enter, Esc, Backspace, Tab and Space, as each terminal sends them
// (Enter as CR, LF or the keypad's key; Backspace as DEL, BS or the named key). Nothing for a
// character that is typed text (TypedCharacter), nor for a key the old keyboard lacks.
std::optional<std::string> KeyOfTerminal(TerminalInput input);

// An escape sequence that the usual terminals (xterm and those like it, the Linux console, VT220)
// send for a key, and the key code that it stands for.
struct KnownSequence {
  const char* sequence;
  int code;
};
// Given to ncurses for every sequence that the terminal's description lacks, so that a key
// still arrives where TERM names a lesser terminal than the one in use (vt100 for an xterm).
std::span<const KnownSequence> CommonSequences();

// A character that is typed text, to be joined with those around it and given to KeysOfText:
// neither a key of KeyOfTerminal nor another control character.
bool TypedCharacter(TerminalInput input);

}  // namespace ragy
