/*
 * Cuts a byte stream into lines, carrying an unended line and the dropping state from one call to
 * the next.
 */
#include "platform/window/pad_lines.h"

namespace ragy {

std::vector<std::string> PadLines::Add(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    if (!dropping_ && partial_.size() + piece.size() > kLongest) {
      partial_.clear();
      dropping_ = true;
    }
    if (!dropping_) partial_.append(piece);
    if (end == std::string_view::npos) break;
    if (!dropping_) lines.push_back(std::move(partial_));
    // A moved-from string may hold anything, so it is emptied before the next line.
    partial_.clear();
    dropping_ = false;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace ragy
