// The page's program with JSPI (JavaScript Promise Integration): main runs as a promise, and in
// the calls into the page that sleep (page_contract.js: each a WebAssembly.Suspending that gives
// a promise) the browser suspends its stack until the promise settles. The page's own calls into
// the program (ragy_check_table, ragy_table_path, malloc, free) never sleep: they run as they
// are, also while main is suspended. main's promise is let be: the program tells its end itself
// (ragy_program_ended).
Module['instantiateWasm'] = (function(instantiate) {
  return function(imports, receive) {
    return instantiate(imports, function(instance, module) {
      const exports = Object.assign({}, instance.exports);
      exports['main'] = WebAssembly.promising(instance.exports['main']);
      receive({exports: exports}, module);
    });
  };
})(Module['instantiateWasm']);
