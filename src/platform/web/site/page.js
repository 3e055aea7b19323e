// The page around the game: the picture, the status line, the keys, the table's files and the
// end. The program (ragyinta.js) calls the Module.ragy* functions defined here.
'use strict';

(function() {
  const screen = document.getElementById('ragy-screen');  // the game's picture at 1:1
  const view = document.getElementById('ragy-view');      // the picture as the player sees it
  const statusLine = document.getElementById('ragy-status');
  const notice = document.getElementById('ragy-notice');
  const ended = document.getElementById('ragy-ended');
  const answers = document.getElementById('ragy-answers');
  const nameField = document.getElementById('ragy-name');
  const nameEntry = document.getElementById('ragy-name-entry');
  const quitButton = document.getElementById('ragy-quit');
  const screenContext = screen.getContext('2d');
  const viewContext = view.getContext('2d');

  let image = null;  // the picture's pixels, kept from frame to frame
  let rgba = null;   // the same, a word a pixel
  const colours = new Uint32Array(256);  // the palette's, as those words
  let kept = null;       // the picture's palette indices, to show it again in the other palette
  let given = null;      // its colours in both palettes, as the program gave them
  let contrast = false;  // the contrast palette shown, not the EGA one
  // Presses not yet taken by the program: {kind: 'key', code, key}, {kind: 'picture', x, y} in
  // the picture's pixels, {kind: 'yes'} and {kind: 'no'} from the buttons beside it, and
  // {kind: 'pad', buttons, x, y, time}: the gamepads as they stand (see readPads).
  const presses = [];
  const kMostPresses = 64;    // typed ahead beyond this, presses are dropped
  const kLongestName = 255;   // the name entry's longest line, which a paste may bring at once
  let wake = null;            // the sleeping program's wake-up, while it waits for a press
  let running = true;

  // The keys whose browser default (scrolling, the menu bar, going back, developer tools) would
  // take the page away from the game. Tab is not among them: it moves the focus, as on every page.
  // Enter is: the game may move the focus to the name field while it handles the key, and the
  // key's default would then act there too, as an empty name.
  const kPrevented = new Set(['F10', 'F12', 'Space', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                              'ArrowRight', 'Enter', 'NumpadEnter']);

  // A notice of the game's own (the question to quit) goes after a while, as the window's
  // does; the page's notices (the table's files, the storage) stay until the next one.
  const kGameNoticeTime = 6000;
  let noticeNumber = 0;  // counts the notices shown
  let shownNotice = 0;   // the number of the notice shown, 0 while none is
  let waitNotice = 0;    // the number of the waiting notice, while the drive's lock is awaited
  // `hungarian`, when given, follows the English text in the page's Hungarian. A notice of the
  // game's brings both in one text: a line in English, then the same in Hungarian.
  function showNotice(text, fromGame, hungarian) {
    if (hungarian === undefined) [text, hungarian] = text.split('\n');
    const focusHere = notice.contains(document.activeElement);
    notice.textContent = text;
    if (hungarian) {
      const words = document.createElement('span');
      words.lang = 'hu';
      words.textContent = hungarian;
      notice.append(' ', words);
    }
    const number = shownNotice = ++noticeNumber;
    // Said in the page's one live region, in the language chosen (a11y.js).
    if (window.Module && window.Module.ragySay) window.Module.ragySay(text, hungarian || text);
    if (focusHere) playFocus();
    if (fromGame) {
      setTimeout(() => {
        if (shownNotice !== number) return;
        clearNotice();
      }, kGameNoticeTime);
    }
    return number;
  }
  function clearNotice() {
    const focusHere = notice.contains(document.activeElement);
    notice.textContent = '';
    shownNotice = 0;
    if (focusHere) playFocus();
  }
  // A control that goes away with its press (an answer, a notice's button) leaves the focus on
  // the game, where the keyboard's player goes on, not on the page's body.
  function playFocus() {
    view.focus({preventScroll: true});
  }

  function press(what, most = kMostPresses) {
    if (!running) return;
    if (presses.length < most) presses.push(what);
    if (Module.ragyPressed) Module.ragyPressed(what);
    if (wake) {
      const wakeUp = wake;
      wake = null;
      window.ragyWaiting = false;
      wakeUp();
    }
  }

  // Scales the 1:1 picture to the view: the canvas holds it enlarged by whole multiples (sharp
  // blocks), the smallest that reach the view's size in device pixels; the browser shrinks
  // that smoothly to the view, the last, fractional step only (none where the multiple fits).
  let viewWidth = 0;
  let viewHeight = 0;
  const multiples = () => [Math.max(1, Math.ceil(viewWidth / screen.width)),
                           Math.max(1, Math.ceil(viewHeight / screen.height))];
  // `area` (the picture's pixels that changed) is all that needs drawing again, unless the
  // view's size changed.
  function present(area) {
    // Before the first picture there is nothing to show: the view stays unmade until then.
    if (!viewWidth || !viewHeight || !image) return;
    const [across, down] = multiples();
    const width = screen.width * across;
    const height = screen.height * down;
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
      area = null;
    }
    viewContext.imageSmoothingEnabled = false;
    if (area) {
      viewContext.drawImage(screen, area.x, area.y, area.width, area.height, area.x * across, area.y * down,
                            area.width * across, area.height * down);
    } else {
      viewContext.drawImage(screen, 0, 0, width, height);
    }
  }

  // A small change (a key's: the cursor, a few lamps) is enlarged here and put on the view
  // whole. Drawn from the 1:1 canvas instead, it would cost the browser a copy of that canvas
  // (the frame before still holds it) on top of the view's own: more than enlarging a few
  // thousand pixels. Whether it was shown; a large change, or one while the view's size is
  // to change, is left to present().
  const kMostEnlarged = 1 << 16;  // the view's pixels of a small change at most
  let enlarged = null;            // {image, words} of the last small change's size
  function presentEnlarged(area) {
    if (!viewWidth || !viewHeight) return false;
    const [across, down] = multiples();
    const width = area.width * across;
    const height = area.height * down;
    if (view.width !== screen.width * across || view.height !== screen.height * down ||
        width * height > kMostEnlarged) {
      return false;
    }
    if (!enlarged || enlarged.image.width !== width || enlarged.image.height !== height) {
      const image = new ImageData(width, height);
      enlarged = {image, words: new Uint32Array(image.data.buffer)};
    }
    const words = enlarged.words;
    for (let y = area.y, at = 0; y < area.y + area.height; y++) {
      const line = at;
      for (let i = y * screen.width + area.x, end = i + area.width; i < end; i++) {
        for (let k = 0; k < across; k++) words[at++] = rgba[i];
      }
      for (let k = 1; k < down; k++, at += width) words.copyWithin(at, line, line + width);
    }
    viewContext.putImageData(enlarged.image, area.x * across, area.y * down);
    return true;
  }

  // The view's size in device pixels; whether it changed.
  function measureView() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(view.clientWidth * ratio);
    const height = Math.round(view.clientHeight * ratio);
    if (width === viewWidth && height === viewHeight) return false;
    viewWidth = width;
    viewHeight = height;
    return true;
  }
  let wordsShown = false;
  function fitView() {
    if (measureView()) present();
    // The first call comes in the frame that paints the first picture, after its layout: the
    // words around the picture are laid out after that frame, when nothing more urgent (the
    // program's start) waits, where the browser can tell.
    if (!wordsShown) {
      if (window.scheduler && scheduler.postTask) {
        scheduler.postTask(window.ragyShowAll, {priority: 'background'});
      } else {
        setTimeout(window.ragyShowAll);
      }
    }
    wordsShown = true;
  }
  new ResizeObserver(fitView).observe(view);

  // Makes the 1:1 picture `width` x `height`: whether it was made anew (all of it to draw).
  function makePicture(width, height) {
    // The first picture may come before the page's first layout, which the view's size waits
    // for: it is laid out now rather than at the next frame.
    if (!viewWidth || !viewHeight) measureView();
    if (screen.width === width && screen.height === height && image) return false;
    screen.width = width;
    screen.height = height;
    image = screenContext.createImageData(width, height);
    rgba = new Uint32Array(image.data.buffer);
    kept = null;
    return true;
  }
  // Shows what changed of the 1:1 picture: `area`, in its pixels.
  function showArea(area) {
    if (area.width <= 0 || area.height <= 0) return;
    const shown = presentEnlarged(area);
    screenContext.putImageData(image, 0, 0, area.x, area.y, area.width, area.height);
    if (!shown) present(area);
  }
  // 0xRRGGBB to the canvas's bytes R, G, B, A, read as one little-endian word.
  const word = (rgb) => 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;

  // Shows the picture of the program's palette indices, of which `area` changed.
  // The program gives the colours in the EGA palette, then in the contrast one.
  function showPicture(indices, width, height, palette, area) {
    if (makePicture(width, height)) area = {x: 0, y: 0, width, height};
    if (!kept) kept = new Uint8Array(width * height);
    given = palette.slice();
    const half = palette.length >> 1;
    for (let i = 0, from = contrast ? half : 0; i < half; i++) colours[i] = word(palette[from + i]);
    for (let y = area.y; y < area.y + area.height; y++) {
      for (let i = y * width + area.x, end = i + area.width; i < end; i++) {
        kept[i] = indices[i];
        rgba[i] = colours[indices[i]];
      }
    }
    showArea(area);
  }

  // The palette is the player's choice, kept in this browser; where none was made, a browser
  // asked for more contrast starts with the contrast palette.
  const paletteButton = document.getElementById('ragy-palette');
  const kPaletteKey = 'ragy-palette';
  const chosenPalette = () => {
    try {
      return localStorage.getItem(kPaletteKey);
    } catch (e) {  // storage blocked: no choice kept
      return null;
    }
  };
  function setPalette(inContrast) {
    contrast = inContrast;
    paletteButton.setAttribute('aria-pressed', String(contrast));
    if (!kept || !given) return;
    const {width, height} = screen;
    showPicture(kept, width, height, given, {x: 0, y: 0, width, height});
  }
  setPalette(chosenPalette() ? chosenPalette() === 'contrast'
                             : !!(window.matchMedia && matchMedia('(prefers-contrast: more)').matches));
  paletteButton.addEventListener('click', () => {
    setPalette(!contrast);
    try {
      localStorage.setItem(kPaletteKey, contrast ? 'contrast' : 'ega');
    } catch (e) {  // kept for this visit only
    }
  });
  // Read by the tests: the palette shown.
  window.ragyPalette = () => (contrast ? 'contrast' : 'ega');

  // The program's first picture, the instructions, as the build drew it with the program's own
  // code (make_first_picture, which says how its bytes stand): shown at once, while the program
  // loads, which then draws the same. The page's script runs here before it is optimised: the
  // picture is filled with the first colour, and only the pixels of the second are set.
  function showFirstPicture(encoded) {
    const bytes = atob(encoded), byte = (i) => bytes.charCodeAt(i);
    const colour = (i) => word(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
    const across = byte(0), width = across * 8, height = byte(1) * 8, tiles = 9, map = tiles + byte(8) * 8;
    makePicture(width, height);
    rgba.fill(colour(2));
    const ink = colour(5);
    for (let t = 0; t < across * byte(1); t++) {
      const tile = tiles + byte(map + t) * 8;
      for (let y = 0, at = Math.floor(t / across) * 8 * width + t % across * 8; y < 8; y++, at += width) {
        for (let row = byte(tile + y), x = 0; row; row = row << 1 & 0xFF, x++) {
          if (row & 0x80) rgba[at + x] = ink;
        }
      }
    }
    showArea({x: 0, y: 0, width, height});
  }

  // The wasm of the program's build that index.html chose is compiled while the program's script
  // still loads; a server that sends it with another type than application/wasm gets it compiled
  // from its bytes.
  const wasm = `${window.ragyProgram}.wasm`;
  const compiled = WebAssembly.compileStreaming(fetch(wasm)).catch(
      () => fetch(wasm).then((response) => response.arrayBuffer()).then(WebAssembly.compile));

  // The page's own reads and writes of the drive wait, as the program's do, until the program
  // runs and the stored files have arrived (web_drive.js).
  let started;
  const runtime = new Promise((resolve) => { started = resolve; });
  // The program's first wait for a press: the game is ready for a key.
  let gameIsReady;
  const gameReady = new Promise((resolve) => { gameIsReady = resolve; });
  const driveArrived = () => runtime.then(() => new Promise((resolve) => Module.ragyWhenDriveArrived(resolve)));

  // A page opened as a file may not fetch its program.
  const kServeIt = ['This page must be served by a web server: opened as a file, it cannot run. For one, ' +
                        'sh scripts/web.sh serves it at http://127.0.0.1:8000/.', false,
                    'Ezt az oldalt webkiszolgálónak kell kiszolgálnia: fájlként megnyitva nem fut. Például az ' +
                        'sh scripts/web.sh a http://127.0.0.1:8000/ címen szolgálja ki.'];
  const kUpdating = ['The site is being updated: its files are from two releases. Reload the page in a ' +
                        'minute.', false,
                     'A webhely frissítés alatt áll: a fájljai két kiadásból valók. Egy perc múlva töltsd ' +
                        'újra az oldalt.'];
  window.Module = {
    onRuntimeInitialized: () => started(),
    instantiateWasm(imports, receive) {
      let linked = false;
      compiled.then((module) => WebAssembly.instantiate(module, imports).then((instance) => {
        linked = true;
        receive(instance, module);
      })).catch((e) => {
        if (location.protocol === 'file:') {
          showNotice(...kServeIt);
        } else if (e instanceof WebAssembly.LinkError || linked) {
          // The program's script and its wasm do not belong together (the wasm asks for other
          // imports, or lacks the exports the script takes): the server has files of two
          // releases, as while a new one is put up.
          showNotice(...kUpdating);
        } else {
          showNotice(`The game could not be started in this browser (${e}).`);
        }
      });
      return {};
    },
    ragyShowPicture(indices, width, height, palette, area) {
      showPicture(indices, width, height, palette, area);
      // Read by the tests and the benchmark: how many frames, and when the first and the last.
      window.ragyFrames = (window.ragyFrames || 0) + 1;
      window.ragyLastFrame = performance.now();
      if (window.ragyFrames === 1) {
        window.ragyFirstFrame = window.ragyLastFrame;
        setTimeout(listenForPads);
      }
    },
    ragyShowStatus(board, moves) {
      statusLine.textContent = board === 0 ? 'No board yet (még nincs tábla)'
                                           : `Board ${board} (tábla) · switchings ${moves} (kapcsolás)`;
    },
    ragyPeekPress() {
      return presses[0] || null;
    },
    ragyDropPress() {
      presses.shift();
    },
    ragyShowAwaiting(showAnswers, askLine) {
      // The new-game question comes after the table is written.
      if (showAnswers) window.ragyLookForResult();
      answers.hidden = !showAnswers;
      nameEntry.hidden = !askLine;
      if (askLine) {
        nameField.value = '';
        nameField.focus({preventScroll: true});
      } else if (document.activeElement === nameField) {
        view.focus({preventScroll: true});
      }
    },
    ragyWaitForPress(wakeUp) {
      gameIsReady();
      if (presses.length) {
        wakeUp();
      } else {
        wake = wakeUp;
        window.ragyWaiting = true;
        // Tests and the benchmark learn here that every press has been taken in.
        document.dispatchEvent(new Event('ragy-waiting'));
      }
    },
    // While the drive's lock is held elsewhere: the notice stands for the whole wait (the game's
    // own notices may come over it and go), and the Kilép button gives touch screens F12.
    ragyWaitOutside(text, millis, wakeUp) {
      if (!waitNotice || !shownNotice) waitNotice = showNotice(text, false);
      quitButton.hidden = false;
      const go = () => {
        clearTimeout(timer);
        if (wake === go) wake = null;
        wakeUp();
      };
      const timer = setTimeout(go, millis);
      wake = go;
    },
    ragyEndWaitOutside(afterwards) {
      quitButton.hidden = true;
      if (document.activeElement === quitButton) view.focus({preventScroll: true});
      if (shownNotice === waitNotice) Module.ragyHideNotice(waitNotice);
      waitNotice = 0;
      if (afterwards) showNotice(afterwards, false);
    },
    ragyNotice: showNotice,
    ragyShownNotice: () => shownNotice,
    ragyHideNotice(number) {
      if (shownNotice === number) clearNotice();
    },
    ragyProgramEnded(status) {
      running = false;
      stopPads();
      // F12 may come at any question: nothing is asked any more.
      answers.hidden = true;
      nameEntry.hidden = true;
      quitButton.hidden = true;
      Module.ragySaveNow().then(() => {
        ended.hidden = false;
        document.getElementById('ragy-restart').focus();
      });
      window.ragyEnded = status;
      document.dispatchEvent(new Event('ragy-ended'));
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  // With the page's side made, the program's script (fetched from the start: index.html) may
  // run: at once, not only once the rest of the page is in. Meanwhile the page shows the
  // program's first picture.
  window.ragyStartProgram();
  showFirstPicture(kRagyFirstPicture);

  document.addEventListener('keydown', (event) => {
    // Tab and Shift+Tab belong to the page, never to the game: the game does not need them.
    if (!running || event.isComposing || event.code === 'Tab') return;
    const target = event.target;
    // A phone's keyboard may name no key: what it types comes by the name field's input.
    if (target === nameField && (event.key === 'Unidentified' || event.keyCode === 229)) return;
    // A focused control keeps its own keys; the name field's all go to the game.
    if ((target instanceof HTMLButtonElement || target instanceof HTMLInputElement) && target !== nameField) {
      if (event.code === 'Space' || event.code === 'Enter') return;
    }
    // With Ctrl (not AltGr) or Cmd a key is the browser's shortcut, not typing.
    const shortcut = (event.ctrlKey && !event.altKey) || event.metaKey;
    // In the name field a key typed is the game's alone, so it is not typed there as well; a
    // dead key starts a character that the field's input brings when it is complete.
    const typedInField = target === nameField && !shortcut && event.key !== 'Dead';
    // A key that ends a wait may bring the name field its focus while it is handled (a letter
    // after the last congratulation): its default would type it there too, as the name's first
    // letter. So a key that answers a wait types nothing (its other defaults, F5's or F11's or a
    // menu's Alt, stay).
    const typing = [...event.key].length === 1 && !(event.altKey && !event.ctrlKey);
    const answersWait = wake !== null && !shortcut && typing;
    if (kPrevented.has(event.code) || typedInField || answersWait) event.preventDefault();
    press({kind: 'key', code: event.code, key: shortcut ? '' : event.key});
  });

  // What lands in the name field (a phone's keyboard, a paste) is typed to the game character
  // by character, as key presses that type them, and the field is emptied again.
  function takeNameField() {
    const text = nameField.value.normalize('NFC');
    nameField.value = '';
    for (const ch of text) {
      press(ch === ' ' ? {kind: 'key', code: 'Space', key: ' '} : {kind: 'key', code: '', key: ch},
            kMostPresses + kLongestName);
    }
  }
  nameField.addEventListener('input', (event) => {
    if (!event.isComposing) takeNameField();
  });
  nameField.addEventListener('compositionend', takeNameField);
  nameField.addEventListener('beforeinput', (event) => {
    // A phone's keyboard rubs out and confirms by input, with no key named.
    const named = {deleteContentBackward: 'Backspace', insertLineBreak: 'Enter', insertParagraph: 'Enter'};
    const name = named[event.inputType];
    if (!name) return;
    event.preventDefault();
    press({kind: 'key', code: name, key: name});
  });

  // Clicks and taps on the picture, in the picture's pixels. Touching the picture neither
  // scrolls nor zooms the page (touch-action in page.css; the touches' defaults are held back).
  // A press counts where it went down, once it is let go; one that moves farther than a few CSS
  // pixels first is a swipe and presses nothing (as PointerKeys::kMostMove in the window).
  const kMostMove = 8;
  let down = null;  // {id, clientX, clientY, x, y} of the press not yet let go
  view.addEventListener('pointerdown', (event) => {
    if (!event.isPrimary || event.button !== 0) return;
    event.preventDefault();
    const box = view.getBoundingClientRect();
    if (!box.width || !box.height) return;
    const within = (v, size) => Math.min(Math.max(Math.floor(v), 0), size - 1);
    down = {
      id: event.pointerId,
      clientX: event.clientX,
      clientY: event.clientY,
      x: within((event.clientX - box.left) * screen.width / box.width, screen.width),
      y: within((event.clientY - box.top) * screen.height / box.height, screen.height),
    };
    // The release comes here even when it is outside the picture.
    if (view.setPointerCapture) view.setPointerCapture(event.pointerId);
    // While the name is asked, the field keeps the focus (and a phone its keyboard).
    if (!nameEntry.hidden) nameField.focus({preventScroll: true});
  });
  const swiped = (event) => Math.hypot(event.clientX - down.clientX, event.clientY - down.clientY) > kMostMove;
  view.addEventListener('pointermove', (event) => {
    if (down && event.pointerId === down.id && swiped(event)) down = null;
  });
  view.addEventListener('pointerup', (event) => {
    if (!down || event.pointerId !== down.id) return;
    const tap = !swiped(event);
    const {x, y} = down;
    down = null;
    if (tap) press({kind: 'picture', x, y});
  });
  view.addEventListener('pointercancel', () => {
    down = null;
  });
  for (const type of ['touchstart', 'touchmove', 'touchend']) {
    view.addEventListener(type, (event) => event.preventDefault(), {passive: false});
  }
  view.addEventListener('contextmenu', (event) => event.preventDefault());
  quitButton.addEventListener('click', () => {
    playFocus();
    press({kind: 'key', code: 'F12', key: 'F12'});
  });
  for (const [id, kind] of [['ragy-yes', 'yes'], ['ragy-no', 'no']]) {
    document.getElementById(id).addEventListener('click', () => {
      // The button gives the focus to the game, so that Enter or Space later is not another
      // press, and the focus does not fall to the page's body when the buttons go.
      playFocus();
      press({kind});
    });
  }

  // The pad of a small screen, where a finger is wider than a lamp: its buttons send the keys the
  // keyboard does. They never take the focus, which stays where the keys go on (the game).
  for (const button of document.querySelectorAll('#ragy-pad button')) {
    const code = button.dataset.code;
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => press({kind: 'key', code, key: code === 'Space' ? ' ' : code}));
  }

  // Gamepads. The Gamepad API has no events for buttons: the pads are read at every animation
  // frame, but only between a pad's gamepadconnected and the last one's gamepaddisconnected, so
  // that with no pad nothing runs. The program turns their states into keys (GamepadKeys): a
  // state goes to it when it changes, and, while a direction is held, once a frame for the
  // repeats, one waiting at a time.
  const kPadButtons = [12, 13, 14, 15, 0, 1, 9, 8];  // up, down, left, right, A, B, Start, Back/Select
  const kDirections = 0b1111;
  const kDeadZone = 0.5;  // GamepadKeys::kDeadZone
  const connectedPads = new Set();
  let padFrame = 0;
  let lastPad = {buttons: 0, x: 0, y: 0};
  function readPads() {
    let buttons = 0;
    let x = 0;
    let y = 0;
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      kPadButtons.forEach((index, bit) => {
        if (pad.buttons[index] && pad.buttons[index].pressed) buttons |= 1 << bit;
      });
      // The stick pushed farthest; in tenths, so that a stick's noise at rest is no change.
      const px = Math.round((pad.axes[0] || 0) * 10) / 10;
      const py = Math.round((pad.axes[1] || 0) * 10) / 10;
      if (Math.max(Math.abs(px), Math.abs(py)) > Math.max(Math.abs(x), Math.abs(y))) [x, y] = [px, py];
    }
    return {kind: 'pad', buttons, x, y, time: Math.round(performance.now())};
  }
  function sendPad(state) {
    const changed = state.buttons !== lastPad.buttons || state.x !== lastPad.x || state.y !== lastPad.y;
    const directed = (state.buttons & kDirections) !== 0 || Math.abs(state.x) > kDeadZone ||
        Math.abs(state.y) > kDeadZone;
    if (changed || (directed && !presses.some((p) => p.kind === 'pad'))) press(state);
    lastPad = state;
  }
  function pollPads() {
    padFrame = 0;
    if (!running || !connectedPads.size) return;
    sendPad(readPads());
    padFrame = requestAnimationFrame(pollPads);
  }
  // While the page listens for pads, the browser watches them some 60 times a second, a pad
  // connected or not: most of what the page costs while it waits for a key. So it listens only
  // where a pad is likely: always while shown, once this browser has had a pad on the page (the
  // first gamepadconnected is remembered), and otherwise for a while after each sign of a player
  // at the page (its first picture, the page shown again or focused, a key, a press on the
  // picture), in which a button pressed on a pad makes the browser tell of it. Not while the
  // page is hidden, nor once the game has ended.
  // Starting to watch takes the browser some 10 ms: the page first listens once its first
  // picture is shown.
  const kPadLook = 30000;            // ms of listening after a sign of the player
  const kPadSeen = 'ragy-pad-seen';  // in localStorage once a pad has been connected here
  let padSeen = false;
  try {
    padSeen = localStorage.getItem(kPadSeen) === '1';
  } catch (e) {}
  let listening = false;
  let lookTimer = 0;
  let padsShown = false;  // whether the first picture has been shown
  function padConnected(event) {
    connectedPads.add(event.gamepad.index);
    if (!padSeen) {
      padSeen = true;
      try {
        localStorage.setItem(kPadSeen, '1');
      } catch (e) {}
    }
    if (!padFrame) padFrame = requestAnimationFrame(pollPads);
  }
  function padDisconnected(event) {
    connectedPads.delete(event.gamepad.index);
    if (connectedPads.size) return;
    cancelAnimationFrame(padFrame);
    padFrame = 0;
    // The last pad gone with a button held lets go of it.
    sendPad({kind: 'pad', buttons: 0, x: 0, y: 0, time: Math.round(performance.now())});
  }
  function listen(on) {
    if (on === listening) return;
    listening = on;
    const change = on ? 'addEventListener' : 'removeEventListener';
    window[change]('gamepadconnected', padConnected);
    window[change]('gamepaddisconnected', padDisconnected);
  }
  // The player has come to the page: it listens, for good where a pad is likely.
  function lookForPads() {
    if (!padsShown || !running || document.visibilityState === 'hidden') return;
    listen(true);
    clearTimeout(lookTimer);
    // The tests shorten the while (ragyPadLook).
    lookTimer = padSeen ? 0 : setTimeout(() => {
      if (!connectedPads.size && !padSeen) listen(false);
    }, window.ragyPadLook || kPadLook);
  }
  function listenForPads() {
    padsShown = true;
    lookForPads();
  }
  function stopPads() {
    clearTimeout(lookTimer);
    listen(false);
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      // With a pad connected the page keeps listening: the browser stops watching by itself
      // while the page is hidden, and would not tell again of a pad that stayed connected.
      clearTimeout(lookTimer);
      if (!connectedPads.size) listen(false);
    } else {
      lookForPads();
    }
  });
  window.addEventListener('focus', lookForPads);
  for (const [target, type] of [[document, 'keydown'], [view, 'pointerdown']]) {
    target.addEventListener(type, lookForPads, {capture: true, passive: true});
  }
  // Read by the tests: whether the page listens for pads.
  window.ragyListeningForPads = () => listening;
  // Read by the tests: whether the pads are being read.
  window.ragyReadingPads = () => padFrame !== 0;

  document.getElementById('ragy-restart').addEventListener('click', () => location.reload());

  function saveDrive() {
    if (Module.ragySaveNow) Module.ragySaveNow();
  }
  window.addEventListener('pagehide', saveDrive);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveDrive();
  });

  // The table's files: a score file from the desktop game or an old disk, or this browser's one.
  const kLargestTable = 1 << 20;
  // The table's path in the stored files, as the program gives it.
  const tablePath = () => {
    const path = Module._malloc(256);
    Module._ragy_table_path(path, 256);
    const table = Module.UTF8ToString(path);
    Module._free(path);
    return {table, folder: table.slice(0, table.lastIndexOf('/'))};
  };
  // null when the game reads `bytes` as its table, else [its error text, why, the same in Hungarian].
  const tableFault = (bytes) => {
    const data = Module._malloc(bytes.length + 1);
    const error = Module._malloc(512);
    Module.HEAPU8.set(bytes, data);
    const ok = Module._ragy_check_table(data, bytes.length, error, 512);
    const text = Module.UTF8ToString(error);
    Module._free(data);
    Module._free(error);
    return ok ? null : text.split('\n');
  };
  const firstTable = () => {
    const size = Module._ragy_first_table(0, 0) + 1;
    const to = Module._malloc(size);
    Module._ragy_first_table(to, size);
    const bytes = Module.HEAPU8.slice(to, to + size - 1);
    Module._free(to);
    return bytes;
  };
  const storedTable = () => {
    const {table} = tablePath();
    return Module.ragyFiles.kind(table) === 1 ? Module.ragyFiles.readFile(table) : null;
  };
  let lastTable = null;  // the table as last seen, to tell a new result
  const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
  const download = (bytes, name) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  };
  // Buttons after the words of notice `number`, while it is shown: [words, act] each.
  const offer = (number, choices) => {
    if (shownNotice !== number) return;
    for (const [words, act] of choices) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = words;
      button.addEventListener('click', act);
      notice.append(' ', button);
    }
  };
  // Puts `bytes` in place of the table in one step, under the drive's lock, so that no other
  // tab's rewrite comes between; `still(current)`, given the table as it stands then, says
  // whether to go on. Resolves a notice's words, or null when `still` said no.
  const putTable = async (name, bytes, still) => {
    let failed = null;
    let stopped = false;
    let ran = false;
    const {table, folder} = tablePath();
    const saved = await Module.ragyChangeDrive(() => {
      ran = true;
      try {
        if (still && !still(storedTable())) {
          stopped = true;
          return;
        }
        Module.ragyFiles.mkdirTree(folder);
        Module.ragyFiles.writeFile(table, bytes);
        lastTable = bytes;  // a table file loaded is no result
      } catch (e) {
        failed = e;
      }
    });
    if (stopped) return null;
    if (failed || !ran) return `${name} could not be put on the drive (${failed || 'its lock failed'}).`;
    return saved ? `${name} is the table now.` : `${name} is the table now, but it could not be saved in this browser.`;
  };
  const loadFile = document.getElementById('ragy-load-file');
  // Load and Save keep the focus, as any button of a page does.
  document.getElementById('ragy-load').addEventListener('click', () => {
    loadFile.click();
  });
  loadFile.addEventListener('change', async () => {
    const file = loadFile.files[0];
    loadFile.value = '';
    if (!file) return;
    if (file.size > kLargestTable) {
      showNotice(`${file.name} was refused: it is too large for a table.`, false,
                 `${file.name} nem került be: túl nagy egy táblához.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    await driveArrived();
    const fault = tableFault(bytes);
    if (fault) {
      showNotice(`${file.name} was refused: ${fault[1]} (${fault[0]}).`, false,
                 `${file.name} nem került be: ${fault[2]} (${fault[0]}).`);
      return;
    }
    // A table of the player's own (not the first one) is asked about first, and can be had back.
    const old = storedTable();
    const replace = async () => {
      const words = await putTable(file.name, bytes, (current) => !old || (current && same(current, old)));
      if (!words) {
        showNotice('The table changed meanwhile: the file was not loaded.', false,
                   'A tábla közben megváltozott: a fájl nem került be.');
        return;
      }
      const number = showNotice(words);
      if (!old || same(old, firstTable())) return;
      offer(number, [
        ['Put the old table back (vissza)', async () => {
          const back = await putTable('The old table', old, (current) => current && same(current, bytes));
          showNotice(back || 'The table has changed since (a game ended): the old one was not put back.');
        }],
        ['Save the old table as a file', () => download(old, 'ragy-old')],
      ]);
    };
    if (!old || same(old, firstTable()) || same(old, bytes)) {
      await replace();
      return;
    }
    const asked = showNotice(`Put ${file.name} in place of this browser's table of best results?`, false,
                             `Kerüljön a(z) ${file.name} a böngésző eredménytáblájának helyére?`);
    offer(asked, [['Replace the table (csere)', replace],
                  ['Keep it (marad)', () => Module.ragyHideNotice(asked)]]);
  });
  document.getElementById('ragy-save').addEventListener('click', async () => {
    await driveArrived();
    const bytes = storedTable();
    if (!bytes) {
      showNotice('There is no table to save yet.');
      return;
    }
    download(bytes, 'ragy');
  });

  // Browsers may drop a site's storage, the table with it (Safari after seven days without a
  // visit), unless it is kept for good: asked for when a result first enters the table, not
  // before, as a browser judges the ask by what the page has done. Where it is refused, the
  // player is asked once after each new result to save the table as a file.
  const storageLine = document.getElementById('ragy-storage');
  const storage = navigator.storage && navigator.storage.persisted ? navigator.storage : null;
  let askedToKeep = false;
  const showKept = (isKept) => {
    storageLine.hidden = false;
    storageLine.textContent = isKept ? 'This browser keeps the table of best results for good.'
                                     : 'This browser may clear the table of best results after a while.';
    const words = document.createElement('span');
    words.lang = 'hu';
    words.textContent = isKept ? 'Ez a böngésző tartósan megőrzi a legjobb eredmények tábláját.'
                               : 'Ez a böngésző egy idő után törölheti a legjobb eredmények tábláját.';
    storageLine.append(' ', words);
  };
  const keptForGood = () => (storage ? storage.persisted().catch(() => false) : Promise.resolve(false));
  driveArrived().then(() => {
    lastTable = storedTable();
    if (storage) keptForGood().then(showKept);
  });
  async function resultEntered() {
    let isKept = await keptForGood();
    if (!isKept && storage && storage.persist && !askedToKeep) {
      askedToKeep = true;
      isKept = await storage.persist().catch(() => false);
    }
    showKept(isKept);
    if (isKept) return;
    // On the storage's line, not the notice's: the game's notices come and go under it.
    const invitation = document.createElement('span');
    invitation.textContent = ' Save it as a file to keep it: ';
    const hungarian = document.createElement('span');
    hungarian.lang = 'hu';
    hungarian.textContent = 'Mentsd el fájlba, hogy megmaradjon: ';
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Save the table as a file';
    button.addEventListener('click', () => {
      showKept(false);
      const bytes = storedTable();
      if (bytes) download(bytes, 'ragy');
    });
    storageLine.append(invitation, hungarian, button);
    // Said through the page's one live region, in the player's language.
    if (window.Module && window.Module.ragySay) {
      window.Module.ragySay('This browser may clear the table of best results. Save it as a file to keep it.',
                            'Ez a böngésző törölheti a legjobb eredmények tábláját. Mentsd el fájlba, hogy megmaradjon.');
    }
    window.ragyInvitations = (window.ragyInvitations || 0) + 1;  // read by the tests
  }
  // A table other than the one last seen, once saved, and not the first table: a new result.
  window.ragyLookForResult = () => {
    driveArrived().then(() => Module.ragySaveNow()).then(() => {
      const now = storedTable();
      const fresh = now && !same(now, lastTable || firstTable()) && !same(now, firstTable());
      if (now) lastTable = now;
      if (fresh) return resultEntered();
    });
  };

  // A stored table that the game cannot read would cost the next game's result: the player is
  // told at the start, and may set it aside (kept beside it under another name) and start again
  // from the first table.
  const setAside = document.getElementById('ragy-set-aside');
  // A record of the browser's storage that holds no file at all, as the game would find it.
  const kNoBytes = ['File not found', 'its record in this browser\'s storage holds no bytes that can be read',
                    'a böngésző tárhelyén lévő bejegyzése nem tartalmaz olvasható bájtokat'];
  const damagedRecord = () => Module.ragyDamagedRecord(tablePath().table);
  driveArrived().then(() => {
    const bytes = storedTable();
    const fault = bytes ? tableFault(bytes) : damagedRecord() && kNoBytes;
    if (!fault) return;
    const {table} = tablePath();
    showNotice(`The table of best results stored in this browser (${table}) cannot be read: ${fault[1]} ` +
                   `(${fault[0]}). A game's result cannot be kept in it until it is set aside.`,
               false,
               `A böngészőben tárolt eredménytábla (${table}) nem olvasható: ${fault[2]} (${fault[0]}). ` +
                   'Amíg félre nem teszed, a játék eredménye nem kerülhet bele.');
    setAside.hidden = false;
  });
  setAside.addEventListener('click', async () => {
    setAside.hidden = true;
    playFocus();
    const {table} = tablePath();
    let aside = null;
    let damaged = null;
    const saved = await Module.ragyChangeDrive(() => {
      damaged = storedTable();
      const record = !damaged && damagedRecord();
      if (!record && (!damaged || !tableFault(damaged))) return;
      const stamp = new Date(Date.now()).toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
      const taken = (path) => Module.ragyFiles.exists(path) || Module.ragyDamagedRecord(path);
      for (let n = 1; !aside || taken(aside); n++) aside = `${table}.damaged-${stamp}${n > 1 ? '-' + n : ''}`;
      if (record) {
        Module.ragySetAsideRecord(table, aside);
      } else {
        Module.ragyFiles.writeFile(aside, damaged);
      }
      Module.ragyFiles.writeFile(table, firstTable());
    });
    if (!aside) {
      showNotice('The table can be read now: nothing was set aside.', false,
                 'A tábla most már olvasható: semmi nem került félre.');
      return;
    }
    const number = showNotice(`The damaged table is kept as ${aside}, and the table starts again from the first one` +
                                  (saved ? '.' : ', but it could not be saved in this browser.'),
                              false, `A sérült tábla megmaradt ${aside} néven, és a tábla újra az elsőtől indul.`);
    if (damaged) offer(number, [['Save the damaged table as a file', () => download(damaged, 'ragy-damaged')]]);
  });

  // The service worker keeps the site for starts without the network. A new release that it has
  // fetched whole serves the page's next start, never a game under way; until then the page
  // says that it is ready.
  // A release is new only beside an older one, which runs while it waits: whether one did is
  // read when the new one is found. The browser may tell this page that a first install is
  // 'installed' only after that worker has taken the page over (controller set), so the
  // controller at that moment says nothing.
  function watchReleases(registration) {
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (!worker || !registration.active) return;
      worker.addEventListener('statechange', () => {
        if (worker.state === 'installed') {
          const update = document.getElementById('ragy-update');
          update.hidden = false;
          if (window.Module && window.Module.ragySay) {
            window.Module.ragySay('A new version of the game is ready: it starts the next time the page is opened.',
                           update.querySelector('[lang=hu]').textContent.replace(/\s+/g, ' ').trim());
          }
        }
      });
    });
  }
  // The worker and its fetches wait until the game is ready for a key (and the page loaded): on
  // a first visit they would share the network and the processor with the program's start.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    const loaded = new Promise((resolve) => {
      if (document.readyState === 'complete') resolve();
      else window.addEventListener('load', resolve, {once: true});
    });
    Promise.all([gameReady, loaded]).then(() => {
      // A cache emptied under a worker that stayed is filled again now (sw.js).
      if (navigator.serviceWorker.controller) navigator.serviceWorker.controller.postMessage('refill');
      // The worker keeps the program's build that this page runs.
      return navigator.serviceWorker.register(`sw.js?program=${window.ragyProgram}`, {updateViaCache: 'none'})
          .then(watchReleases);
    }).catch(() => {});
  }
})();
