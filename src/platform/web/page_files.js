// The page's files: the folders and files of the game's drive, in memory, by absolute path.
// web_drive.js keeps those below /store in IndexedDB; the program reaches them through its
// drive (page_contract.js: ragy_drive_*), page.js through Module.ragyFiles to load and save
// table files. A path is a folder, a file or nothing: there are no links, devices or
// permissions. A call that cannot be made throws an Error.
Module['ragyFiles'] = (function() {
  const kType = 0o170000;
  const kFolderType = 0o040000;
  const isFolder = (mode) => (mode & kType) === kFolderType;
  // A folder: {mode, mtime, entries (name -> node)}; a file: {mode, mtime, data (its bytes)}.
  const made = (mode, mtime, bytes) => (isFolder(mode) ? {mode, mtime, entries: new Map()}
                                                       : {mode, mtime, data: new Uint8Array(bytes || 0)});
  const root = made(kFolderType | 0o777, Date.now());
  const fail = (why, path) => {
    throw new Error(`${why}: ${path}`);
  };
  // The names of an absolute path; empty names are dropped, and "." and ".." name nothing.
  const namesOf = (path) => {
    if (typeof path !== 'string' || path[0] !== '/') fail('not an absolute path', path);
    const names = path.split('/').filter((name) => name !== '');
    if (names.some((name) => name === '.' || name === '..')) fail('not a plain path', path);
    return names;
  };
  const lookup = (path) => {
    let node = root;
    for (const name of namesOf(path)) {
      node = node.entries && node.entries.get(name);
      if (!node) return undefined;
    }
    return node;
  };
  // The folder that holds `path`, and its name there.
  const place = (path) => {
    const names = namesOf(path);
    if (!names.length) fail('the root has no place', path);
    const name = names.pop();
    const parent = lookup('/' + names.join('/'));
    if (!parent || !parent.entries) fail('no such folder', path);
    return {parent, name};
  };
  const file = (path) => {
    const node = lookup(path);
    if (!node || node.entries) fail('no such file', path);
    return node;
  };
  const files = {
    // 0: nothing, 1: a file, 2: a folder.
    kind: (path) => {
      const node = lookup(path);
      return node ? (node.entries ? 2 : 1) : 0;
    },
    exists: (path) => files.kind(path) !== 0,
    // Up to `size` bytes of a file from `offset`, as a view of its own.
    read: (path, offset, size) => file(path).data.subarray(offset, offset + size),
    readFile: (path) => file(path).data.slice(),
    // A new file, or new bytes in place of a file's, in one step.
    writeFile: (path, bytes) => {
      const {parent, name} = place(path);
      const old = parent.entries.get(name);
      if (old && old.entries) fail('a folder stands there', path);
      parent.entries.set(name, made(old ? old.mode : 0o100666, Date.now(), bytes));
    },
    mkdir: (path) => {
      const {parent, name} = place(path);
      if (parent.entries.has(name)) fail('something stands there', path);
      parent.entries.set(name, made(kFolderType | 0o777, Date.now()));
    },
    mkdirTree: (path) => {
      let sofar = '';
      for (const name of namesOf(path)) {
        sofar += '/' + name;
        if (!files.exists(sofar)) files.mkdir(sofar);
      }
    },
    // The names of what a folder holds.
    names: (path) => {
      const node = lookup(path);
      if (!node || !node.entries) fail('no such folder', path);
      return Array.from(node.entries.keys());
    },
    remove: (path) => {
      const {parent, name} = place(path);
      parent.entries.delete(name);
    },
    // [path, node] for the node at `path` and everything below it, each folder before what it
    // holds; a file's node has its bytes as `data`.
    tree: (path) => {
      const all = [];
      const add = (at, node) => {
        all.push([at, node]);
        if (node.entries) node.entries.forEach((child, name) => add(at + '/' + name, child));
      };
      const node = lookup(path);
      if (node) add(path, node);
      return all;
    },
    // Puts a stored file (with its bytes) or folder at `path`, in a folder that is there, in
    // place of whatever is there, with its mode and time as stored. A folder that stays a
    // folder keeps what it holds.
    place: (path, mode, mtime, bytes) => {
      const {parent, name} = place(path);
      const old = parent.entries.get(name);
      if (old && old.entries && isFolder(mode)) {
        old.mode = mode;
        old.mtime = mtime;
      } else {
        parent.entries.set(name, made(mode, mtime, bytes));
      }
    },
  };
  return files;
})();
