#include "platform/web/web_keys.h"

#include "platform/code_page.h"
#include "platform/keyboard.h"

namespace ragy {
namespace {

struct CodeKey {
  std::string_view code;
  int scan;  // the old keyboard's scan code of the extended key
};

// The browser's names of the extended keys. The keypad's arrows are left to the browser's
// "key": with Num Lock on they type digits, with it off they arrive as ArrowUp and so on.
constexpr CodeKey kExtended[] = {
    {"F1", 0x3B},         {"F2", 0x3C},     {"F3", 0x3D},      {"F4", 0x3E},        {"F5", 0x3F},
    {"F6", 0x40},         {"F7", 0x41},     {"F8", 0x42},      {"F9", 0x43},        {"F10", 0x44},
    {"F11", 0x85},        {"F12", 0x86},    {"ArrowUp", 0x48}, {"ArrowDown", 0x50}, {"ArrowLeft", 0x4B},
    {"ArrowRight", 0x4D}, {"Home", 0x47},   {"End", 0x4F},     {"PageUp", 0x49},    {"PageDown", 0x51},
    {"Insert", 0x52},     {"Delete", 0x53},
};

}  // namespace

std::optional<std::string> KeyOfCode(std::string_view code) {
  if (code == "Enter" || code == "NumpadEnter") return "\r";
  if (code == "Escape") return "\x1b";
  if (code == "Backspace") return "\b";
  if (code == "Tab") return "\t";
  if (code == "Space") return " ";
  for (const CodeKey& k : kExtended) {
    if (k.code == code) return keys::Extended(k.scan);
  }
  return std::nullopt;
}

std::optional<std::string> KeyOfTyped(std::string_view key) {
  const auto chars = DecodeUtf8(key);
  if (!chars || chars->size() != 1) return std::nullopt;
  const char32_t ch = chars->front();
  if (ch <= U' ' || ch == 0x7F) return std::nullopt;
  if (const auto byte = UnicodeToCodePage(ch)) return std::string(1, static_cast<char>(*byte));
  return std::nullopt;
}

std::optional<std::string> KeyOfPress(std::string_view code, std::string_view key) {
  if (auto byCode = KeyOfCode(code)) return byCode;
  if (code.starts_with("Numpad")) {
    if (auto byName = KeyOfCode(key)) return byName;
  }
  return KeyOfTyped(key);
}

}  // namespace ragy
