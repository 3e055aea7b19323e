#pragma once

#include <string>
#include <vector>

#include "platform/host/drive.h"

namespace ragy {

// What a test may see of a drive beyond its files: the current directory, as folder names
// below the root.
struct DriveProbe {
  static const std::vector<std::string>& Current(const Drive& drive) { return drive.current_; }
};

}  // namespace ragy
