// flock on the page: the drive's lock across the page's tabs (web_drive.js), in place of the C
// library's, which does nothing. A rewrite's exclusive lock may wait for another tab, so the
// program sleeps in it (Asyncify) as it does in the wait for a key.
#include <emscripten.h>
#include <sys/file.h>

#include <cerrno>

namespace {

// clang-format off
EM_JS(int, ragy_flock, (int fd, int operation), {
  return Asyncify.handleSleep(function(wake) { Module['ragyFlock'](fd, operation, wake); });
});
// clang-format on

}  // namespace

// -1: a lock only tried (LOCK_NB) that another tab holds.
extern "C" int flock(int fd, int operation) {
  if (ragy_flock(fd, operation) == 0) return 0;
  errno = EWOULDBLOCK;
  return -1;
}
