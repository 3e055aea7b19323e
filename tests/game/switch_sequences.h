#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/bot_run.h"

namespace ragy::test {

using Cells = std::vector<std::pair<int, int>>;

// clang-format off
// Switchings of an all-off board (column, row) whose counts stay below 81 and end at 80 lit.
inline const Cells kTo80 = {{8, 5}, {8, 4}, {2, 1}, {10, 4}, {12, 3}, {10, 7}, {9, 4},  {3, 7},
                            {6, 1}, {7, 4}, {4, 4}, {13, 5}, {12, 5}, {13, 4}, {7, 3},  {1, 5},
                            {13, 3}, {6, 5}, {4, 7}, {3, 6}, {5, 7}, {9, 3},  {8, 1},  {7, 5},
                            {10, 5}, {4, 5}, {10, 3}, {6, 3}, {1, 6}, {13, 7}, {2, 4}, {2, 5},
                            {6, 7}, {9, 2}, {4, 3}, {8, 2}, {12, 1}};
// After kTo80, a switching here makes 81.
inline const std::pair<int, int> kTo81 = {7, 6};

// Switchings that stay below 81 and end at 78 lit, with one lit lamp in the block of (2, 2).
inline const Cells kTo78 = {{3, 5}, {3, 7}, {9, 2},  {5, 1}, {5, 4},  {10, 5}, {2, 4},  {6, 7},  {7, 4},
                            {11, 1}, {5, 2}, {2, 1}, {9, 1}, {13, 5}, {4, 1},  {13, 4}, {3, 1},  {3, 2},
                            {6, 5}, {6, 1}, {1, 4},  {1, 6}, {2, 5},  {1, 2},  {13, 6}, {3, 6},  {7, 5},
                            {1, 5}, {12, 5}, {6, 6}, {9, 5}, {7, 2},  {12, 1}, {9, 7},  {4, 6},  {12, 7},
                            {7, 6}, {11, 2}, {12, 6}, {10, 4}, {10, 6}, {10, 1}, {13, 2}, {6, 2}, {9, 6},
                            {5, 5}, {12, 2}};
// After kTo78, a switching here makes 85.
inline const std::pair<int, int> kTo85 = {2, 2};

// clang-format on

// Script lines that make the switchings in order, the cursor starting on (1, 1).
inline std::string SwitchScript(const Cells& cells, std::pair<int, int> from = {1, 1}) {
  std::string script;
  for (const auto& [c, r] : cells) {
    script += "key";
    for (const std::string& k : KeysToSwitch(from.first, from.second, c, r)) script += " " + k;
    script += "\n";
    from = {c, r};
  }
  return script;
}

}  // namespace ragy::test
