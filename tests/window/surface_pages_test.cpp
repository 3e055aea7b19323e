// A new surface's pages, taken all at once before the first picture is drawn.
#include "platform/window/surface_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ragy {
namespace {

// How many of the `pages` pages from `at` are in memory.
int Resident(void* at, int pages) {
  std::vector<unsigned char> in(static_cast<std::size_t>(pages));
  if (::mincore(at, static_cast<std::size_t>(pages) * ::sysconf(_SC_PAGESIZE), in.data()) != 0) return -1;
  int n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

TEST(SurfacePages, AllTakenWhateverTheSplitAndTheStart) {
  const long page = ::sysconf(_SC_PAGESIZE);
#ifdef MADV_POPULATE_WRITE
  void* probe = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                       MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  const bool takes = ::madvise(probe, static_cast<std::size_t>(page), MADV_POPULATE_WRITE) == 0;
  ::munmap(probe, static_cast<std::size_t>(page));
  if (!takes) GTEST_SKIP() << "this kernel takes no pages at once (before Linux 5.14)";
#endif
  constexpr int kPages = 37;  // shared between the threads unevenly
  struct Case {
    std::size_t offset;  // where the pixels start in the first page
    std::size_t bytes;
    int helpers;
    int resident;  // pages in memory after
  };
  const Case cases[] = {
      {0, kPages * static_cast<std::size_t>(page), 0, kPages},
      {0, kPages * static_cast<std::size_t>(page), 2, kPages},
      {100, kPages * static_cast<std::size_t>(page) - 100, 3, kPages},  // the first page from its middle
      {0, static_cast<std::size_t>(page) * 10 + 1, 2, 11},              // a byte into the eleventh page
      {0, 1, 5, 1},                                                     // more helpers than pages
      {0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    // Shared memory, as a window's surface is: each page is made at its first touch.
    void* at = ::mmap(nullptr, kPages * static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(at, MAP_FAILED);
    ASSERT_EQ(Resident(at, kPages), 0);
    TakePagesAtOnce(static_cast<char*>(at) + c.offset, c.bytes, c.helpers);
#ifdef MADV_POPULATE_WRITE
    const int resident = Resident(at, kPages);
    EXPECT_EQ(resident, c.resident) << c.offset << " + " << c.bytes << ", " << c.helpers << " helpers";
#endif
    // Taken as writable, and as they were: zero.
    const auto* bytes = static_cast<const unsigned char*>(at);
    EXPECT_EQ(std::count(bytes, bytes + kPages * page, 0), kPages * page);
    std::memset(at, 0xAB, kPages * static_cast<std::size_t>(page));
    ::munmap(at, kPages * static_cast<std::size_t>(page));
  }
}

}  // namespace
}  // namespace ragy
