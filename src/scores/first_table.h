#pragma once

#include "platform/host/drive_files.h"
#include "state/score_table.h"

namespace ragy {

// The score file's folder and name on the drive: "\basic\ragy".
inline constexpr const char* kScoreFolder = "basic";
inline constexpr const char* kScoreFileName = "ragy";

// The table a new drive starts with: counts a new player can beat.
ScoreRows FirstTable();
// A new drive: the score file in its folder, holding the first table.
DriveSeed ScoreDriveSeed();

}  // namespace ragy
