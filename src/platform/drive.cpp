#include "platform/drive.h"

#include <fstream>
#include <sstream>

#include "platform/control.h"

namespace ragy {

// A first, simple drive; the safe rewrite and the full error mapping come with the score file.
Drive::Drive(std::filesystem::path root, std::vector<std::string> start)
    : root_(std::move(root)), current_(std::move(start)) {}

std::optional<std::vector<std::string>> Drive::ParseStartDir(std::string_view path) {
  std::vector<std::string> folders;
  std::string part;
  const auto flush = [&]() -> bool {
    if (part.empty() || part == ".") {
    } else if (part == "..") {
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
  if (!flush()) return std::nullopt;
  return folders;
}

std::filesystem::path Drive::HostPath(const std::vector<std::string>& folders) const {
  std::filesystem::path p = root_;
  for (const auto& f : folders) p /= f;
  return p;
}

void Drive::CreateIfMissing() {}

void Drive::ChangeDirectory(std::string_view path) {
  std::vector<std::string> target = current_;
  if (path == "..") {
    if (target.empty()) throw PlatformError{"Path not found"};
    target.pop_back();
  } else {
    auto parsed = ParseStartDir(path);
    if (!parsed) throw PlatformError{"Path not found"};
    target = *parsed;
  }
  if (!std::filesystem::is_directory(HostPath(target))) throw PlatformError{"Path not found"};
  current_ = target;
}

std::string Drive::ReadFile(std::string_view name) {
  std::ifstream in(HostPath(current_) / std::string(name), std::ios::binary);
  if (!in) throw PlatformError{"File not found"};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Drive::ReplaceFile(std::string_view name, std::string_view bytes) {
  std::ofstream out(HostPath(current_) / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw PlatformError{"Path/File access error"};
}

}  // namespace ragy
