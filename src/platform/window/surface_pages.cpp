/*
 * Asks the kernel to fill a buffer's pages ahead of the first write, in shares of whole pages
 * taken by helper threads and the calling thread together. It returns once all the shares have
 * been tried.
 */
#include "platform/window/surface_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace ragy {

void TakePagesAtOnce(void* begin, std::size_t bytes, int helpers) {
#ifdef MADV_POPULATE_WRITE
  if (!begin || bytes == 0) return;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const std::uintptr_t page = pageSize > 0 ? static_cast<std::uintptr_t>(pageSize) : 4096;
  // madvise wants a start on a page boundary; the mask works because page sizes are powers of two.
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(begin) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(begin) + bytes;
  const std::uintptr_t pages = (end - first + page - 1) / page;
  const std::uintptr_t parts =
      std::clamp<std::uintptr_t>(static_cast<std::uintptr_t>(std::max(helpers, 0)) + 1, 1, pages);
  // Rounded up: 5 pages in 4 parts give shares of 2 pages, taken as 2, 2, 1 and none, the last
  // start lying past the end.
  const std::uintptr_t share = (pages + parts - 1) / parts * page;
  const auto take = [&](std::uintptr_t from) {
    const std::uintptr_t to = std::min(from + share, end);
    if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  };
  std::vector<std::thread> threads;
  for (std::uintptr_t i = 1; i < parts; ++i) {
    try {
      threads.emplace_back(take, first + i * share);
    } catch (const std::system_error&) {
      take(first + i * share);  // no thread to spare: this one takes that share itself
    }
  }
  take(first);
  for (std::thread& t : threads) t.join();
#else
  (void)begin, (void)bytes, (void)helpers;
#endif
}

}  // namespace ragy
