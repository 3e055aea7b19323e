/*
 * Turns path text into a list of folder names and back by text alone, without looking at any disk,
 * so missing folders go unnoticed.
 */
#include "platform/host/drive_path.h"

namespace ragy {

std::optional<std::vector<std::string>> DriveFolders(std::string_view path) {
  std::vector<std::string> folders;
  std::string part;
  const auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      // Climbing above the root fails at once, even if later names would lead down again:
      // "a\..\..\b" gives std::nullopt.
      if (folders.empty()) return false;
      folders.pop_back();
    } else {
      folders.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char ch : path) {
    if (ch == '\\' || ch == '/') {
      if (!flush()) return std::nullopt;
    } else {
      part += ch;
    }
  }
  // The last name may have no separator after it and then still waits in `part`.
  if (!flush()) return std::nullopt;
  return folders;
}

std::optional<std::vector<std::string>> FoldersAfter(const std::vector<std::string>& current,
                                                     std::string_view path) {
  const bool fromRoot = !path.empty() && (path[0] == '\\' || path[0] == '/');
  std::string full;
  // From "basic", the path ".." becomes "basic\..", which DriveFolders resolves to the root.
  if (!fromRoot) {
    for (const std::string& f : current) full += f + "\\";
  }
  full += path;
  return DriveFolders(full);
}

bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string DrivePath(const std::vector<std::string>& folders) {
  std::string s;
  for (const std::string& f : folders) s += "\\" + f;
  return s.empty() ? "\\" : s;
}

}  // namespace ragy
