#include "platform/window/window_title.h"

namespace ragy {
namespace {
constexpr const char* kDot = " \u00b7 ";
}  // namespace

std::string WindowTitle(const GameStatus& status, const std::string& notice) {
  std::string title = "ragyinta";
  if (status.board > 0) {
    title += kDot + std::to_string(status.board) + "/6" + kDot + std::to_string(status.moves);
  }
  if (!notice.empty()) title += kDot + notice;
  return title;
}

}  // namespace ragy
