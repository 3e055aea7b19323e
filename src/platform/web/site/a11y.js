// The page for every player: the screen in words for a screen reader (what each text cell says,
// the board as a grid of lamps, announcements after every move), the words that say how the
// game starts, and the full-screen button. The site's page.js is page.js and then this: it runs
// once page.js has made window.Module. The program calls Module.ragyShowScreen and
// Module.ragyShowBoard at a poll when what they tell has changed, so the page's text changes
// only then, and only where it changed.
'use strict';

(function() {
  const view = document.getElementById('ragy-view');
  const start = document.getElementById('ragy-start');
  const panel = document.getElementById('ragy-panel');
  const lines = document.getElementById('ragy-lines');
  const legend = document.getElementById('ragy-legend');
  const grid = document.getElementById('ragy-board');
  const said = document.getElementById('ragy-said');
  const englishBlock = document.getElementById('ragy-english');
  const englishLines = document.getElementById('ragy-english-lines');
  const languageButton = document.getElementById('ragy-language');
  // The board's size, put in by the build from the game's own (board_facts.js).
  const kColumns = kRagyBoardColumns;

  // The page speaks one language at a time, the player's choice, kept in this browser; at first
  // the browser's own where it is Hungarian, else English.
  const kLanguageKey = 'ragy-language';
  function storedLanguage() {
    try {
      const stored = localStorage.getItem(kLanguageKey);
      if (stored === 'en' || stored === 'hu') return stored;
    } catch (e) {
      // Storage blocked: the choice lasts as long as the page.
    }
    const browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
    return /^hu\b/i.test(browser) ? 'hu' : 'en';
  }
  let language = storedLanguage();
  window.ragyLanguage = language;
  const kRows = kRagyBoardRows;

  // A block of lines as paragraphs, each rewritten only when its text changed (the texts shown
  // are kept beside the block, so that nothing of the page is read to compare).
  const shownTexts = new Map();
  function showLines(block, texts) {
    const shown = shownTexts.get(block) || [];
    while (block.children.length > texts.length) block.lastChild.remove();
    texts.forEach((text, i) => {
      if (shown[i] === text && block.children[i]) return;
      const line = block.children[i] || block.appendChild(document.createElement('p'));
      line.textContent = text;
    });
    shownTexts.set(block, texts);
  }

  // An element with English words and the Hungarian ones after them.
  function bilingual(element, english, hungarian) {
    const words = document.createElement('span');
    words.lang = 'hu';
    words.textContent = hungarian;
    element.replaceChildren(english + ' ', words);
  }

  // The board's screen keeps its panel in the first 8 columns and the keys' legend from column
  // 33 on, beside the field; the messages come below it, from row 23.
  const kPanelEnd = 8;
  const kLegendStart = 33;
  const kMessagesRow = 23;
  function blockOf(rows, first, last) {
    const texts = [];
    for (const row of rows) {
      const text = row.slice(first, last).trim();
      if (!text) continue;
      // A word broken at the end of a row ("Vilá-", "gítson!") is read whole.
      if (texts.length && /\p{L}-$/u.test(texts[texts.length - 1])) {
        texts[texts.length - 1] = texts[texts.length - 1].slice(0, -1) + text;
      } else {
        texts.push(text);
      }
    }
    return texts;
  }

  let screenShown = null;  // {rows, graphics, board} as last told
  let typingRow = -1;  // the row where letters were last typed
  // The announcements gathered at one poll, said together once the program sleeps again: the
  // board's first, then what the screen wrote (the message of a won board comes after the
  // switching that won it).
  let boardNews = [];
  let screenNews = [];
  // An announcement of the page's own has its words in both languages, and is said in the one
  // chosen. One of the screen's (`own`: the game's words as the screen shows them) is said as
  // they are, in English with their English meaning before them.
  function gathered(list, english, hungarian, own) {
    list.push({english, hungarian, own});
    if (boardNews.length + screenNews.length === 1) Promise.resolve().then(flush);
  }
  const say = (english, hungarian) => gathered(boardNews, english, hungarian, '');
  const sayScreen = (english, own) => gathered(screenNews, english, '', own);
  function flush() {
    const news = boardNews.concat(screenNews);
    boardNews = [];
    screenNews = [];
    if (!news.length) return;
    const entry = document.createElement('p');
    entry.lang = language;
    const words = [];
    for (const {english, hungarian, own} of news) {
      const text = language === 'en' ? english : hungarian;
      if (text) words.push(text);
      if (!own) continue;
      if (language === 'hu') {
        words.push(own);
        continue;
      }
      // The screen's own words keep their language, so that the reader says them as they are.
      if (words.length) entry.append(words.join(' ') + ' ');
      words.length = 0;
      const ownWords = document.createElement('span');
      ownWords.lang = 'hu';
      ownWords.textContent = own;
      entry.append(ownWords, ' ');
    }
    if (words.length) entry.append(words.join(' '));
    said.append(entry);
    // The log keeps the last few only; a screen reader says each once, as it comes.
    while (said.children.length > 3) said.firstChild.remove();
  }
  // For the page's other announcements (its notices): said in the log, the one live region.
  Module.ragySay = say;

  // The program calls these before it shows the picture; the words follow once it sleeps, so
  // that the picture is never late for them.
  function later(show) {
    return function(...told) {
      Promise.resolve().then(() => show(...told));
    };
  }

  // The English of the screen's texts, beside the picture, while English is chosen.
  let englishOf = [];  // [English, own words] of each of the game's texts on the screen
  function showEnglish() {
    englishBlock.hidden = language !== 'en' || !englishOf.length;
    showLines(englishLines, englishOf.map(([english]) => english));
  }
  const meaningOf = (part) => {
    const words = part.replace(/\s+/g, ' ');
    return englishOf.filter(([, own]) => words.includes(own)).map(([english]) => english).join(' ');
  };

  Module.ragyShowScreen = later(function(text, graphics, boardScreen, english) {
    const rows = text.split('\n');
    englishOf = english || [];
    showEnglish();
    if (boardScreen) {
      showLines(panel, blockOf(rows.slice(0, kMessagesRow - 1), 0, kPanelEnd));
      showLines(lines, blockOf(rows.slice(0, kMessagesRow - 1), kPanelEnd, kLegendStart - 1)
                           .concat(blockOf(rows.slice(kMessagesRow - 1), 0, undefined)));
      showLines(legend, blockOf(rows.slice(0, kMessagesRow - 1), kLegendStart - 1, undefined));
    } else {
      showLines(panel, []);
      showLines(legend, []);
      showLines(lines, rows.map((row) => row.trimEnd()).filter((row) => row.trim()));
    }
    // What changed on a screen that stays is said: a message, the table, the name typed, the
    // question. The instructions, a screen of their own, are read from the text above.
    const before = screenShown;
    screenShown = {rows, graphics, boardScreen};
    start.hidden = graphics || !running;
    // A text screen of its own (the instructions, at the start and after giving up) is named by
    // its first and last lines; the rest is read from the text above.
    const standing = rows.map((row) => row.trim()).filter((row) => row);
    const named = standing.length ? [standing[0], standing[standing.length - 1]].join(' · ') : '';
    if (screenCell.textContent !== named) screenCell.textContent = named;
    if (!graphics) {
      if (named && (!before || before.graphics || before.rows.join('\n') !== text)) {
        gathered(screenNews, `A new screen: ${meaningOf(named)}`.trim(), 'Új képernyő:', named);
      }
      return;
    }
    if (!before || before.graphics !== graphics) return;
    let saidAny = false;
    let erased = false;
    rows.forEach((row, i) => {
      const was = before.rows[i] || '';
      if (row === was) return;
      if (typingRow === i && !row.startsWith(was.trimEnd())) typingRow = -1;
      // On the board's screen the panel's counters are said with the switching.
      const part = (boardScreen ? (i >= kMessagesRow - 1 ? row : '') : row).trim();
      if (!part) {
        if (boardScreen && i >= kMessagesRow - 1) erased = true;
        return;
      }
      saidAny = true;
      // A letter typed at the name's prompt says the letter, not the prompt again.
      const kept = was.trimEnd();
      if (kept && row.startsWith(kept) && row.length > kept.length) {
        // The screen's rows end at their last letter: a blank typed after a letter shows with the
        // letter after it (the blanks between a prompt and the first letter are the prompt's).
        const typed = row.slice(kept.length);
        if (typed.startsWith(' ') && typingRow === i) say('space', 'szóköz');
        sayScreen('', typed.trim());
        typingRow = i;
        return;
      }
      if (kept && kept.startsWith(row.trimEnd()) && kept.length > row.trimEnd().length) {
        const gone = kept.slice(row.trimEnd().length);
        say(`deleted ${gone}`, `törölve: ${gone}`);
        return;
      }
      sayScreen(meaningOf(part), part);
    });
    // At the end of a half a message goes and the congratulation below it waits for a key; after
    // the second half the congratulation is the one written after the first, still standing.
    if (!saidAny && erased && board && board.board % 3 === 0) {
      const standingMessage = blockOf(rows.slice(kMessagesRow - 1), 0, undefined).join(' · ');
      if (standingMessage) sayScreen(meaningOf(standingMessage), standingMessage);
    }
  });

  // The board as a grid of rows of lamps; the cursor's lamp is the selected (current) one.
  const cells = [];
  for (let r = 0; r < kRows; r++) {
    const row = grid.appendChild(document.createElement('div'));
    row.setAttribute('role', 'row');
    row.id = `ragy-lamps-${r + 1}`;
    for (let c = 0; c < kColumns; c++) {
      const cell = row.appendChild(document.createElement('div'));
      cell.setAttribute('role', 'gridcell');
      cell.id = `ragy-lamp-${r + 1}-${c + 1}`;
      cell.setAttribute('aria-selected', 'false');
      cells.push(cell);
    }
  }
  const kLit = ['lit', 'ég'];
  const kDark = ['dark', 'sötét'];
  const stateOf = (lamps, i) => (lamps[i] === '1' ? kLit : kDark);

  // Which lamps a switching at (column, row) changes: the 3x3 block around it, inside the board.
  function block(column, row) {
    const changed = new Set();
    for (let r = row - 1; r <= row + 1; r++) {
      for (let c = column - 1; c <= column + 1; c++) {
        if (c >= 1 && c <= kColumns && r >= 1 && r <= kRows) changed.add((r - 1) * kColumns + c - 1);
      }
    }
    return changed;
  }
  const where = (i) => [Math.floor(i / kColumns) + 1, i % kColumns + 1];
  function sayLamp(english, hungarian, lamps, i) {
    const [row, column] = where(i);
    const [en, hu] = stateOf(lamps, i);
    say(`${english}row ${row}, column ${column}: ${en}.`, `${hungarian}${row}. sor, ${column}. oszlop: ${hu}.`);
  }

  // The picture is the game's widget, a grid holding the board's rows with the cursor's lamp as
  // its current cell: a screen reader that comes to it says so and plays in its focus mode. (As
  // an application, Orca left it to the browser and said nothing.) Without a board the grid holds
  // one cell, the screen named by its first and last lines, so that the focus mode comes on
  // every screen.
  const screenRow = grid.parentNode.insertBefore(document.createElement('div'), grid.nextSibling);
  screenRow.id = 'ragy-screen-row';
  screenRow.setAttribute('role', 'row');
  const screenCell = screenRow.appendChild(document.createElement('div'));
  screenCell.id = 'ragy-screen-cell';
  screenCell.setAttribute('role', 'gridcell');
  screenCell.lang = 'hu';
  view.setAttribute('aria-owns', Array.from(grid.children, (row) => row.id).concat(screenRow.id).join(' '));
  view.setAttribute('aria-activedescendant', screenCell.id);
  let board = null;  // as last told
  let running = true;
  const cellShown = cells.map(() => ({state: '', current: false}));
  Module.ragyShowBoard = later(function(now) {
    const before = board;
    board = now;
    arrowPressed = null;
    const shown = now.lamps.length === kRows * kColumns;
    grid.hidden = !shown;
    screenRow.hidden = shown;
    if (!shown) {
      view.setAttribute('aria-activedescendant', screenCell.id);
      return;
    }
    const cursor = (now.row - 1) * kColumns + now.column - 1;
    view.setAttribute('aria-activedescendant', cells[cursor].id);
    cells.forEach((cell, i) => {
      const [en, hu] = stateOf(now.lamps, i);
      const shownCell = cellShown[i];
      if (shownCell.state !== en) {
        shownCell.state = en;
        bilingual(cell, en, hu);
      }
      const current = i === cursor;
      if (shownCell.current !== current) {
        shownCell.current = current;
        cell.setAttribute('aria-selected', String(current));
        if (current) cell.setAttribute('aria-current', 'true');
        else cell.removeAttribute('aria-current');
      }
    });
    const needed = Math.max(0, now.target - now.lit);
    if (!before || before.lamps.length !== now.lamps.length || before.board !== now.board) {
      say(`Board ${now.board}: light at least ${now.target} lamps.`,
          `${now.board}. tábla: legalább ${now.target} lámpa égjen.`);
      // Every board starts dark: a lamp lit at its start was flipped by the program (the
      // handicap, before the first switching).
      const lit = [...now.lamps].flatMap((lamp, i) => (lamp === '1' ? [i] : []));
      if (now.moves === (before ? before.moves : now.moves)) {
        for (const i of lit) sayLamp('The program flipped ', 'A program átkapcsolta: ', now.lamps, i);
        if (lit.length) say(`Lit ${now.lit}, still needed ${needed}.`, `Ég ${now.lit}, kell még ${needed}.`);
      }
      return;
    }
    // One switching changes the block around the cursor, which stays where it switched; a lamp
    // that changed otherwise was flipped by the program. Keys typed ahead may bring more than
    // one switching to a poll: then only the figures are told.
    const switchings = now.moves - before.moves;
    const switched = switchings === 1 ? block(now.column, now.row) : new Set();
    const flipped = [];
    for (let i = 0; i < now.lamps.length && switchings <= 1; i++) {
      if ((now.lamps[i] !== before.lamps[i]) !== switched.has(i)) flipped.push(i);
    }
    if (switchings > 0) {
      say(`Switched row ${now.row}, column ${now.column}. Lit ${now.lit}, still needed ${needed}.`,
          `Kapcsolva: ${now.row}. sor, ${now.column}. oszlop. Ég ${now.lit}, kell még ${needed}.`);
    } else if (cursor !== (before.row - 1) * kColumns + before.column - 1) {
      sayLamp('', '', now.lamps, cursor);
    }
    for (const i of flipped) sayLamp('The program flipped ', 'A program átkapcsolta: ', now.lamps, i);
    if (flipped.length && !switchings) {
      say(`Lit ${now.lit}, still needed ${needed}.`, `Ég ${now.lit}, kell még ${needed}.`);
    }
  });

  // An arrow that finds the board's edge moves nothing, so the program tells nothing: once it
  // waits again with the cursor still against that edge, the edge is said.
  const kEdges = {
    ArrowLeft: (b) => b.column === 1 && ['The left edge: column 1 is the first.', 'Bal szél: az 1. oszlop az első.'],
    ArrowRight: (b) => b.column === kColumns &&
        [`The right edge: column ${kColumns} is the last.`, `Jobb szél: a ${kColumns}. oszlop az utolsó.`],
    ArrowUp: (b) => b.row === 1 && ['The top edge: row 1 is the first.', 'Felső szél: az 1. sor az első.'],
    ArrowDown: (b) => b.row === kRows &&
        [`The bottom edge: row ${kRows} is the last.`, `Alsó szél: a ${kRows}. sor az utolsó.`],
  };
  let arrowPressed = null;  // the last key sent while no board has been told since
  Module.ragyPressed = function(what) {
    arrowPressed = what.kind === 'key' ? what.code : null;
  };
  document.addEventListener('ragy-waiting', () => {
    Promise.resolve().then(() => {
      const edge = arrowPressed && kEdges[arrowPressed];
      arrowPressed = null;
      if (!edge || !board || grid.hidden || board.awaiting !== 'boardKeys') return;
      const words = edge(board);
      if (words) say(...words);
    });
  });

  // The first look: while the instructions are shown, the words beside the picture say how to
  // begin, in English and Hungarian, since the instructions on the picture speak only Hungarian.
  const programEnded = Module.ragyProgramEnded;
  // After the words of the last poll, which are still to come.
  Module.ragyProgramEnded = later(function(status) {
    running = false;
    start.hidden = true;
    grid.hidden = true;
    screenRow.hidden = true;
    view.removeAttribute('aria-activedescendant');
    showLines(panel, []);
    showLines(legend, []);
    showLines(lines, []);
    say('The game has ended.', 'A játék véget ért.');
    programEnded(status);
  });

  // The choice of language: the button names the other one, in its own words.
  function showLanguage() {
    const other = document.createElement('span');
    other.lang = language === 'en' ? 'hu' : 'en';
    other.textContent = language === 'en' ? 'Magyarul' : 'In English';
    languageButton.replaceChildren(other);
    showEnglish();
  }
  languageButton.addEventListener('click', () => {
    language = language === 'en' ? 'hu' : 'en';
    window.ragyLanguage = language;
    try {
      localStorage.setItem(kLanguageKey, language);
    } catch (e) {
      // Storage blocked: the choice lasts as long as the page.
    }
    showLanguage();
    say('The page speaks English.', 'Az oldal magyarul beszél.');
    view.focus({preventScroll: true});
  });
  showLanguage();

  // Full screen helps most on a phone held sideways. Offered only where the browser has it
  // (Safari on some devices names it with a webkit prefix); Esc or the button leaves it.
  const button = document.getElementById('ragy-fullscreen');
  const root = document.documentElement;
  const enter = root.requestFullscreen || root.webkitRequestFullscreen;
  const leave = document.exitFullscreen || document.webkitExitFullscreen;
  const enabled = document.fullscreenEnabled || document.webkitFullscreenEnabled;
  const fullElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  if (enter && leave && enabled) {
    const label = () => {
      if (fullElement()) bilingual(button, 'Leave full screen', '(kilépés a teljes képernyőből)');
      else bilingual(button, 'Full screen', '(teljes képernyő)');
    };
    button.hidden = false;
    button.addEventListener('click', () => {
      const done = fullElement() ? leave.call(document) : enter.call(root);
      // The game's keys go on to the game, wherever the focus was.
      Promise.resolve(done).catch(() => {}).then(() => view.focus({preventScroll: true}));
    });
    document.addEventListener('fullscreenchange', label);
    document.addEventListener('webkitfullscreenchange', label);
  }
})();
