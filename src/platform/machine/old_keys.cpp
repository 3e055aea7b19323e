/*
 * Holds one table that ties each key to its script name and to the character or scan code the
 * program reads, and answers lookups in every direction by searching it. The table is checked at
 * compile time, so a key left out or entered twice stops the build.
 */
#include "platform/machine/old_keys.h"

namespace ragy {
namespace {

// clang-format off
constexpr OldKeyEntry kOldKeys[] = {
    {OldKey::kSpace, "space", ' ', 0},         {OldKey::kEnter, "enter", '\r', 0},
    {OldKey::kEsc, "esc", '\x1b', 0},          {OldKey::kBackspace, "backspace", '\b', 0},
    {OldKey::kTab, "tab", '\t', 0},
    {OldKey::kLeft, "left", 0, 0x4B},          {OldKey::kRight, "right", 0, 0x4D},
    {OldKey::kUp, "up", 0, 0x48},              {OldKey::kDown, "down", 0, 0x50},
    {OldKey::kHome, "home", 0, 0x47},          {OldKey::kEnd, "end", 0, 0x4F},
    {OldKey::kPageUp, "pgup", 0, 0x49},        {OldKey::kPageDown, "pgdn", 0, 0x51},
    {OldKey::kInsert, "ins", 0, 0x52},         {OldKey::kDelete, "del", 0, 0x53},
    {OldKey::kF11, "f11", 0, 0x85},            {OldKey::kF12, "f12", 0, 0x86},
    {OldKey::kF1, "f1", 0, 0x3B},              {OldKey::kF2, "f2", 0, 0x3C},
    {OldKey::kF3, "f3", 0, 0x3D},              {OldKey::kF4, "f4", 0, 0x3E},
    {OldKey::kF5, "f5", 0, 0x3F},              {OldKey::kF6, "f6", 0, 0x40},
    {OldKey::kF7, "f7", 0, 0x41},              {OldKey::kF8, "f8", 0, 0x42},
    {OldKey::kF9, "f9", 0, 0x43},              {OldKey::kF10, "f10", 0, 0x44},
};
// clang-format on

constexpr bool EveryKeyOnce() {
  // Relies on kF12 being the last enumerator: 26 + 1 = 27 keys. A key added after it would escape
  // the check.
  constexpr int kCount = static_cast<int>(OldKey::kF12) + 1;
  if (std::size(kOldKeys) != kCount) return false;
  for (int k = 0; k < kCount; ++k) {
    int seen = 0;
    for (const OldKeyEntry& e : kOldKeys) seen += static_cast<int>(e.key) == k;
    if (seen != 1) return false;
  }
  return true;
}
static_assert(EveryKeyOnce());

std::string StringOf(const OldKeyEntry& e) {
  // The braces build the string from two characters, so the leading zero is kept; F10 becomes 0
  // and 0x44.
  return e.code != 0 ? std::string(1, e.code) : std::string{'\0', static_cast<char>(e.scan)};
}

}  // namespace

std::span<const OldKeyEntry> OldKeys() { return kOldKeys; }

std::string KeyString(OldKey key) {
  for (const OldKeyEntry& e : kOldKeys) {
    if (e.key == key) return StringOf(e);
  }
  // Only a value that is no enumerator gets here, since the check above gives each one an entry.
  return {};
}

std::optional<OldKey> OldKeyNamed(std::string_view scriptName) {
  for (const OldKeyEntry& e : kOldKeys) {
    if (e.scriptName == scriptName) return e.key;
  }
  return std::nullopt;
}

std::optional<std::string_view> ScriptNameOf(const std::string& keyString) {
  for (const OldKeyEntry& e : kOldKeys) {
    // Compares whole strings, so a lone 'D' (0x44) is not taken for F10, whose string has the zero
    // in front.
    if (StringOf(e) == keyString) return e.scriptName;
  }
  return std::nullopt;
}

}  // namespace ragy
