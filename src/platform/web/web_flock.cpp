// flock on the page: the drive's lock across the page's tabs (web_drive.js), in place of the C
// library's, which does nothing. A rewrite's exclusive lock may wait for another tab, so the
// program sleeps in it (Asyncify) as it does in the wait for a key.
#include <sys/file.h>

#include <cerrno>

#include "platform/web/page_contract.h"

// -1: a lock only tried (LOCK_NB) that another tab holds.
extern "C" int flock(int fd, int operation) {
  if (ragy_flock(fd, operation) == 0) return 0;
  errno = EWOULDBLOCK;
  return -1;
}
