// The page's program with JSPI (JavaScript Promise Integration): main runs as a promise, and in
// the calls into the page that sleep (page_contract.js: each a WebAssembly.Suspending that gives
// a promise) the browser suspends its stack until the promise settles. The page's own calls into
// the program (ragy_check_table, ragy_table_path, malloc, free) never sleep: they run as they
// are, also while main is suspended. main's promise is let be: the program tells its end itself
// (ragy_program_ended).
//
// emcc gives the wasm's exports short names of its own. Module._main, its wrapper of main, looks
// main up in Module.asm by that name at its first call, which is made here, before the program
// starts, on a stand-in that notes what it looked up.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  const exports = Module['asm'];
  let main = null;
  Module['asm'] = new Proxy({}, {
    get: function(stub, name) {
      main = exports[name];
      return function() {};
    },
  });
  Module['_main']();
  Module['asm'] = exports;
  Module['_main'] = WebAssembly.promising(main);
});
