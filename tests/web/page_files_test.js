// The page's files (page_files.js) under node: what each call does, and what it refuses.
'use strict';
const assert = require('assert');
const fs = require('fs');
const vm = require('vm');

// A fresh set of files, as the page's script makes them.
const fresh = () => {
  const Module = {};
  vm.runInNewContext(fs.readFileSync(process.argv[2], 'utf8'), {Module});
  const files = Module.ragyFiles;
  files.mkdirTree('/store/drive/basic');
  files.writeFile('/store/drive/basic/ragy', new Uint8Array([1, 2, 3]));
  return files;
};
const bytes = (view) => Array.from(view);
// The files live in a context of their own, with Error and Array of their own.
const thrown = (e) => typeof e.message === 'string' && e.message.includes(': ');
let failures = 0;
const check = (what, test) => {
  try {
    test(fresh());
  } catch (e) {
    failures++;
    console.log(`FAIL ${what}: ${e.stack}`);
  }
};

check('kinds', (f) => {
  assert.deepStrictEqual(['/', '/store/drive/basic', '/store/drive/basic/ragy', '/store/x', '/store/drive/basic/ragy/x']
                             .map(f.kind), [2, 2, 1, 0, 0]);
  assert.strictEqual(f.kind('//store///drive/'), 2);
});
check('reading in pieces, each a copy of its own', (f) => {
  assert.deepStrictEqual(bytes(f.read('/store/drive/basic/ragy', 1, 5)), [2, 3]);
  assert.deepStrictEqual(bytes(f.read('/store/drive/basic/ragy', 3, 5)), []);
  const whole = f.readFile('/store/drive/basic/ragy');
  whole[0] = 9;
  assert.deepStrictEqual(bytes(f.readFile('/store/drive/basic/ragy')), [1, 2, 3]);
});
check('a file written keeps its own copy of the bytes', (f) => {
  const given = new Uint8Array([5, 6]);
  f.writeFile('/store/drive/basic/ragy', given);
  given[0] = 0;
  assert.deepStrictEqual(bytes(f.readFile('/store/drive/basic/ragy')), [5, 6]);
});
check('what is refused', (f) => {
  for (const [what, call] of [
           ['a file read as a folder', () => f.writeFile('/store/drive/basic/ragy/x', new Uint8Array(1))],
           ['a folder written as a file', () => f.writeFile('/store/drive/basic', new Uint8Array(1))],
           ['a file in no folder', () => f.writeFile('/store/none/x', new Uint8Array(1))],
           ['a folder where one is', () => f.mkdir('/store/drive')],
           ['a folder read', () => f.readFile('/store/drive')],
           ['nothing read', () => f.read('/store/drive/none', 0, 1)],
           ['a relative path', () => f.kind('store')],
           ['..', () => f.kind('/store/drive/..')],
           ['.', () => f.writeFile('/store/./x', new Uint8Array(1))],
           ['the root removed', () => f.remove('/')]]) {
    assert.throws(call, thrown, what);
  }
  assert.strictEqual(f.exists('/store/x'), false);
  assert.deepStrictEqual(bytes(f.readFile('/store/drive/basic/ragy')), [1, 2, 3]);
});
check('the names in a folder', (f) => {
  f.mkdir('/store/empty');
  f.writeFile('/store/drive/basic/.ragy.tmp-AbC123', new Uint8Array(0));
  assert.deepStrictEqual(['/store/empty', '/store/drive', '/store/drive/basic'].map((p) => Array.from(f.names(p))),
                         [[], ['basic'], ['ragy', '.ragy.tmp-AbC123']]);
  for (const path of ['/store/drive/basic/ragy', '/store/none']) assert.throws(() => f.names(path), thrown, path);
});
check('the tree, each folder before what it holds', (f) => {
  f.writeFile('/store/drive/a', new Uint8Array([7]));
  assert.deepStrictEqual(Array.from(f.tree('/store/drive'), ([path]) => path),
                         ['/store/drive', '/store/drive/basic', '/store/drive/basic/ragy', '/store/drive/a']);
  assert.strictEqual(f.tree('/store/none').length, 0);
});
check('placing what is stored', (f) => {
  // A folder stays a folder with what it holds; a file takes the stored bytes and mode.
  f.place('/store/drive/basic', 0o040755, 5, null);
  assert.deepStrictEqual(bytes(f.readFile('/store/drive/basic/ragy')), [1, 2, 3]);
  f.place('/store/drive/basic/ragy', 0o100644, 6, new Uint8Array([4]));
  const [, node] = f.tree('/store/drive/basic/ragy')[0];
  assert.deepStrictEqual([node.mode, node.mtime, bytes(node.data)], [0o100644, 6, [4]]);
  // A file in a folder's place, and a folder in a file's.
  f.place('/store/drive/basic', 0o100644, 7, new Uint8Array([8]));
  assert.strictEqual(f.kind('/store/drive/basic'), 1);
  f.place('/store/drive/basic', 0o040755, 8, null);
  assert.deepStrictEqual([f.kind('/store/drive/basic'), f.names('/store/drive/basic').length], [2, 0]);
  assert.throws(() => f.place('/store/none/x', 0o100644, 9, new Uint8Array(0)), thrown);
});
check('a folder removed with what it holds', (f) => {
  f.remove('/store/drive');
  assert.deepStrictEqual([f.kind('/store/drive'), f.kind('/store/drive/basic/ragy'), f.kind('/store')], [0, 0, 2]);
});

console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
