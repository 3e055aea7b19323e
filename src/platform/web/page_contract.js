// The contract between the page and the program, in one place: every call the program makes
// into the page's scripts is defined here (page_contract.h declares them for C++), each handing
// on to the Module.ragy* function that the page's side defines.
//
// What the page's side must define on Module:
//   page.js (site/):
//     ragyShowPicture(indices, width, height, palette, area)
//                                                       show a picture: palette indices, and their
//                                                       colours 0xRRGGBB in the EGA palette, then
//                                                       as many in the contrast one; only area
//                                                       {x, y, width, height} changed
//     ragyShowStatus(board, moves)                      the status line (board 0: none yet)
//     ragyPeekPress() -> press or null                  the oldest press, not taken
//     ragyDropPress()                                   take it
//     ragyShowAwaiting(answers, line)                   the I/N buttons, the name field
//     ragyNotice(text, fromGame[, hungarian]) -> n      show a notice under the picture
//     ragyShownNotice() -> n                            the notice shown (0: none)
//     ragyHideNotice(n)                                 take notice n away, if it is shown
//     ragyWaitForPress(wake)                            call wake() once a press waits
//     ragyWaitOutside(notice, millis, wake)             while the drive's lock is held elsewhere:
//                                                       the notice and the Kilép button; wake() at
//                                                       the next press or after millis
//     ragyEndWaitOutside(afterwards)                    the wait is over; show afterwards ('': none)
//     ragyProgramEnded(status)                          the program has ended
//   a11y.js (site/, joined after page.js), the page's words for a screen reader; optional:
//     ragyShowScreen(lines, graphics, board, english)   the screen's text, rows joined by '\n';
//                                                       english: [english, own words] of each of
//                                                       the game's texts on it, in screen order
//     ragyShowBoard({lamps, column, row, lit, target, board, moves, awaiting})
//   page_files.js, web_drive.js and web_drive_lock.js (put before the program's script):
//     ragyFiles                                         the page's files (below)
//     ragyDriveRoot                                     the drive's folder in the stored files
//     ragyWhenDriveArrived(then)                        call then() once the stored files are in
//     ragyDriveTurn(tryOnly, wake), ragyEndDriveTurn()  the program's turn with the drive, under
//                                                       its lock across the page's tabs
//     ragyLockDrive, ragyChangeDrive, ragySaveNow       the page's own turns with the drive
//     ragyJournalOwner() -> 1, 0 or -1                  the tab that keeps the game's journal
//     ragyDamagedRecord(path), ragySetAsideRecord(path, aside)
//                                                       a stored record that is no folder or file;
//                                                       stored under another name too
//
// What the program gives the page (EXPORTED_FUNCTIONS and EXPORTED_RUNTIME_METHODS in
// CMakeLists.txt): _main; _ragy_check_table(bytes, size, error, errorSize) -> 1 or 0, whether
// the game reads a score file (error: the game's text, then why in English and in Hungarian, one
// a line); _ragy_table_path() -> the table's path in the stored files; _ragy_first_table(to,
// size) -> the count of the first table's bytes, as many of them copied as fit;
// _malloc, _free, HEAPU8, UTF8ToString for those calls. The page's files (page_files.js), whose
// drive web_drive.js stores, are Module.ragyFiles: kind(path), exists(path), readFile(path),
// writeFile(path, bytes), mkdirTree(path), for absolute paths, throwing an Error when a call
// cannot be made.
mergeInto(LibraryManager.library, {
  ragy_show_picture: function(indices, width, height, palette, colours, x, y, areaWidth, areaHeight) {
    Module['ragyShowPicture'](HEAPU8.subarray(indices, indices + width * height), width, height,
                              HEAPU32.subarray(palette >> 2, (palette >> 2) + colours),
                              {x: x, y: y, width: areaWidth, height: areaHeight});
  },

  ragy_show_status: function(board, moves) { Module['ragyShowStatus'](board, moves); },

  ragy_show_screen: function(lines, graphics, board, english) {
    if (!Module['ragyShowScreen']) return;
    const pairs = UTF8ToString(english);
    Module['ragyShowScreen'](UTF8ToString(lines), !!graphics, !!board,
                             pairs ? pairs.split('\n').map(function(pair) { return pair.split('\t'); }) : []);
  },

  ragy_show_board: function(lamps, column, row, lit, target, board, moves, awaiting) {
    if (!Module['ragyShowBoard']) return;
    Module['ragyShowBoard']({lamps: UTF8ToString(lamps), column: column, row: row, lit: lit, target: target,
                             board: board, moves: moves,
                             // The names of Awaiting's values, in their order.
                             awaiting: ['nothing', 'anyKey', 'boardKeys', 'line', 'newGame'][awaiting]});
  },

  // The kinds of press the page holds, as page_contract.h numbers them.
  ragy_peek_press: function(code, codeSize, key, keySize, x, y, buttons, millis) {
    const press = Module['ragyPeekPress']();
    if (!press) return 0;
    switch (press.kind) {
      case 'key':
        stringToUTF8(press.code, code, codeSize);
        stringToUTF8(press.key, key, keySize);
        return 1;
      case 'picture':
        HEAP32[x >> 2] = press.x | 0;
        HEAP32[y >> 2] = press.y | 0;
        return 2;
      case 'yes':
        return 3;
      case 'no':
        return 4;
      case 'pad':
        HEAP32[x >> 2] = Math.round(press.x * 1000) | 0;
        HEAP32[y >> 2] = Math.round(press.y * 1000) | 0;
        HEAP32[buttons >> 2] = press.buttons | 0;
        HEAP32[millis >> 2] = press.time | 0;
        return 5;
    }
    return 0;
  },

  ragy_drop_press: function() { Module['ragyDropPress'](); },

  ragy_show_awaiting: function(answers, line) { Module['ragyShowAwaiting'](!!answers, !!line); },

  ragy_show_notice: function(text) { return Module['ragyNotice'](UTF8ToString(text), true); },

  ragy_shown_notice: function() { return Module['ragyShownNotice'](); },

  ragy_hide_notice: function(number) { Module['ragyHideNotice'](number); },

  // The calls in which the program sleeps: with Asyncify, it unwinds and is woken by the page;
  // with JSPI (web_jspi.js), the call's promise suspends it until the page settles it.
#if ASYNCIFY
  ragy_wait_for_press__deps: ['$Asyncify'],
  ragy_wait_for_press: function() {
    Asyncify.handleSleep(function(wake) { Module['ragyWaitForPress'](wake); });
  },

  ragy_wait_for_drive__deps: ['$Asyncify'],
  ragy_wait_for_drive: function() {
    Asyncify.handleSleep(function(wake) { Module['ragyWhenDriveArrived'](wake); });
  },

  ragy_wait_outside__deps: ['$Asyncify'],
  ragy_wait_outside: function(notice, millis) {
    const text = UTF8ToString(notice);
    Asyncify.handleSleep(function(wake) { Module['ragyWaitOutside'](text, millis, wake); });
  },

  ragy_drive_lock__deps: ['$Asyncify'],
  ragy_drive_lock: function(tryOnly) {
    return Asyncify.handleSleep(function(wake) { Module['ragyDriveTurn'](!!tryOnly, wake); });
  },

  ragy_wait_for_save__deps: ['$Asyncify'],
  ragy_wait_for_save: function() {
    return Asyncify.handleSleep(function(wake) {
      Module['ragySaveNow']().then(function(saved) { wake(saved ? 0 : -1); });
    });
  },
#else
  ragy_wait_for_press: function() {
    return new Promise(function(wake) { Module['ragyWaitForPress'](wake); });
  },
  ragy_wait_for_press__postset: '_ragy_wait_for_press = new WebAssembly.Suspending(_ragy_wait_for_press);',

  ragy_wait_for_drive: function() {
    return new Promise(function(wake) { Module['ragyWhenDriveArrived'](wake); });
  },
  ragy_wait_for_drive__postset: '_ragy_wait_for_drive = new WebAssembly.Suspending(_ragy_wait_for_drive);',

  ragy_wait_outside: function(notice, millis) {
    const text = UTF8ToString(notice);
    return new Promise(function(wake) { Module['ragyWaitOutside'](text, millis, wake); });
  },
  ragy_wait_outside__postset: '_ragy_wait_outside = new WebAssembly.Suspending(_ragy_wait_outside);',

  ragy_drive_lock: function(tryOnly) {
    return new Promise(function(wake) { Module['ragyDriveTurn'](!!tryOnly, wake); });
  },
  ragy_drive_lock__postset: '_ragy_drive_lock = new WebAssembly.Suspending(_ragy_drive_lock);',

  ragy_wait_for_save: function() {
    return Module['ragySaveNow']().then(function(saved) { return saved ? 0 : -1; });
  },
  ragy_wait_for_save__postset: '_ragy_wait_for_save = new WebAssembly.Suspending(_ragy_wait_for_save);',
#endif

  ragy_drive_root: function(to, size) { stringToUTF8(Module['ragyDriveRoot'], to, size); },

  ragy_drive_unlock: function() { Module['ragyEndDriveTurn'](); },

  ragy_journal_owner: function() { return Module['ragyJournalOwner'](); },

  ragy_end_wait_outside: function(afterwards) { Module['ragyEndWaitOutside'](UTF8ToString(afterwards)); },

  // The page's files, for the program's drive: a path is given as UTF-8.
  ragy_drive_kind: function(path) { return Module['ragyFiles'].kind(UTF8ToString(path)); },

  ragy_drive_read: function(path, offset, buffer, size) {
    const bytes = Module['ragyFiles'].read(UTF8ToString(path), offset, size);
    HEAPU8.set(bytes, buffer);
    return bytes.length;
  },

  // A change of the page's files: 0, or -1 when it cannot be made.
  $ragyChangeFiles: function(change) {
    try {
      change(Module['ragyFiles']);
      return 0;
    } catch (e) {
      return -1;
    }
  },

  ragy_drive_write__deps: ['$ragyChangeFiles'],
  ragy_drive_write: function(path, bytes, size) {
    return ragyChangeFiles((files) => files.writeFile(UTF8ToString(path), HEAPU8.subarray(bytes, bytes + size)));
  },

  ragy_drive_make_folder__deps: ['$ragyChangeFiles'],
  ragy_drive_make_folder: function(path) { return ragyChangeFiles((files) => files.mkdir(UTF8ToString(path))); },

  ragy_drive_remove__deps: ['$ragyChangeFiles'],
  ragy_drive_remove: function(path) { return ragyChangeFiles((files) => files.remove(UTF8ToString(path))); },

  ragy_drive_names: function(path, to, size) {
    let names;
    try {
      names = Module['ragyFiles'].names(UTF8ToString(path)).join('/');
    } catch (e) {
      return -1;
    }
    stringToUTF8(names, to, size);
    return lengthBytesUTF8(names);
  },

  ragy_local_time_of_day: function() {
    const now = new Date();
    const seconds = Math.min(now.getSeconds(), 59);
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + seconds) * 100 +
           Math.floor(now.getMilliseconds() / 10);
  },

  ragy_program_ended: function(status) { Module['ragyProgramEnded'](status); },
});
