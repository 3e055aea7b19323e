// The build of the page's program that this browser runs, and only its files fetched, from the
// start: JSPI's where it has JSPI and wasm exceptions, else Asyncify's. Its script runs after
// page.js. Put at the top of index.html; written for every browser, JSPI or not.
(function() {
  // The picture comes first: what is around it is laid out only once it has been painted (page.js,
  // with the load event in reserve), so that its first frame does not wait for their words.
  var root = document.documentElement, showAll = function() { root.classList.remove('ragy-picture-first'); };
  root.classList.add('ragy-picture-first');
  window.addEventListener('load', showAll);
  window.ragyShowAll = showAll;
  var wasm = window.WebAssembly, jspi = false;
  try {
    // A module of one function that catches its tag's exceptions.
    jspi = !!(wasm.Suspending && wasm.promising && wasm.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4,
      1, 96, 0, 0, 3, 2, 1, 0, 13, 3, 1, 0, 0, 10, 9, 1, 7, 0, 6, 64, 7, 0, 11, 11])));
  } catch (e) {}
  var program = window.ragyProgram = jspi ? '@jspi_program@' : '@fallback_program@';
  var add = function(parent, tag, set) {
    var element = document.createElement(tag);
    for (var name in set) element[name] = set[name];
    parent.appendChild(element);
  };
  add(document.head, 'link', {rel: 'preload', href: program + '.wasm', as: 'fetch', crossOrigin: 'anonymous'});
  add(document.head, 'link', {rel: 'preload', href: program + '.js', as: 'script'});
  // The browser's storage takes a while to open (a first visit's is made then): it is opened
  // from the start, and the program's drive (web_drive.js) takes it when it runs. The database
  // and its object store are those that the drive has always had (IDBFS's).
  if (window.Promise) {
    window.ragyStoreOpening = new Promise(function(resolve) {
      var request = null;
      try {
        if (window.indexedDB) request = indexedDB.open('/store', 21);
      } catch (e) {  // storage blocked by the browser's settings
        return resolve({error: e});
      }
      if (!request) return resolve({error: null});
      request.onupgradeneeded = function(event) {
        var db = event.target.result;
        var files = db.objectStoreNames.contains('FILE_DATA') ? event.target.transaction.objectStore('FILE_DATA')
                                                              : db.createObjectStore('FILE_DATA');
        if (!files.indexNames.contains('timestamp')) files.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = function(event) {
        var db = event.target.result;
        // A later release that changes the database's version gets it (as web_drive.js does).
        db.onversionchange = function() { db.close(); };
        resolve({database: db});
      };
      request.onerror = function(event) {
        event.preventDefault();
        resolve({error: event.target.error});
      };
    });
  }
  // page.js starts the program once it has made the page's side of it (Module).
  window.ragyStartProgram = function() {
    add(document.body, 'script', {src: program + '.js'});
  };
})();
