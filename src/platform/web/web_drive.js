// The game's drive in the browser: /store (the drive is /store/drive) is kept in IndexedDB.
// Reading it starts as soon as this script runs; the program starts meanwhile, and its first
// use of the drive waits until the stored files have arrived (Module.ragyWhenDriveArrived), as
// does every turn with the drive: a save before then would store the empty folder over the
// player's table. The page's tabs share the
// stored drive, each with its own copy, so every change of the drive is made under the drive's
// lock (web_drive_lock.js) on a copy just read again, and stored before the lock is let go:
// the program's rewrites take the lock with flock, which every rewrite calls before it reads the
// file. A tab that stays open reads the stored drive again when another tab has stored it and
// when it is shown again, so it shows the table as it stands. A save that fails is told to the
// page (Module.ragyNotice), never dropped.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function() {
  // What the player reads when the browser keeps nothing for the page: plain words in both of
  // the page's languages. The browser's own error goes to the console, for whoever looks.
  const kNoStorage = ['The table of best results lasts only while this page is open: ' +
                          'this browser keeps no storage for this page.',
                      'A legjobb eredmények táblája csak addig marad meg, amíg ez az oldal nyitva van: ' +
                          'a böngésző nem tárol semmit ennek az oldalnak.'];
  const kNotRead = ['The table of best results could not be read from this browser\'s storage.',
                    'A legjobb eredmények tábláját nem sikerült beolvasni a böngésző tárhelyéről.'];
  const kNotSaved = ['The table of best results could not be saved in this browser.',
                     'A legjobb eredmények tábláját nem sikerült elmenteni ebben a böngészőben.'];
  const tell = function(words, err) {
    if (err) console.warn('ragyinta: storage: ' + err);
    Module['ragyNotice'](words[0], false, words[1]);
  };
  const kDrive = '/store/drive';
  Module['ragyDriveRoot'] = kDrive;
  FS.mkdir('/store');
  let stored = false;  // IndexedDB keeps the drive

  // Only the drive is shared: a drive still being built beside it stays in this tab until it
  // is renamed into place.
  const shared = (path) => path === '/store' || path === kDrive || path.startsWith(kDrive + '/');
  const keepOnly = (set, keep) => {
    for (const path of Object.keys(set.entries)) {
      if (!keep(path)) delete set.entries[path];
    }
  };
  // Reads the stored drive into this tab's copy, or stores the copy. Reading leaves what only
  // this tab has; storing writes what changed and removes what this tab removed.
  const sync = (populate) => new Promise((resolve, reject) => {
    const done = (err) => (err ? reject(err) : resolve());
    const mount = FS.lookupPath('/store').node.mount;
    IDBFS.getLocalSet(mount, (err, local) => {
      if (err) return done(err);
      IDBFS.getRemoteSet(mount, (err, remote) => {
        if (err) return done(err);
        keepOnly(local, shared);
        keepOnly(remote, shared);
        if (populate) {
          keepOnly(local, (path) => path in remote.entries);
          IDBFS.reconcile(remote, local, done);
        } else {
          IDBFS.reconcile(local, remote, done);
        }
      });
    });
  });

  let arrived = false;  // the stored files are in /store
  let onArrival = [];
  Module['ragyWhenDriveArrived'] = function(then) {
    if (arrived) {
      then();
    } else {
      onArrival.push(then);
    }
  };
  const arrive = function() {
    arrived = true;
    const told = onArrival;
    onArrival = [];
    told.forEach(function(then) { then(); });
  };

  let channel = null;  // tells the other tabs that this one stored the drive
  // This tab's turns with the drive, one after the other, the first once the stored files are in.
  let queue = new Promise((resolve) => Module['ragyWhenDriveArrived'](resolve));
  let changing = 0;               // a turn is changing the drive, and stores it after
  let lastSaved = true;           // whether the last save succeeded
  // Runs change() (which may return a promise) under the drive's lock, on the stored drive read
  // again; with `save`, stores the drive after it. Resolves whether the drive was saved. With
  // `busy`, the lock is only tried: held by another tab, busy() runs instead.
  const turn = (change, save, busy) => {
    const next = queue.then(() => Module['ragyLockDrive'](async () => {
      if (stored) {
        try {
          await sync(true);
        } catch (err) {
          tell(kNotRead, err);
        }
      }
      changing += save ? 1 : 0;
      try {
        await change();
      } finally {
        changing -= save ? 1 : 0;
      }
      if (!save) return true;
      lastSaved = false;
      if (stored) {
        try {
          await sync(false);
          if (channel) channel.postMessage('stored');
          lastSaved = true;
        } catch (err) {
          tell(kNotSaved, err);
        }
      }
      return lastSaved;
    }, busy));
    queue = next.catch(() => {});
    return next;
  };
  const refresh = () => {
    if (stored) turn(() => {}, false);
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') refresh();
  });

  // The program's rewrite holds the lock from its flock on the lock file beside the file (the
  // first exclusive lock it takes) until it closes that file, by which time it has renamed the
  // new file into place; a non-blocking flock there only tries the lock (and gives -1 when
  // another tab holds it). The locks that the rewrite takes while it holds that one (the
  // temporary files') need nothing here.
  const kLockExclusive = 2;
  const kLockNonBlocking = 4;
  const kUnlock = 8;
  const kBusy = -1;
  let rewrite = null;  // {stream, end} while the program's rewrite holds the lock
  const endRewrite = (stream) => {
    if (!rewrite || stream !== rewrite.stream) return;
    const end = rewrite.end;
    rewrite = null;
    end();
  };
  Module['ragyFlock'] = function(fd, operation, wake) {
    const stream = FS.getStream(fd);
    if (operation & kUnlock) endRewrite(stream);
    const takes = stored && stream && !rewrite && (operation & kLockExclusive) && shared(stream.path);
    if (!takes) return wake(0);
    const busy = operation & kLockNonBlocking ? () => wake(kBusy) : undefined;
    turn(() => new Promise((end) => {
      rewrite = {stream, end};
      wake(0);
    }), true, busy);
  };
  const close = FS.close;
  FS.close = function(stream) {
    try {
      return close.apply(FS, arguments);
    } finally {
      endRewrite(stream);
    }
  };
  // A rename outside a turn (the last step of making the drive) is stored on its own.
  const rename = FS.rename;
  FS.rename = function(from, to) {
    const result = rename.apply(FS, arguments);
    if (to.startsWith('/store/') && !changing) turn(() => {}, true);
    return result;
  };
  // The page's own changes of the drive (a table file loaded): resolves whether they were saved.
  Module['ragyChangeDrive'] = (change) => turn(change, true);
  // Resolves true once everything written so far is saved, false when the last save failed.
  Module['ragySaveNow'] = () => queue.then(() => lastSaved);

  // The drive waits for the storage to answer. Without IndexedDB (some private windows), or
  // where the browser blocks it (site data refused in its settings: opening fails), the drive
  // lives in memory only, and says so; IDBFS itself would end the program or fail every save.
  const mount = function(withStorage, err) {
    stored = withStorage;
    FS.mount(stored ? IDBFS : MEMFS, {}, '/store');
    if (!stored) {
      tell(kNoStorage, err);
      arrive();
      return;
    }
    if (typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel('ragyinta-drive');
      channel.onmessage = refresh;
    }
    FS.syncfs(true, function(err) {
      if (err) tell(kNotRead, err);
      arrive();
    });
  };
  let request = null;
  try {
    // The drive's own database: opened at whatever version it has, or made empty at the first;
    // IDBFS opens it again at its own version, once this look has let it go.
    if (typeof indexedDB !== 'undefined' && indexedDB !== null) request = indexedDB.open('/store');
  } catch (e) {  // storage blocked by the browser's settings
    mount(false, e);
    return;
  }
  if (!request) {
    mount(false, null);
    return;
  }
  request.onsuccess = function() {
    request.result.close();
    mount(true, null);
  };
  request.onerror = function(event) {
    event.preventDefault();
    mount(false, request.error);
  };
});
