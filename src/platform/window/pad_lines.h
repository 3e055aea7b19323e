#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ragy {

// The lines of the test pad's pipe, cut from the bytes as they come. A line is a few words; one
// longer than kLongest is not one, and is dropped up to its end, so that a writer that never
// ends a line holds no more than kLongest bytes here.
class PadLines {
 public:
  static constexpr std::size_t kLongest = 256;

  // The bytes read; gives the whole lines they end, in order, without their line ends.
  std::vector<std::string> Add(std::string_view bytes);
  // The bytes of an unended line held so far.
  std::size_t Held() const { return partial_.size(); }

 private:
  std::string partial_;
  bool dropping_ = false;  // within a line too long to be one, until its end
};

}  // namespace ragy
