#include "platform/window/window_title.h"

#include "platform/machine/status_words.h"

namespace ragy {
namespace {
constexpr const char* kDot = " \u00b7 ";
}  // namespace

std::string WindowTitle(const GameStatus& status, const std::string& notice) {
  std::string title = "ragyinta";
  if (status.board > 0) {
    title += kDot + BoardOfGame(status.board) + kDot + std::to_string(status.moves);
  }
  // The title is short: the notice's English line (it is shown whole under the picture).
  if (!notice.empty()) title += kDot + notice.substr(0, notice.find('\n'));
  return title;
}

}  // namespace ragy
