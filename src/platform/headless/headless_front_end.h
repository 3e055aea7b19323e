#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/front_end.h"
#include "platform/headless/script.h"

namespace ragy {

// Plays a script: keys and clock readings come from its lines, read lazily whenever the
// program polls the keyboard and no key is waiting.
class HeadlessFrontEnd : public FrontEnd {
 public:
  HeadlessFrontEnd(Script script, std::filesystem::path snapshotDir);

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;

 private:
  Script script_;
  std::size_t next_ = 0;
  std::filesystem::path snapshotDir_;
  std::vector<std::int32_t> readings_{0};
  std::size_t reading_ = 0;
};

}  // namespace ragy
