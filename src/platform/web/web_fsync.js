// fsync on the page's drive returns at once. Every rewrite of a file on the drive ends with a
// rename, after which the page saves the whole drive to IndexedDB in one transaction
// (web_drive.js), so the file and its rename reach storage together or not at all. Emscripten's
// own fsync would save the whole drive at every call and make the program wait for it.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS', '$FS'],
  fd_sync: function(fd) {
    try {
      SYSCALLS.getStreamFromFD(fd);
      return 0;
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});
