// The game's drive in the browser: /store (the drive is /store/drive) is kept in IndexedDB.
// Reading it starts as soon as this script runs; the program starts meanwhile, and its first
// use of the drive waits until the stored files have arrived (Module.ragyWhenDriveArrived), as
// does every turn with the drive: a save before then would store the empty folder over the
// player's table. The page's tabs share the
// stored drive, each with its own copy, so every change of the drive is made under the drive's
// lock (web_drive_lock.js) on a copy just read again, and stored before the lock is let go:
// the program's drive takes the lock before it reads a file to rewrite it (ragyDriveTurn). A
// tab that stays open reads the stored drive again when another tab has stored it and when it
// is shown again, so it shows the table as it stands. A save that fails is told to the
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
  const files = Module['ragyFiles'];  // page_files.js
  files.mkdirTree('/store');
  let database = null;  // the stored drive's IndexedDB database, while it keeps the drive

  // The stored drive is the database /store as emscripten's IDBFS has always kept it, so that a
  // returning player's table is read, and a tab of an earlier release open beside this one
  // shares it: at version 21, in the object store FILE_DATA (with its index of timestamps), a
  // record for each folder and file below /store keyed by its absolute path, {timestamp (a
  // Date: the time of its last change), mode, contents (a file's bytes, a Uint8Array)}.
  // One tab keeps the journal of an unfinished game: the one that holds this lock, which the
  // browser lets go when the tab closes or crashes. Known before the drive is said to arrive.
  let journalOwner = -1;  // 1: this tab; 0: another; -1: none can keep it
  const kVersion = 21;
  const kFiles = 'FILE_DATA';
  // Only the drive is shared: nothing else below /store is read or stored. Its journal of the
  // game under way is the keeping tab's alone (journalOwner): another tab neither reads
  // it nor stores its own copy over it, which could bring back a journal whose game has ended.
  const kJournal = kDrive + '/resume-journal';
  const shared = (path) => (path === kDrive || path.startsWith(kDrive + '/')) &&
                           (path !== kJournal || journalOwner === 1);
  const isFolder = (mode) => (mode & 0o170000) === 0o040000;
  // The stored records of the drive, by path, read in one transaction: those that are a folder
  // or a file with its bytes, and apart from them the damaged ones, by path too.
  const readStored = () => new Promise((resolve, reject) => {
    const transaction = database.transaction(kFiles, 'readonly');
    const records = new Map();
    const broken = new Map();
    transaction.objectStore(kFiles).openCursor().onsuccess = (event) => {
      const cursor = event.target.result;
      if (!cursor) return;
      const record = cursor.value;
      if (typeof cursor.key === 'string' && shared(cursor.key)) {
        // A Date of this realm or another (instanceof would miss the one, and a page's own Date).
        const dated = record && Object.prototype.toString.call(record.timestamp) === '[object Date]';
        const whole = dated && (isFolder(record.mode) || ArrayBuffer.isView(record.contents));
        (whole ? records : broken).set(cursor.key, record);
      }
      cursor.continue();
    };
    transaction.oncomplete = () => resolve({records, broken});
    transaction.onabort = () => reject(transaction.error);
  });
  // The stored records that cannot be read as a folder or a file, as last read, by path. They
  // are never in this tab's copy, and never removed from the store; set aside, one is stored
  // under another name as it was.
  let damaged = new Map();
  let asides = [];  // [path, aside] of damaged records to store under another name
  // Reads the stored drive into this tab's copy: what is stored replaces what this tab has, and
  // what only this tab has stays.
  const populate = async () => {
    const {records, broken} = await readStored();
    // A folder before what it holds.
    for (const path of Array.from(records.keys()).sort()) {
      const record = records.get(path);
      try {
        files.place(path, record.mode, record.timestamp.getTime(), isFolder(record.mode) ? null : record.contents);
      } catch (e) {  // in a folder that is not there, or not a folder
        broken.set(path, record);
      }
    }
    damaged = broken;
  };
  Module['ragyDamagedRecord'] = (path) => damaged.has(path);
  // Within a change of the drive: the damaged record `path` is stored as `aside` too.
  Module['ragySetAsideRecord'] = (path, aside) => asides.push([path, aside]);
  // Stores this tab's copy of the drive in one transaction: every folder and file of it, and
  // the removal of every stored one that it no longer has. Resolves once it is stored. A copy
  // without the drive's folder is never stored: that would remove the stored table.
  const store = () => new Promise((resolve, reject) => {
    const local = new Map(files.tree(kDrive));
    if (!local.has(kDrive)) throw new Error('this tab has no drive to store');
    const transaction = database.transaction(kFiles, 'readwrite');
    const records = transaction.objectStore(kFiles);
    const aside = asides;
    asides = [];
    records.getAllKeys().onsuccess = (event) => {
      for (const path of event.target.result) {
        if (typeof path === 'string' && shared(path) && !local.has(path) && !damaged.has(path)) records.delete(path);
      }
      aside.forEach(([path, to]) => {
        if (damaged.has(path)) records.put(damaged.get(path), to);
      });
      local.forEach((node, path) => {
        const record = {timestamp: new Date(node.mtime), mode: node.mode};
        if (!node.entries) record.contents = node.data.slice();
        records.put(record, path);
      });
    };
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => reject(transaction.error || new Error('the transaction was aborted'));
  });

  const journalOwnerKnown = new Promise((known) => {
    if (typeof navigator === 'undefined' || !navigator.locks || !navigator.locks.request) return known();
    navigator.locks.request('ragyinta-journal', {ifAvailable: true}, (lock) => {
      journalOwner = lock ? 1 : 0;
      known();
      return lock ? new Promise(() => {}) : null;  // held while the tab lives
    }).catch((err) => {
      console.warn('ragyinta: journal lock: ' + err);
      known();
    });
  });
  Module['ragyJournalOwner'] = () => (database ? journalOwner : -1);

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
  let lastSaved = true;           // whether the last save succeeded
  // Runs change() (which may return a promise) under the drive's lock, on the stored drive read
  // again; with `save`, stores the drive after it. Resolves whether the drive was saved. With
  // `busy`, the lock is only tried: held by another tab, busy() runs instead.
  const turn = (change, save, busy) => {
    let stored = false;
    const next = queue.then(() => Module['ragyLockDrive'](async () => {
      // A copy that could not be read again is never stored: it could put an empty drive, or
      // one that another tab has changed since, over the stored table.
      let current = true;
      if (database) {
        try {
          await populate();
        } catch (err) {
          current = false;
          tell(kNotRead, err);
        }
      }
      await change();
      if (!save) return true;
      lastSaved = false;
      if (database) {
        try {
          if (!current) throw new Error('the stored drive was not read again before the change');
          await store();
          stored = true;
          lastSaved = true;
        } catch (err) {
          tell(kNotSaved, err);
        }
      }
      return lastSaved;
    }, busy)).then((result) => {
      // Told once the lock is let go, so that the other tabs' refreshes find it free.
      if (stored && channel) channel.postMessage('stored');
      return result;
    });
    queue = next.catch(() => {});
    return next;
  };
  // A refresh only tries the lock, so that no turn of this tab waits behind it: held by another
  // tab, it is tried again a few times, a moment later each (at random, so that two tabs told at
  // once do not meet again), and that tab tells when it has stored.
  const refresh = (tries = 8) => {
    if (database) turn(() => {}, false, () => tries > 1 && setTimeout(() => refresh(tries - 1), 200 + 400 * Math.random()));
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') refresh();
  });

  // The program's own turn, from its drive's lock (with `tryOnly`, only tried: wake(-1) when
  // another tab holds it) until it lets it go (ragyEndDriveTurn), when the drive is stored.
  // `ragyProgramTurn` says how it stands: 'asked' for the lock, 'held', 'busy' (tried while
  // another tab held it), or null.
  let endProgramTurn = null;
  Module['ragyProgramTurn'] = null;
  Module['ragyDriveTurn'] = function(tryOnly, wake) {
    if (!database) return wake(0);
    Module['ragyProgramTurn'] = 'asked';
    turn(() => new Promise((end) => {
      Module['ragyProgramTurn'] = 'held';
      endProgramTurn = end;
      wake(0);
    }), true, tryOnly ? () => {
      Module['ragyProgramTurn'] = 'busy';
      wake(-1);
    } : undefined).catch((err) => {
      // The lock itself failed (its storage broken, the browser refusing it): the program goes
      // on with its own copy rather than wait for good, and the player learns that the table is
      // not saved.
      if (Module['ragyProgramTurn'] === 'held') return;
      Module['ragyProgramTurn'] = null;
      lastSaved = false;
      tell(kNotSaved, err);
      wake(0);
    });
  };
  Module['ragyEndDriveTurn'] = function() {
    const end = endProgramTurn;
    endProgramTurn = null;
    Module['ragyProgramTurn'] = null;
    if (end) end();
  };
  // The page's own changes of the drive (a table file loaded): resolves whether they were saved.
  // While another tab holds the lock the change is tried again and again, with the notice that
  // the program shows when it waits, so that no turn of this tab ever waits for good behind it.
  const kWaiting = ['Waiting for another game to finish writing the table of best results',
                    'Várok, amíg egy másik játék befejezi az eredménytábla írását'];
  const kBusy = {};
  Module['ragyChangeDrive'] = async (change) => {
    for (let told = false;; told = true) {
      let saved;
      try {
        saved = await turn(change, true, () => kBusy);
      } catch (err) {  // the lock itself failed: the change is not made
        tell(kNotSaved, err);
        return false;
      }
      if (saved !== kBusy) return saved;
      if (!told) tell(kWaiting);
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  };
  // Resolves true once everything written so far is saved, false when the last save failed.
  Module['ragySaveNow'] = () => queue.then(() => lastSaved);

  // The drive waits for the storage to answer. Without IndexedDB (some private windows), or
  // where the browser blocks it (site data refused in its settings: opening fails), the drive
  // lives in memory only, and says so.
  const memoryOnly = (err) => {
    tell(kNoStorage, err);
    arrive();
  };
  const opened = (db) => {
    database = db;
    // A later release that changes the database's version gets it: this tab keeps its copy.
    database.onversionchange = () => database.close();
    if (typeof BroadcastChannel === 'function') {
      channel = new BroadcastChannel('ragyinta-drive');
      channel.onmessage = () => refresh();
    }
    journalOwnerKnown.then(populate).catch((err) => tell(kNotRead, err)).then(arrive);
  };
  // The page has opened the storage from its start (choose.js, with the same database and
  // object store), as opening it takes a while: a first visit's makes it.
  if (typeof window !== 'undefined' && window['ragyStoreOpening']) {
    window['ragyStoreOpening'].then((store) => store.database ? opened(store.database) : memoryOnly(store.error));
    return;
  }
  let request = null;
  try {
    if (typeof indexedDB !== 'undefined' && indexedDB !== null) request = indexedDB.open('/store', kVersion);
  } catch (e) {  // storage blocked by the browser's settings
    memoryOnly(e);
    return;
  }
  if (!request) {
    memoryOnly(null);
    return;
  }
  // A new database, or one that an earlier page made only to look at: the object store of IDBFS.
  request.onupgradeneeded = (event) => {
    const db = event.target.result;
    const files = db.objectStoreNames.contains(kFiles) ? event.target.transaction.objectStore(kFiles)
                                                       : db.createObjectStore(kFiles);
    if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
  };
  request.onsuccess = (event) => opened(event.target.result);
  request.onerror = (event) => {
    event.preventDefault();
    memoryOnly(event.target.error);
  };
});
