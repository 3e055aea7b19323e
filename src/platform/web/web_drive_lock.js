// The lock of the stored drive across the page's tabs: what flock is to the desktop game. Tabs
// of one browser share the stored drive (IndexedDB) but each works on its own copy of it, so a
// tab changes the drive only while it holds this lock, after reading the stored drive again.
//
// Module.ragyLockDrive(work, busy) calls work() once the lock is held and lets the lock go when
// the promise that work() returns settles; it gives that promise's result. With `busy`, the lock
// is only tried: held elsewhere, busy() is called instead and its result given.
Module['ragyLockDrive'] = (function() {
  const kName = 'ragyinta-drive';
  if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
    // The browser lets the lock go when its tab closes or crashes.
    return (work, busy) => (busy ? navigator.locks.request(kName, {ifAvailable: true}, (lock) => (lock ? work() : busy()))
                                 : navigator.locks.request(kName, work));
  }

  // Without the Web Locks API (a page served over plain http from another machine, an older
  // browser), a lease in IndexedDB stands in for the lock: one transaction reads and takes it, so
  // two tabs never both hold it. A tab renews it while it holds it; one that closes holding it
  // leaves it to lapse, and the other tabs wait until then.
  const kLease = 10000;   // ms
  const kRetry = 25;      // ms between two attempts to take a lease another tab holds
  const me = `${Date.now()}-${Math.random()}`;
  let database = null;
  const open = () => database || (database = new Promise((resolve, reject) => {
    const request = indexedDB.open('ragyinta-lock', 1);
    request.onupgradeneeded = () => request.result.createObjectStore('lease');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  }));
  // Sets the lease to `until` when it is free, lapsed or ours; resolves whether it did.
  const claim = (db, until) => new Promise((resolve) => {
    let taken = false;
    const transaction = db.transaction('lease', 'readwrite');
    const leases = transaction.objectStore('lease');
    leases.get(kName).onsuccess = (event) => {
      const lease = event.target.result;
      // A lease further ahead than a lease lasts was set by a clock that has since stepped back:
      // it counts as lapsed, or a tab would wait for hours.
      const left = lease ? lease.until - Date.now() : 0;
      if (!lease || lease.owner === me || !(left > 0 && left <= kLease)) {
        if (until) {
          leases.put({owner: me, until}, kName);
        } else {
          leases.delete(kName);
        }
        taken = true;
      }
    };
    transaction.oncomplete = () => resolve(taken);
    transaction.onabort = () => resolve(false);
  });
  let queue = Promise.resolve();  // this tab's own turns, one after the other
  return (work, busy) => {
    const turn = queue.then(async () => {
      let db;
      try {
        db = await open();
      } catch (e) {
        return work();  // no storage to share, so nothing to keep apart
      }
      while (!(await claim(db, Date.now() + kLease))) {
        if (busy) return busy();
        await new Promise((resolve) => setTimeout(resolve, kRetry));
      }
      const renew = setInterval(() => claim(db, Date.now() + kLease), kLease / 4);
      try {
        return await work();
      } finally {
        clearInterval(renew);
        await claim(db, 0);
      }
    });
    queue = turn.catch(() => {});
    return turn;
  };
})();
