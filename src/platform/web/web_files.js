// The page's files: the few folders and the table file of the game's drive, in memory, and the
// C library's calls on them that the drive makes, with the POSIX rules it relies on. Nothing of
// emscripten's file system is linked (-sFILESYSTEM=0): these calls stand in for it. web_drive.js
// keeps the drive's part of the files in IndexedDB; page.js reads and writes the table file
// through Module.ragyFiles. There are no links or devices, and every file is the one user's
// (uid 0); a permission is granted when any of its owner, group or other bits grants it.
//
// The __syscall_* calls give an error as its negated errno, the fd_* calls (WASI's) as it is.
// A descriptor stands for an open file description: dup shares its position and its lock, and
// the page's lock (web_drive.js) learns when the last descriptor of one is closed.
mergeInto(LibraryManager.library, {
  $PageFiles__postset: 'PageFiles.start();',
  $PageFiles: {
    root: null,
    lastId: 0,
    // Descriptor -> {node, flags, position, names (a folder's listing), count (descriptors)};
    // 0, 1 and 2 are the standard streams: {std: 0, 1 or 2}.
    fds: [],
    lines: [[], [], []],  // what stdout and stderr have written since their last line
    onRename: null,       // (from, to): the absolute paths of a file or folder renamed
    onClose: null,        // (file): the last descriptor of an open file description is closed

    start: () => {
      PageFiles.root = PageFiles.node(null, '', {{{ cDefine('S_IFDIR') }}} | 0o777);
      PageFiles.root.parent = PageFiles.root;
      for (let std = 0; std < 3; std++) PageFiles.fds[std] = {std, count: 1};
      Module['ragyFiles'] = PageFiles;
    },
    fail: (errno) => {
      const e = new Error('file error ' + errno);
      e.errno = errno;
      throw e;
    },
    // Runs a call, giving its error as -errno.
    call: (work) => {
      try {
        return work();
      } catch (e) {
        if (e.errno === undefined) throw e;
        return -e.errno;
      }
    },
    node: (parent, name, mode) => {
      const node = {id: ++PageFiles.lastId, parent, name, mode, mtime: Date.now()};
      if (PageFiles.isDir(node)) {
        node.entries = new Map();
      } else {
        node.data = new Uint8Array(0);
        node.size = 0;
      }
      return node;
    },
    isDir: (node) => (node.mode & {{{ cDefine('S_IFMT') }}}) === {{{ cDefine('S_IFDIR') }}},
    // Whether every one of `bits` (R_OK, W_OK, X_OK) is granted to someone.
    allowed: (node, bits) => [4, 2, 1].every((bit) => !(bits & bit) || node.mode & (bit * 0o111)),
    need: (node, bits) => PageFiles.allowed(node, bits) || PageFiles.fail({{{ cDefine('EACCES') }}}),
    // The absolute path of a node, or null once it is no longer in the tree.
    pathOf: (node) => {
      const names = [];
      for (; node !== PageFiles.root; node = node.parent) {
        if (!node.parent) return null;
        names.unshift(node.name);
      }
      return '/' + names.join('/');
    },
    // The folder that a call's relative path starts from.
    at: (dirfd, path) => {
      if (path[0] === '/' || dirfd === {{{ cDefine('AT_FDCWD') }}}) return PageFiles.root;
      const file = PageFiles.fds[dirfd];
      if (!file || file.std !== undefined) PageFiles.fail({{{ cDefine('EBADF') }}});
      if (!PageFiles.isDir(file.node)) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
      return file.node;
    },
    // Follows `path` from the folder `at` to its last name: {parent, name, node (undefined when
    // missing), slash (the path ends in '/')}. The last name may be '.' or '..', whose parent is
    // null: no call creates, removes or renames those.
    walk: (at, path) => {
      if (path === '') PageFiles.fail({{{ cDefine('ENOENT') }}});
      const names = path.split('/').filter((name) => name !== '');
      const slash = path.endsWith('/');
      let folder = path[0] === '/' ? PageFiles.root : at;
      if (!names.length) return {parent: null, name: '.', node: folder, slash};
      for (let i = 0; i < names.length; i++) {
        const name = names[i];
        PageFiles.need(folder, {{{ cDefine('X_OK') }}});
        const last = i === names.length - 1;
        if (name === '.' || name === '..') {
          if (!folder.parent) PageFiles.fail({{{ cDefine('ENOENT') }}});
          folder = name === '.' ? folder : folder.parent;
          if (last) return {parent: null, name, node: folder, slash};
          continue;
        }
        if (name.length > 255) PageFiles.fail({{{ cDefine('ENAMETOOLONG') }}});
        const node = folder.entries.get(name);
        if (last) return {parent: folder, name, node, slash};
        if (!node) PageFiles.fail({{{ cDefine('ENOENT') }}});
        if (!PageFiles.isDir(node)) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
        folder = node;
      }
    },
    // Makes the node `name` in `parent` (a folder still in the tree, where it is missing).
    make: (parent, name, mode) => {
      if (!parent || !parent.parent) PageFiles.fail(parent ? {{{ cDefine('ENOENT') }}} : {{{ cDefine('EEXIST') }}});
      PageFiles.need(parent, {{{ cDefine('W_OK') }}} | {{{ cDefine('X_OK') }}});
      const node = PageFiles.node(parent, name, mode);
      parent.entries.set(name, node);
      parent.mtime = node.mtime;
      return node;
    },
    // Takes a node out of its folder; open descriptions keep it, and what it holds, to themselves.
    detach: (node) => {
      node.parent.entries.delete(node.name);
      node.parent.mtime = Date.now();
      node.parent = null;
    },
    addFd: (file, lowest = 3) => {
      let fd = lowest;
      while (PageFiles.fds[fd]) fd++;
      PageFiles.fds[fd] = file;
      return fd;
    },
    file: (fd) => {
      const file = PageFiles.fds[fd];
      return file || PageFiles.fail({{{ cDefine('EBADF') }}});
    },

    open: (at, path, flags, mode) => {
      const found = PageFiles.walk(at, path);
      let node = found.node;
      let created = false;
      if (flags & {{{ cDefine('O_CREAT') }}}) {
        if (node && flags & {{{ cDefine('O_EXCL') }}}) PageFiles.fail({{{ cDefine('EEXIST') }}});
        if (!node) {
          if (found.slash) PageFiles.fail({{{ cDefine('EISDIR') }}});
          node = PageFiles.make(found.parent, found.name, {{{ cDefine('S_IFREG') }}} | (mode & 0o7777));
          created = true;
        }
      }
      if (!node) PageFiles.fail({{{ cDefine('ENOENT') }}});
      const folder = PageFiles.isDir(node);
      if (!folder && (found.slash || flags & {{{ cDefine('O_DIRECTORY') }}})) {
        PageFiles.fail({{{ cDefine('ENOTDIR') }}});
      }
      if (!(flags & {{{ cDefine('O_PATH') }}})) {
        const access = flags & 3;
        const truncate = flags & {{{ cDefine('O_TRUNC') }}};
        if (folder && (access !== {{{ cDefine('O_RDONLY') }}} || truncate)) PageFiles.fail({{{ cDefine('EISDIR') }}});
        if (!created) {
          PageFiles.need(node, (access !== {{{ cDefine('O_WRONLY') }}} ? {{{ cDefine('R_OK') }}} : 0) |
                               (access !== {{{ cDefine('O_RDONLY') }}} || truncate ? {{{ cDefine('W_OK') }}} : 0));
        }
        if (truncate && !folder && node.size) {
          node.size = 0;
          node.mtime = Date.now();
        }
      }
      return PageFiles.addFd({node, flags, position: 0, count: 1});
    },
    mkdir: (at, path, mode) => {
      const found = PageFiles.walk(at, path);
      if (found.node) PageFiles.fail({{{ cDefine('EEXIST') }}});
      PageFiles.make(found.parent, found.name, {{{ cDefine('S_IFDIR') }}} | (mode & 0o7777));
    },
    unlink: (at, path, folder) => {
      const found = PageFiles.walk(at, path);
      const node = found.node;
      if (!node) PageFiles.fail({{{ cDefine('ENOENT') }}});
      if (node === PageFiles.root) PageFiles.fail({{{ cDefine('EBUSY') }}});
      if (!found.parent) PageFiles.fail(found.name === '.' ? {{{ cDefine('EINVAL') }}} : {{{ cDefine('ENOTEMPTY') }}});
      if (folder) {
        if (!PageFiles.isDir(node)) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
        if (node.entries.size) PageFiles.fail({{{ cDefine('ENOTEMPTY') }}});
      } else {
        if (PageFiles.isDir(node)) PageFiles.fail({{{ cDefine('EISDIR') }}});
        if (found.slash) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
      }
      PageFiles.need(found.parent, {{{ cDefine('W_OK') }}} | {{{ cDefine('X_OK') }}});
      PageFiles.detach(node);
    },
    rename: (fromAt, from, toAt, to) => {
      const a = PageFiles.walk(fromAt, from);
      const b = PageFiles.walk(toAt, to);
      const node = a.node;
      if (!node) PageFiles.fail({{{ cDefine('ENOENT') }}});
      if (!a.parent || !b.parent || node === PageFiles.root) PageFiles.fail({{{ cDefine('EBUSY') }}});
      const folder = PageFiles.isDir(node);
      if (!folder && (a.slash || b.slash)) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
      if (node === b.node) return;
      // A folder never goes into itself, nor below it.
      for (let p = b.parent; folder; p = p.parent) {
        if (p === node) PageFiles.fail({{{ cDefine('EINVAL') }}});
        if (!p.parent) PageFiles.fail({{{ cDefine('ENOENT') }}});
        if (p === PageFiles.root) break;
      }
      if (!b.parent.parent) PageFiles.fail({{{ cDefine('ENOENT') }}});
      if (b.node) {
        if (folder && !PageFiles.isDir(b.node)) PageFiles.fail({{{ cDefine('ENOTDIR') }}});
        if (!folder && PageFiles.isDir(b.node)) PageFiles.fail({{{ cDefine('EISDIR') }}});
        if (folder && b.node.entries.size) PageFiles.fail({{{ cDefine('ENOTEMPTY') }}});
      }
      PageFiles.need(a.parent, {{{ cDefine('W_OK') }}} | {{{ cDefine('X_OK') }}});
      PageFiles.need(b.parent, {{{ cDefine('W_OK') }}} | {{{ cDefine('X_OK') }}});
      const old = PageFiles.pathOf(node);
      if (b.node) PageFiles.detach(b.node);
      PageFiles.detach(node);
      node.parent = b.parent;
      node.name = b.name;
      b.parent.entries.set(b.name, node);
      b.parent.mtime = Date.now();
      if (PageFiles.onRename) PageFiles.onRename(old, PageFiles.pathOf(node));
    },
    // Moves `count` bytes between the file's data and the heap at `ptr`, from the description's
    // position; gives how many.
    read: (file, ptr, count) => {
      const node = file.node;
      if (!node || (file.flags & 3) === {{{ cDefine('O_WRONLY') }}} || file.flags & {{{ cDefine('O_PATH') }}}) {
        PageFiles.fail({{{ cDefine('EBADF') }}});
      }
      if (PageFiles.isDir(node)) PageFiles.fail({{{ cDefine('EISDIR') }}});
      const n = Math.max(0, Math.min(count, node.size - file.position));
      HEAPU8.set(node.data.subarray(file.position, file.position + n), ptr);
      file.position += n;
      return n;
    },
    write: (file, ptr, count) => {
      const node = file.node;
      if (!node || (file.flags & 3) === {{{ cDefine('O_RDONLY') }}} || file.flags & {{{ cDefine('O_PATH') }}}) {
        PageFiles.fail({{{ cDefine('EBADF') }}});
      }
      if (file.flags & {{{ cDefine('O_APPEND') }}}) file.position = node.size;
      const end = file.position + count;
      if (end > node.data.length) {
        const data = new Uint8Array(Math.max(end, node.data.length * 2));
        data.set(node.data.subarray(0, node.size));
        node.data = data;
      }
      if (file.position > node.size) node.data.fill(0, node.size, file.position);
      node.data.set(HEAPU8.subarray(ptr, ptr + count), file.position);
      file.position = end;
      node.size = Math.max(node.size, end);
      node.mtime = Date.now();
      return count;
    },
    print: (std, bytes) => {
      const line = PageFiles.lines[std];
      for (const byte of bytes) {
        if (byte === 10) {
          (std === 1 ? out : err)(UTF8ArrayToString(new Uint8Array(line), 0));
          line.length = 0;
        } else {
          line.push(byte);
        }
      }
      return bytes.length;
    },
    // What stdout and stderr hold after their last line, at the program's end.
    flush: () => {
      for (const std of [1, 2]) {
        if (PageFiles.lines[std].length) PageFiles.print(std, [10]);
      }
    },
    stat: (node, buf) => {
      const folder = PageFiles.isDir(node);
      const size = folder ? 4096 : node.size;
      const seconds = Math.floor(node.mtime / 1000);
      const nanoseconds = (node.mtime % 1000) * 1000000;
      HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_dev }}}) >> 2] = 1;
      HEAP32[(buf + {{{ C_STRUCTS.stat.__st_ino_truncated }}}) >> 2] = node.id;
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_mode }}}) >> 2] = node.mode;
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_nlink }}}) >> 2] = folder ? 2 : 1;
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_size }}}) >> 2] = size;
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_blksize }}}) >> 2] = 4096;
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_blocks }}}) >> 2] = Math.ceil(size / 512);
      for (const time of [{{{ C_STRUCTS.stat.st_atim.tv_sec }}}, {{{ C_STRUCTS.stat.st_mtim.tv_sec }}},
                          {{{ C_STRUCTS.stat.st_ctim.tv_sec }}}]) {
        HEAP32[(buf + time) >> 2] = seconds;
        HEAP32[(buf + time + 4) >> 2] = nanoseconds;
      }
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_ino }}}) >> 2] = node.id;
      return 0;
    },
    // The node at `path` (undefined when missing), for the page's own calls.
    lookup: (path) => PageFiles.walk(PageFiles.root, path).node,
    exists: (path) => {
      try {
        return PageFiles.lookup(path) !== undefined;
      } catch (e) {
        return false;
      }
    },
    // The page's own calls, for absolute paths; they throw an Error with the errno.
    readFile: (path) => {
      const node = PageFiles.lookup(path);
      if (!node) PageFiles.fail({{{ cDefine('ENOENT') }}});
      if (PageFiles.isDir(node)) PageFiles.fail({{{ cDefine('EISDIR') }}});
      return node.data.slice(0, node.size);
    },
    writeFile: (path, bytes) => {
      const fd = PageFiles.open(PageFiles.root, path, {{{ cDefine('O_WRONLY') }}} | {{{ cDefine('O_CREAT') }}} |
                                {{{ cDefine('O_TRUNC') }}}, 0o666);
      const node = PageFiles.fds[fd].node;
      delete PageFiles.fds[fd];
      node.data = new Uint8Array(bytes);
      node.size = node.data.length;
      node.mtime = Date.now();
    },
    mkdirTree: (path) => {
      let sofar = '';
      for (const name of path.split('/').filter((name) => name !== '')) {
        sofar += '/' + name;
        if (!PageFiles.exists(sofar)) PageFiles.mkdir(PageFiles.root, sofar, 0o777);
      }
    },
    renamePath: (from, to) => PageFiles.rename(PageFiles.root, from, PageFiles.root, to),
    // The paths of the files open now.
    openPaths: () => PageFiles.fds.filter((file) => file && file.node).map((file) => PageFiles.pathOf(file.node)),
    // [path, node] for the node at `path` and everything below it, each folder before what it holds.
    tree: (path) => {
      const node = PageFiles.lookup(path);
      const all = [];
      const add = (at, node) => {
        all.push([at, node]);
        if (PageFiles.isDir(node)) node.entries.forEach((child, name) => add(at + '/' + name, child));
      };
      if (node) add(path, node);
      return all;
    },
    // Puts a stored file (with its bytes) or folder at `path`, in a folder that is there, in place
    // of whatever is there: its mode and time as stored.
    place: (path, mode, mtime, bytes) => {
      const found = PageFiles.walk(PageFiles.root, path);
      if (!found.parent) PageFiles.fail({{{ cDefine('EBUSY') }}});
      if (found.node && PageFiles.isDir(found.node) !== PageFiles.isDir({mode})) PageFiles.detach(found.node);
      const node = found.parent.entries.get(found.name) || PageFiles.make(found.parent, found.name, mode);
      node.mode = mode;
      if (!PageFiles.isDir(node)) {
        node.data = new Uint8Array(bytes);
        node.size = node.data.length;
      }
      node.mtime = mtime;
    },
    remove: (path) => {
      const node = PageFiles.lookup(path);
      if (node && node !== PageFiles.root) PageFiles.detach(node);
    },
  },

  __syscall_openat__deps: ['$PageFiles'],
  __syscall_openat: function(dirfd, path, flags, varargs) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      return PageFiles.open(PageFiles.at(dirfd, path), path, flags,
                            flags & {{{ cDefine('O_CREAT') }}} ? HEAP32[varargs >> 2] : 0);
    });
  },
  __syscall_open__deps: ['__syscall_openat'],
  __syscall_open: function(path, flags, varargs) {
    return ___syscall_openat({{{ cDefine('AT_FDCWD') }}}, path, flags, varargs);
  },

  __syscall_fstatat64__deps: ['$PageFiles'],
  __syscall_fstatat64: function(dirfd, path, buf, flags) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      if (path === '' && flags & {{{ cDefine('AT_EMPTY_PATH') }}}) {
        return PageFiles.stat(PageFiles.file(dirfd).node, buf);
      }
      const node = PageFiles.walk(PageFiles.at(dirfd, path), path).node;
      return node ? PageFiles.stat(node, buf) : -{{{ cDefine('ENOENT') }}};
    });
  },
  __syscall_stat64__deps: ['__syscall_fstatat64'],
  __syscall_stat64: function(path, buf) {
    return ___syscall_fstatat64({{{ cDefine('AT_FDCWD') }}}, path, buf, 0);
  },
  __syscall_lstat64__deps: ['__syscall_fstatat64'],
  __syscall_lstat64: function(path, buf) {
    return ___syscall_fstatat64({{{ cDefine('AT_FDCWD') }}}, path, buf, 0);
  },
  __syscall_fstat64__deps: ['$PageFiles'],
  __syscall_fstat64: function(fd, buf) {
    return PageFiles.call(() => {
      const file = PageFiles.file(fd);
      if (file.std === undefined) return PageFiles.stat(file.node, buf);
      HEAPU8.fill(0, buf, buf + {{{ C_STRUCTS.stat.__size__ }}});
      HEAP32[(buf + {{{ C_STRUCTS.stat.st_mode }}}) >> 2] = {{{ cDefine('S_IFCHR') }}} | 0o666;
      return 0;
    });
  },

  __syscall_mkdirat__deps: ['$PageFiles'],
  __syscall_mkdirat: function(dirfd, path, mode) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      PageFiles.mkdir(PageFiles.at(dirfd, path), path, mode);
      return 0;
    });
  },
  __syscall_mkdir__deps: ['__syscall_mkdirat'],
  __syscall_mkdir: function(path, mode) {
    return ___syscall_mkdirat({{{ cDefine('AT_FDCWD') }}}, path, mode);
  },

  __syscall_unlinkat__deps: ['$PageFiles'],
  __syscall_unlinkat: function(dirfd, path, flags) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      if (flags & ~{{{ cDefine('AT_REMOVEDIR') }}}) return -{{{ cDefine('EINVAL') }}};
      PageFiles.unlink(PageFiles.at(dirfd, path), path, flags);
      return 0;
    });
  },

  // The calls without a folder, which the C library makes for unlink, rmdir and rename. Left
  // out, emscripten would link its own, which do nothing and succeed without a file system.
  __syscall_unlink__deps: ['__syscall_unlinkat'],
  __syscall_unlink: function(path) {
    return ___syscall_unlinkat({{{ cDefine('AT_FDCWD') }}}, path, 0);
  },
  __syscall_rmdir__deps: ['__syscall_unlinkat'],
  __syscall_rmdir: function(path) {
    return ___syscall_unlinkat({{{ cDefine('AT_FDCWD') }}}, path, {{{ cDefine('AT_REMOVEDIR') }}});
  },
  __syscall_rename__deps: ['__syscall_renameat'],
  __syscall_rename: function(oldpath, newpath) {
    return ___syscall_renameat({{{ cDefine('AT_FDCWD') }}}, oldpath, {{{ cDefine('AT_FDCWD') }}}, newpath);
  },

  __syscall_renameat__deps: ['$PageFiles'],
  __syscall_renameat: function(olddirfd, oldpath, newdirfd, newpath) {
    return PageFiles.call(() => {
      oldpath = UTF8ToString(oldpath);
      newpath = UTF8ToString(newpath);
      PageFiles.rename(PageFiles.at(olddirfd, oldpath), oldpath, PageFiles.at(newdirfd, newpath), newpath);
      return 0;
    });
  },

  // A folder's listing is taken at the first read, '.' and '..' first; a name removed since is left out.
  __syscall_getdents64__deps: ['$PageFiles'],
  __syscall_getdents64: function(fd, dirp, count) {
    return PageFiles.call(() => {
      const file = PageFiles.file(fd);
      if (!file.node || file.flags & {{{ cDefine('O_PATH') }}}) return -{{{ cDefine('EBADF') }}};
      const folder = file.node;
      if (!PageFiles.isDir(folder)) return -{{{ cDefine('ENOTDIR') }}};
      if (!file.names) file.names = ['.', '..'].concat(Array.from(folder.entries.keys()));
      const size = {{{ C_STRUCTS.dirent.__size__ }}};
      let written = 0;
      for (; file.position < file.names.length && written + size <= count; file.position++) {
        const name = file.names[file.position];
        const node = name === '.' ? folder : name === '..' ? folder.parent || folder : folder.entries.get(name);
        if (!node) continue;
        const at = dirp + written;
        HEAPU8.fill(0, at, at + size);
        HEAP32[(at + {{{ C_STRUCTS.dirent.d_ino }}}) >> 2] = node.id;
        HEAP32[(at + {{{ C_STRUCTS.dirent.d_off }}}) >> 2] = file.position + 1;
        HEAP16[(at + {{{ C_STRUCTS.dirent.d_reclen }}}) >> 1] = size;
        HEAP8[at + {{{ C_STRUCTS.dirent.d_type }}}] = PageFiles.isDir(node) ? 4 : 8;  // DT_DIR, DT_REG
        stringToUTF8(name, at + {{{ C_STRUCTS.dirent.d_name }}}, 256);
        written += size;
      }
      if (!written && file.position < file.names.length) return -{{{ cDefine('EINVAL') }}};
      return written;
    });
  },

  // There are no links: a name that is there is not one.
  __syscall_readlinkat__deps: ['$PageFiles'],
  __syscall_readlinkat: function(dirfd, path, buf, size) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      const node = PageFiles.walk(PageFiles.at(dirfd, path), path).node;
      return node ? -{{{ cDefine('EINVAL') }}} : -{{{ cDefine('ENOENT') }}};
    });
  },
  __syscall_readlink__deps: ['__syscall_readlinkat'],
  __syscall_readlink: function(path, buf, size) {
    return ___syscall_readlinkat({{{ cDefine('AT_FDCWD') }}}, path, buf, size);
  },

  __syscall_faccessat__deps: ['$PageFiles'],
  __syscall_faccessat: function(dirfd, path, amode, flags) {
    return PageFiles.call(() => {
      path = UTF8ToString(path);
      if (amode & ~7) return -{{{ cDefine('EINVAL') }}};
      const node = PageFiles.walk(PageFiles.at(dirfd, path), path).node;
      if (!node) return -{{{ cDefine('ENOENT') }}};
      return PageFiles.allowed(node, amode) ? 0 : -{{{ cDefine('EACCES') }}};
    });
  },

  __syscall_fcntl64__deps: ['$PageFiles'],
  __syscall_fcntl64: function(fd, cmd, varargs) {
    return PageFiles.call(() => {
      const file = PageFiles.file(fd);
      switch (cmd) {
        case {{{ cDefine('F_DUPFD') }}}:
        case 1030:  // F_DUPFD_CLOEXEC
          file.count++;
          return PageFiles.addFd(file, HEAP32[varargs >> 2]);
        case {{{ cDefine('F_GETFD') }}}:
        case {{{ cDefine('F_SETFD') }}}:
          return 0;  // one program: nothing is executed that could inherit a descriptor
        case {{{ cDefine('F_GETFL') }}}:
          return file.flags || 0;
        case {{{ cDefine('F_SETFL') }}}: {
          const changing = {{{ cDefine('O_APPEND') }}} | {{{ cDefine('O_NONBLOCK') }}};
          file.flags = (file.flags & ~changing) | (HEAP32[varargs >> 2] & changing);
          return 0;
        }
      }
      return -{{{ cDefine('EINVAL') }}};
    });
  },
  __syscall_dup__deps: ['$PageFiles'],
  __syscall_dup: function(fd) {
    return PageFiles.call(() => {
      const file = PageFiles.file(fd);
      file.count++;
      return PageFiles.addFd(file, 0);
    });
  },

  __syscall_chmod__deps: ['$PageFiles'],
  __syscall_chmod: function(path, mode) {
    return PageFiles.call(() => {
      const node = PageFiles.lookup(UTF8ToString(path));
      if (!node) return -{{{ cDefine('ENOENT') }}};
      node.mode = (node.mode & {{{ cDefine('S_IFMT') }}}) | (mode & 0o7777);
      return 0;
    });
  },
  __syscall_fchmod__deps: ['$PageFiles'],
  __syscall_fchmod: function(fd, mode) {
    return PageFiles.call(() => {
      const file = PageFiles.file(fd);
      if (!file.node || file.flags & {{{ cDefine('O_PATH') }}}) return -{{{ cDefine('EBADF') }}};
      file.node.mode = (file.node.mode & {{{ cDefine('S_IFMT') }}}) | (mode & 0o7777);
      return 0;
    });
  },
  // Every file is the one user's already.
  __syscall_chown32__deps: ['$PageFiles'],
  __syscall_chown32: function(path, owner, group) {
    return PageFiles.call(() => (PageFiles.lookup(UTF8ToString(path)) ? 0 : -{{{ cDefine('ENOENT') }}}));
  },
  __syscall_fchown32__deps: ['$PageFiles'],
  __syscall_fchown32: function(fd, owner, group) {
    return PageFiles.call(() => (PageFiles.file(fd), 0));
  },
  // No deps: emscripten's own versions of these three bring its syscalls' helpers.
  __syscall_geteuid32__deps: [],
  __syscall_geteuid32: function() {
    return 0;
  },
  __syscall_getegid32__deps: [],
  __syscall_getegid32: function() {
    return 0;
  },
  __syscall_getcwd__deps: [],
  __syscall_getcwd: function(buf, size) {
    if (size < 2) return -{{{ cDefine('ERANGE') }}};
    stringToUTF8('/', buf, size);
    return buf;
  },

  fd_close__deps: ['$PageFiles'],
  fd_close: function(fd) {
    const file = PageFiles.fds[fd];
    if (!file) return {{{ cDefine('EBADF') }}};
    delete PageFiles.fds[fd];
    if (--file.count === 0 && PageFiles.onClose) PageFiles.onClose(file);
    return 0;
  },
  fd_read__deps: ['$PageFiles'],
  fd_read: function(fd, iov, iovcnt, pnum) {
    return -PageFiles.call(() => {
      const file = PageFiles.file(fd);
      let total = 0;
      for (let i = 0; i < iovcnt && file.std === undefined; i++) {
        const ptr = HEAP32[(iov + i * 8) >> 2];
        const length = HEAP32[(iov + i * 8 + 4) >> 2];
        const n = PageFiles.read(file, ptr, length);
        total += n;
        if (n < length) break;
      }
      HEAP32[pnum >> 2] = total;
      return 0;
    });
  },
  fd_write__deps: ['$PageFiles'],
  fd_write__postset: function() {
    addAtExit('PageFiles.flush();');
  },
  fd_write: function(fd, iov, iovcnt, pnum) {
    return -PageFiles.call(() => {
      const file = PageFiles.file(fd);
      if (file.std === 0) PageFiles.fail({{{ cDefine('EBADF') }}});
      let total = 0;
      for (let i = 0; i < iovcnt; i++) {
        const ptr = HEAP32[(iov + i * 8) >> 2];
        const length = HEAP32[(iov + i * 8 + 4) >> 2];
        total += file.std ? PageFiles.print(file.std, HEAPU8.subarray(ptr, ptr + length))
                          : PageFiles.write(file, ptr, length);
      }
      HEAP32[pnum >> 2] = total;
      return 0;
    });
  },
  // A folder read from its start again is listed again.
  fd_seek__deps: ['$PageFiles'],
  fd_seek: function(fd, offsetLow, offsetHigh, whence, newOffset) {
    return -PageFiles.call(() => {
      const file = PageFiles.file(fd);
      if (file.std !== undefined) PageFiles.fail({{{ cDefine('ESPIPE') }}});
      const offset = offsetHigh * 0x100000000 + (offsetLow >>> 0);
      const from = whence === {{{ cDefine('SEEK_SET') }}} ? 0 : whence === {{{ cDefine('SEEK_CUR') }}} ? file.position :
                   whence === {{{ cDefine('SEEK_END') }}} && !PageFiles.isDir(file.node) ? file.node.size : NaN;
      const position = from + offset;
      if (!(position >= 0)) PageFiles.fail({{{ cDefine('EINVAL') }}});
      if (position > 0x7fffffff) PageFiles.fail({{{ cDefine('EOVERFLOW') }}});
      if (file.names && position === 0) file.names = null;
      file.position = position;
      HEAP32[newOffset >> 2] = position;
      HEAP32[(newOffset + 4) >> 2] = 0;
      return 0;
    });
  },
  fd_fdstat_get__deps: ['$PageFiles'],
  fd_fdstat_get: function(fd, pbuf) {
    return -PageFiles.call(() => {
      const file = PageFiles.file(fd);
      HEAPU8.fill(0, pbuf, pbuf + {{{ C_STRUCTS.__wasi_fdstat_t.__size__ }}});
      HEAP8[pbuf + {{{ C_STRUCTS.__wasi_fdstat_t.fs_filetype }}}] =
          file.std !== undefined ? {{{ cDefine('__WASI_FILETYPE_CHARACTER_DEVICE') }}} :
          PageFiles.isDir(file.node) ? {{{ cDefine('__WASI_FILETYPE_DIRECTORY') }}} :
          {{{ cDefine('__WASI_FILETYPE_REGULAR_FILE') }}};
      return 0;
    });
  },
  // fsync returns at once. Every rewrite of a file on the drive ends with a rename, after which
  // the page saves the whole drive to IndexedDB in one transaction (web_drive.js), so the file
  // and its rename reach storage together or not at all.
  fd_sync__deps: ['$PageFiles'],
  fd_sync: function(fd) {
    return -PageFiles.call(() => (PageFiles.file(fd), 0));
  },
});
