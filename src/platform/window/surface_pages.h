#pragma once

#include <cstddef>

namespace ragy {

// Has the kernel give every page of `bytes` from `begin` at once, split among `helpers` more
// threads. A new window surface is fresh shared memory: each of its pages is otherwise found
// missing at its first write, one fault at a time, which for a 1280x960 window costs some
// 3 ms of drawing the first picture. Where the kernel cannot (before Linux 5.14), the pages
// come as they are written, as before.
void TakePagesAtOnce(void* begin, std::size_t bytes, int helpers);

}  // namespace ragy
