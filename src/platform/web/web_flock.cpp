// flock on the page: the drive's lock across the page's tabs (web_drive.js), in place of the C
// library's, which does nothing. A rewrite's exclusive lock may wait for another tab, so the
// program sleeps in it (Asyncify) as it does in the wait for a key.
#include <emscripten.h>
#include <sys/file.h>

namespace {

// clang-format off
EM_JS(int, ragy_flock, (int fd, int operation), {
  return Asyncify.handleSleep(function(wake) { Module['ragyFlock'](fd, operation, wake); });
});
// clang-format on

}  // namespace

extern "C" int flock(int fd, int operation) { return ragy_flock(fd, operation); }
