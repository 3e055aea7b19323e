/*
 * Chooses among SDL's video drivers by name, from the arguments alone: one function judges a
 * driver already chosen, the other builds the list to try when Wayland is out of reach.
 */
#include "platform/window/video_driver.h"

#include <algorithm>
#include <cctype>

namespace ragy {
namespace {

// SDL compares driver names without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also fails on differing lengths. The casts matter because tolower
  // is undefined for negative char values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool VideoDriverUsable(std::string_view chosen, const char* asked) {
  constexpr std::string_view kShowNothing[] = {"offscreen", "dummy", "evdev"};
  if (std::none_of(std::begin(kShowNothing), std::end(kShowNothing),
                   [&](std::string_view name) { return SameName(name, chosen); }))
    return true;
  // A null list is read as empty and allows none of these drivers; "x11,dummy" allows dummy but
  // not offscreen.
  for (std::string_view list = asked ? asked : ""; !list.empty();) {
    const std::size_t comma = list.find(',');
    if (SameName(list.substr(0, comma), chosen)) return true;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

std::string DriversWithoutUnreachableWayland(const std::vector<std::string_view>& compiled, const char* asked,
                                             const char* waylandSocket, const char* waylandDisplay,
                                             const char* runtimeDir) {
  const auto set = [](const char* value) { return value && *value; };
  const auto absolute = [](const char* value) { return value && value[0] == '/'; };
  if (set(asked) || set(waylandSocket) || absolute(waylandDisplay) || absolute(runtimeDir)) return {};
  std::string drivers;
  bool wayland = false;
  for (std::string_view name : compiled) {
    if (SameName(name, "wayland")) {
      wayland = true;
      continue;
    }
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  // Without Wayland among the compiled drivers there is nothing to leave out, so SDL's choice
  // stands. "x11", "wayland", "dummy" become "x11,dummy".
  return wayland ? drivers : std::string();
}

}  // namespace ragy
