// The game's drive in the browser: /store (the drive is /store/drive) is kept in IndexedDB.
// It is read before the program starts, while the wasm still loads, and saved after every
// rename (the last step of every rewrite of a file) and when the page is hidden. A save that
// fails is told to the page (Module.ragyNotice), never dropped.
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
  FS.mkdir('/store');
  let stored = false;  // IndexedDB keeps the drive
  let saving = false;  // a save is under way
  let again = false;   // and the files changed after it began
  let waiting = [];    // the callers of ragySaveNow, told when the drive is saved
  const save = function() {
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    again = false;
    const told = waiting;
    waiting = [];
    const sync = stored ? FS.syncfs : function(populate, callback) { callback('no storage'); };
    sync(false, function(err) {
      saving = false;
      if (err && again) {
        // The files changed while they were being saved (a file renamed away under the save):
        // the next save, which follows at once, stores them as they stand now.
        waiting = told.concat(waiting);
      } else {
        if (err && stored) tell(kNotSaved, err);
        told.forEach(function(tell) { tell(!err); });
      }
      if (again || waiting.length) save();
    });
  };
  // A rewrite renames more than once; the save starts once the program has done its step.
  let planned = false;
  const changed = function() {
    if (planned) return;
    planned = true;
    Promise.resolve().then(function() {
      planned = false;
      save();
    });
  };
  Module['ragyDriveChanged'] = changed;
  // Resolves true once everything written so far is saved, false when the save failed.
  Module['ragySaveNow'] = function() {
    return new Promise(function(resolve) {
      waiting.push(resolve);
      save();
    });
  };
  const rename = FS.rename;
  FS.rename = function(from, to) {
    const result = rename.apply(FS, arguments);
    if (to.startsWith('/store/')) changed();
    return result;
  };
  // The drive waits for the storage to answer. Without IndexedDB (some private windows), or
  // where the browser blocks it (site data refused in its settings: opening fails), the drive
  // lives in memory only, and says so; IDBFS itself would end the program or fail every save.
  addRunDependency('ragy-drive');
  const mount = function(withStorage, err) {
    stored = withStorage;
    FS.mount(stored ? IDBFS : MEMFS, {}, '/store');
    if (!stored) {
      tell(kNoStorage, err);
      removeRunDependency('ragy-drive');
      return;
    }
    FS.syncfs(true, function(err) {
      if (err) tell(kNotRead, err);
      removeRunDependency('ragy-drive');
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
