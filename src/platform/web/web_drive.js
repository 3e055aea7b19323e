// The game's drive in the browser: /store (the drive is /store/drive) is kept in IndexedDB.
// Reading it starts as soon as this script runs; the program starts meanwhile, and its first
// use of the drive waits until the stored files have arrived (Module.ragyWhenDriveArrived), as
// does every save: a save before then would store the empty folder over the player's table.
// It is saved after every rename (the last step of every rewrite of a file) and when the page
// is hidden. A save that fails is told to the page (Module.ragyNotice), never dropped.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function() {
  // Without IndexedDB (some private windows) the drive lives in memory only, and says so;
  // IDBFS itself would end the program.
  const stored = (function() {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {  // storage blocked by the browser's settings
      return false;
    }
  })();
  const kNoStorage = 'this browser keeps no storage for this page';
  FS.mkdir('/store');
  FS.mount(stored ? IDBFS : MEMFS, {}, '/store');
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
  let saving = false;  // a save is under way
  let again = false;   // and the files changed after it began
  let waiting = [];    // the callers of ragySaveNow, told when the drive is saved
  const save = function() {
    if (!arrived) {
      Module['ragyWhenDriveArrived'](save);
      return;
    }
    if (saving) {
      again = true;
      return;
    }
    saving = true;
    again = false;
    const told = waiting;
    waiting = [];
    const sync = stored ? FS.syncfs : function(populate, callback) { callback(kNoStorage); };
    sync(false, function(err) {
      saving = false;
      if (err && again) {
        // The files changed while they were being saved (a file renamed away under the save):
        // the next save, which follows at once, stores them as they stand now.
        waiting = told.concat(waiting);
      } else {
        if (err) {
          Module['ragyNotice']('The table of best results could not be saved in this browser (' + err + ').');
        }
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
  if (!stored) {
    Module['ragyNotice']('The table of best results lasts only while this page is open: ' + kNoStorage + '.');
    arrive();
    return;
  }
  FS.syncfs(true, function(err) {
    if (err) {
      Module['ragyNotice']('The table of best results could not be read from this browser (' + err + ').');
    }
    arrive();
  });
});
