#!/usr/bin/python3
"""The page in headless Chromium, against the native headless program on the same keys.

usage: browser_test.py SITE_DIR NATIVE_RAGYINTA

The page's 1:1 canvas (ragy-screen) is compared pixel for pixel with the native snapshots:
the instructions, the board with moves and switchings, F10 (the instructions again) and F12
(the ended page); a whole game to the table with a Hungarian name, and the table after a
reload; a score file loaded from disk in the next table, and a damaged one refused, saying why
in plain words; a load over the player's own table asked first, and undone; a damaged stored
table told at the start and set aside, a game then keeping its result, and the same for a
stored record that holds no bytes (kept as it was, never removed); a pasted name of 255
characters; failed
saves told where the browser has no storage, and a change not stored over the table when the
stored drive could not be read again; and the page started again offline. Played by
clicks and taps: a board switched by presses on its lamps, F10 and F12 by presses on their
labels, exactly one key for a press during a wait for any key, the name typed as a phone's
keyboard types it, and the I and N buttons beside the picture.
"""
import base64
import copy
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, '..', 'golden')
SITE, NATIVE = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what, flush=True)
    if not ok:
        failures.append(what)


def png_rgb(path):
    """The pixels of an 8-bit paletted or RGB PNG as (width, height, bytes of RGB)."""
    data = open(path, 'rb').read()
    at, idat, palette = 8, b'', None
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], 'big')
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height = int.from_bytes(body[0:4], 'big'), int.from_bytes(body[4:8], 'big')
            colour_type = body[9]
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    step = 1 if colour_type == 3 else 3
    raw, rows, prev = zlib.decompress(idat), [], bytearray(width * step)
    stride = width * step
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up, corner = prev[i], prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = b''.join(rows)
    if colour_type == 3:
        pixels = b''.join(palette[3 * i:3 * i + 3] for i in pixels)
    return width, height, pixels


def native_snapshots(lines, drive=None):
    """Runs the native program headless on the script lines; the snapshots' pictures by name."""
    work = tempfile.mkdtemp(prefix='ragy-web-native-')
    try:
        script = os.path.join(work, 'keys.script')
        with open(script, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines) + '\n')
        drive_dir = os.path.join(work, 'drive')
        if drive:
            shutil.copytree(drive, drive_dir)
        shots = os.path.join(work, 'shots')
        run = subprocess.run([NATIVE, '--headless', '--script', script, '--drive', drive_dir, '--snapshots', shots],
                             capture_output=True, text=True, timeout=120)
        if run.returncode not in (0, 3):
            raise RuntimeError('the native program ended with status %d: %s' % (run.returncode, run.stderr))
        return {name[:-4]: png_rgb(os.path.join(shots, name)) for name in os.listdir(shots) if name.endswith('.png')}
    finally:
        shutil.rmtree(work)


class Site:
    """A static server of the site on 127.0.0.1, on a free port, for as long as the test runs.
    `scripts` run in each of its pages before the page's own (Page)."""
    scripts = ()

    def __init__(self):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        handler = functools.partial(Quiet, directory=SITE)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]

    def with_scripts(self, *scripts):
        """The same site, its pages opened with `scripts` too."""
        other = copy.copy(self)
        other.scripts = self.scripts + scripts
        return other

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# The local time at midnight, as the golden scripts have it, so the handicap's lamps are the
# same. Date.now() keeps running: the browser's storage compares files by it.
MIDNIGHT = """
(() => {
  const Real = Date, midnight = new Real(2000, 0, 1, 0, 0, 0, 0).getTime();
  class Midnight extends Real {
    constructor(...a) { if (a.length) super(...a); else super(midnight); }
  }
  window.Date = Midnight;
})();
"""

# Replays script lines in the page as key presses, each line once the program waits with
# every earlier press taken in, as the headless program runs them.
REPLAY = """
const lines = arguments[0], done = arguments[arguments.length - 1];
const codes = {space: ['Space', ' '], enter: ['Enter', 'Enter'], esc: ['Escape', 'Escape'],
  backspace: ['Backspace', 'Backspace'], tab: ['Tab', 'Tab'], left: ['ArrowLeft', 'ArrowLeft'],
  right: ['ArrowRight', 'ArrowRight'], up: ['ArrowUp', 'ArrowUp'], down: ['ArrowDown', 'ArrowDown'],
  home: ['Home', 'Home'], end: ['End', 'End'], pgup: ['PageUp', 'PageUp'], pgdn: ['PageDown', 'PageDown'],
  ins: ['Insert', 'Insert'], del: ['Delete', 'Delete']};
for (let i = 1; i <= 12; i++) codes['f' + i] = ['F' + i, 'F' + i];
const waiting = () => new Promise((resolve) => {
  if (window.ragyWaiting || window.ragyEnded !== undefined) return resolve();
  document.addEventListener('ragy-waiting', resolve, {once: true});
  document.addEventListener('ragy-ended', resolve, {once: true});
});
const press = ([code, key]) => document.dispatchEvent(new KeyboardEvent('keydown', {code, key, bubbles: true}));
(async () => {
  for (const line of lines) {
    await waiting();
    if (line.startsWith('type ')) {
      for (const ch of line.slice(5)) press(ch === ' ' ? codes.space : ['', ch]);
    } else if (line.startsWith('key ')) {
      for (const name of line.slice(4).split(' ').filter((w) => w)) press(codes[name] || ['', name]);
    }
  }
  await waiting();
  done(true);
})();
"""


# A browser without JSPI, as most but Chromium's are: the page runs its program's fallback build.
NO_JSPI = 'delete WebAssembly.Suspending;'

# The page's program in its two builds, by the name the page gives the one it runs.
JSPI_PROGRAM, FALLBACK_PROGRAM = 'ragyinta', 'ragyinta-asyncify'

# A browser without IndexedDB, as some private windows are.
NO_STORAGE = "Object.defineProperty(window, 'indexedDB', {value: undefined});"

# The browser's storage answers late: every indexedDB.open is held until releaseStorage(), then
# opened for real, its events passed on to the page's handlers.
HOLD_STORAGE = """
(() => {
  const held = [];
  const open = IDBFactory.prototype.open;
  let holding = true;
  IDBFactory.prototype.open = function(...args) {
    if (!holding) return open.apply(this, args);
    const factory = this, request = {result: undefined, error: null};
    held.push(() => {
      const real = open.apply(factory, args);
      Object.defineProperty(request, 'result', {get: () => real.result});
      Object.defineProperty(request, 'error', {get: () => real.error});
      for (const type of ['onupgradeneeded', 'onsuccess', 'onerror', 'onblocked']) {
        real[type] = (event) => request[type] && request[type].call(real, event);
      }
    });
    return request;
  };
  window.releaseStorage = () => {
    holding = false;
    held.splice(0).forEach((go) => go());
  };
})();
"""


class Page:
    hold_storage = False  # whether the browser's storage is held back (HOLD_STORAGE)
    started = True        # whether opening waits for the program to wait for a key

    def __init__(self, site, profile, midnight=False, storage=True, script=None, hold_storage=False,
                 started=True, hold_program=False, hold_page_script=False):
        options = webdriver.ChromeOptions()
        options.binary_location = '/usr/bin/chromium'
        if not started:
            # Opening waits for the document only, not for the files it loads; with the page's
            # script held back, not even for the document, which never ends.
            options.page_load_strategy = 'none' if hold_page_script else 'eager'
        for arg in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1024,900',
                    '--user-data-dir=' + profile]:
            options.add_argument(arg)
        self.driver = webdriver.Chrome(service=Service(executable_path='/usr/bin/chromedriver'), options=options)
        self.driver.set_script_timeout(120)
        if midnight:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': MIDNIGHT})
        if not storage:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': NO_STORAGE})
        if script:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script})
        self.add_site_scripts(site)
        held = []
        if hold_program:
            # The program's script and wasm are asked for and never arrive: the page never loads.
            held.append({'urlPattern': '*/ragyinta*'})
        if hold_page_script:
            held.append({'urlPattern': '*/page.js'})
        if held:
            self.driver.execute_cdp_cmd('Fetch.enable', {'patterns': held})
        self.hold_storage = hold_storage
        if hold_storage:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': HOLD_STORAGE})
        self.site = site
        self.started = started
        self.open()

    def add_site_scripts(self, site):
        """The site's scripts, in the tab that the driver has now and every page opened there."""
        for source in getattr(site, 'scripts', ()):
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})

    def open(self):
        self.driver.get(self.site.url)
        if not self.started:
            return
        if self.hold_storage:
            WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return window.ragyFrames >= 1'))
        else:
            self.settle()

    def settle(self):
        WebDriverWait(self.driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))

    def keys(self, *keys):
        """Real key presses, through the browser's own input, one at a time."""
        for key in keys:
            self.driver.execute_script('window.ragyWaiting = false')
            ActionChains(self.driver).send_keys(key).perform()
            WebDriverWait(self.driver, 30).until(
                lambda d: d.execute_script('return window.ragyWaiting === true || window.ragyEnded !== undefined'))

    def acted(self, act):
        """Runs `act`, then waits until the program has taken in what it did and waits again."""
        self.driver.execute_script('window.ragyWaiting = false')
        act()
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script('return window.ragyWaiting === true || window.ragyEnded !== undefined'))

    def offset_on_view(self, x, y):
        """Where the picture's pixel (x, y) is on the view as it shows it now, in CSS pixels from
        the view's centre, as Selenium's offsets count."""
        width, height, picture_width, picture_height = self.driver.execute_script("""
          const v = document.getElementById('ragy-view'), s = document.getElementById('ragy-screen');
          const box = v.getBoundingClientRect();
          return [box.width, box.height, s.width, s.height];""")
        return (round((x + 0.5) * width / picture_width - width / 2),
                round((y + 0.5) * height / picture_height - height / 2))

    def click_picture(self, x, y):
        """A real mouse click on the view at the picture's pixel (x, y), as the view shows it now."""
        view = self.driver.find_element(By.ID, 'ragy-view')
        dx, dy = self.offset_on_view(x, y)
        self.acted(lambda: ActionChains(self.driver).move_to_element_with_offset(view, dx, dy).click().perform())

    def touch_picture(self, x, y, moves=()):
        """A touch of one finger on the view at the picture's pixel (x, y) that moves by each of
        `moves` (CSS pixels from where it went down) before it is let go."""
        left, top, width, height, picture_width, picture_height = self.driver.execute_script("""
          const v = document.getElementById('ragy-view'), s = document.getElementById('ragy-screen');
          const box = v.getBoundingClientRect();
          return [box.left, box.top, box.width, box.height, s.width, s.height];""")
        point = {'x': left + (x + 0.5) * width / picture_width, 'y': top + (y + 0.5) * height / picture_height}
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [point]})
        for dx, dy in moves:
            moved = {'x': point['x'] + dx, 'y': point['y'] + dy}
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchMove', 'touchPoints': [moved]})
        self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

    def tap_picture(self, x, y, moves=()):
        """A tap (a touch that moves a few pixels at most) on the view at the picture's pixel (x, y)."""
        self.acted(lambda: self.touch_picture(x, y, moves))

    def drag_picture(self, x, y, dx, dy):
        """A mouse press at the picture's pixel (x, y), moved by (dx, dy) CSS pixels, then let go."""
        view = self.driver.find_element(By.ID, 'ragy-view')
        ox, oy = self.offset_on_view(x, y)
        ActionChains(self.driver).move_to_element_with_offset(view, ox, oy).click_and_hold() \
            .move_by_offset(dx, dy).release().perform()

    def click(self, element_id):
        self.acted(lambda: self.driver.find_element(By.ID, element_id).click())

    def replay(self, lines):
        self.driver.execute_async_script(REPLAY, lines)

    def picture(self):
        width, height, data = self.driver.execute_script("""
          const c = document.getElementById('ragy-screen');
          const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let s = '';
          for (let i = 0; i < rgba.length; i += 4) s += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
          return [c.width, c.height, btoa(s)];""")
        return width, height, base64.b64decode(data)

    def same_as(self, expected, what):
        got = self.picture()
        if got[:2] != expected[:2]:
            check(False, '%s: the canvas is %dx%d, the snapshot %dx%d' % (what, *got[:2], *expected[:2]))
            return
        differ = sum(1 for i in range(0, len(got[2]), 3) if got[2][i:i + 3] != expected[2][i:i + 3])
        check(differ == 0, '%s: the canvas matches the native snapshot (%d pixels differ)' % (what, differ))
        unlike = self.driver.execute_script(VIEW_UNLIKE_SCREEN)
        check(unlike == 0, '%s: the view shows the whole picture as it stands (%d pixels differ)' % (what, unlike))

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def close(self):
        self.driver.quit()


# The picture's pixels that the view does not show as they are: the view holds the picture
# enlarged by whole multiples, each pixel a block, every pixel of which is read here.
VIEW_UNLIKE_SCREEN = """
  const s = document.getElementById('ragy-screen'), v = document.getElementById('ragy-view');
  const across = v.width / s.width, down = v.height / s.height;
  if (across !== Math.floor(across) || down !== Math.floor(down)) return -1;
  const picture = new Uint32Array(s.getContext('2d').getImageData(0, 0, s.width, s.height).data.buffer);
  const view = new Uint32Array(v.getContext('2d').getImageData(0, 0, v.width, v.height).data.buffer);
  let unlike = 0;
  for (let y = 0; y < s.height; y++) {
    for (let x = 0; x < s.width; x++) {
      const pixel = picture[y * s.width + x];
      let same = true;
      for (let j = y * down * v.width + x * across, row = 0; row < down && same; row++, j += v.width) {
        for (let k = 0; k < across; k++) same = same && view[j + k] === pixel;
      }
      if (!same) unlike++;
    }
  }
  return unlike;"""


def golden_lines(name, until):
    """The script's lines up to the snapshot `until` (excluded), comments and snapshots left out."""
    lines = []
    for line in open(os.path.join(GOLDEN, name + '.script'), encoding='utf-8').read().splitlines():
        if line == 'snapshot ' + until:
            return lines
        if line.startswith(('key ', 'type ')):
            lines.append(line)
    raise SystemExit('no snapshot %s in %s' % (until, name))


# Notes whether the view is first drawn on with a picture: the opacity of the first pixel that
# the call draws from (every pixel of a picture is opaque; the 1:1 canvas is clear before it).
FIRST_VIEW_DRAW = """
(() => {
  const proto = CanvasRenderingContext2D.prototype;
  const opacity = {
    drawImage: (source) => source.getContext('2d').getImageData(0, 0, 1, 1).data[3],
    putImageData: (image) => image.data[3],
    fillRect: () => 0,
    clearRect: () => 0,
  };
  for (const name of Object.keys(opacity)) {
    const original = proto[name];
    proto[name] = function() {
      if (this.canvas.id === 'ragy-view' && window.firstViewDraw === undefined) {
        window.firstViewDraw = opacity[name](...arguments);
        // Whether the words under the picture were laid out by then.
        window.wordsAtFirstDraw = document.getElementById('ragy-status').getClientRects().length > 0;
      }
      return original.apply(this, arguments);
    };
  }
})();
"""


def first_board(site, profile):
    moves = ['key left up space right right down space', 'key right right down space', 'key backspace']
    native = native_snapshots(['snapshot instructions', 'key x', 'snapshot board'] + moves +
                              ['snapshot switched', 'key f10', 'snapshot again'])
    page = Page(site, profile, script=FIRST_VIEW_DRAW)
    try:
        page.same_as(native['instructions'], 'instructions')
        first = page.driver.execute_script('return window.firstViewDraw')
        check(first == 255, 'the view is first drawn with the first picture, not before it (opacity %r)' % first)
        check(page.text('ragy-status').startswith('No board'), 'the status line before the first board')
        # Which presses the page kept from the browser (the page's own handler runs first).
        page.driver.execute_script("""
          window.ragyPrevented = {};
          window.addEventListener('keydown', (e) => { ragyPrevented[e.code] = e.defaultPrevented; });""")
        page.keys('x')
        page.same_as(native['board'], 'the first board')
        page.keys(Keys.ARROW_LEFT, Keys.ARROW_UP, Keys.SPACE, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN,
                  Keys.SPACE, Keys.ARROW_RIGHT, Keys.ARROW_RIGHT, Keys.ARROW_DOWN, Keys.SPACE, Keys.BACKSPACE)
        page.same_as(native['switched'], 'moves and switchings')
        # A move changes a few pixels, and only they are drawn again: the view shows them as the
        # picture has them, there and back.
        for key in (Keys.ARROW_LEFT, Keys.ARROW_RIGHT):
            page.keys(key)
            unlike = page.driver.execute_script(VIEW_UNLIKE_SCREEN)
            check(unlike == 0, 'a move alone: the view shows the whole picture as it stands (%d pixels differ)' % unlike)
        check(page.text('ragy-notice') == '', 'no notice on a new drive: ' + page.text('ragy-notice'))
        # The view: 4:3, its canvas the picture enlarged by the smallest whole multiples that
        # reach the view's pixels, so the browser's smooth step only shrinks, by less than one.
        width, height, box_width, box_height, ratio = page.driver.execute_script("""
          const v = document.getElementById('ragy-view');
          return [v.width, v.height, v.clientWidth, v.clientHeight, window.devicePixelRatio];""")
        check(abs(box_width / box_height - 4 / 3) < 0.01, 'the picture is shown at 4:3: %dx%d' % (box_width, box_height))
        fx, fy = width / 320, height / 200
        check(fx == int(fx) and fy == int(fy) and (fx - 1) * 320 < box_width * ratio <= width and
              (fy - 1) * 200 < box_height * ratio <= height,
              'the view canvas is %dx%d: whole multiples for a view of %dx%d' % (width, height, box_width, box_height))
        status = page.text('ragy-status')
        check('Board 1' in status and 'switchings 3' in status, 'the status line shows board 1 and 3: ' + status)
        page.keys(Keys.F10)
        page.same_as(native['again'], 'F10: the instructions again')
        # A shortcut (Ctrl+A: select all) keeps its default, even while the game waits for a key.
        page.acted(lambda: ActionChains(page.driver).key_down(Keys.CONTROL).send_keys('a').key_up(Keys.CONTROL)
                   .perform())
        page.keys(Keys.F12)
        prevented = page.driver.execute_script('return window.ragyPrevented')
        # Tab is the page's (access_test.py follows it through the page). The letter x answered
        # the wait of the instructions: a key that ends a wait types nothing, as the focus may
        # move to the name field while it is handled.
        keep = ['ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'Space', 'Backspace', 'F10', 'F12', 'KeyX']
        check(all(prevented.get(code) for code in keep) and prevented.get('KeyA') is False,
              'the browser\'s own use of the game\'s keys is held back, not that of a shortcut: %s' % prevented)
        check(page.driver.execute_script('return window.scrollY') == 0, 'Space and the arrows do not scroll the page')
        WebDriverWait(page.driver, 30).until(lambda d: d.find_element(By.ID, 'ragy-ended').is_displayed())
        check(page.driver.execute_script('return window.ragyEnded') == 0, 'F12 ends the program with status 0')
        check('ended' in page.text('ragy-ended'), 'the ended page says so')
        page.driver.find_element(By.ID, 'ragy-restart').click()
        page.settle()
        page.same_as(native['instructions'], 'a new start shows the instructions')
    finally:
        page.close()


def first_picture(site, profile):
    """While its program loads, the page shows the program's first picture, exactly, at once."""
    native = native_snapshots(['snapshot instructions'])
    page = Page(site, profile, script=FIRST_VIEW_DRAW, started=False, hold_program=True)
    try:
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return window.firstViewDraw !== undefined'))
        check(page.driver.execute_script('return window.ragyFrames') is None, 'the program has not run')
        page.same_as(native['instructions'], 'the instructions before the program runs')
        first = page.driver.execute_script('return window.firstViewDraw')
        check(first == 255, 'the view is first drawn with that picture, not before it (opacity %r)' % first)
        # The words around it follow the picture, and do not wait for the program.
        check(page.driver.execute_script('return window.wordsAtFirstDraw') is False,
              'the words under the picture are laid out after it')
        WebDriverWait(page.driver, 10).until(lambda d: d.find_element(By.ID, 'ragy-status').is_displayed())
        check(page.text('ragy-status').startswith('Starting'), 'the status line says the game is starting')
        check(page.driver.find_element(By.ID, 'ragy-help').is_displayed(), 'the page\'s words are shown too')
        check(page.driver.execute_script('return [document.readyState, window.ragyFrames]') == ['interactive', None],
              'all that while the program had not arrived')
    finally:
        page.close()


def words_first(site, profile):
    """Before the page's script has arrived, the browser paints the line under the picture that
    says how to start, in its place, and nothing else of the page's words."""
    page = Page(site, profile, started=False, hold_page_script=True)
    try:
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script(
            "return performance.getEntriesByName('first-contentful-paint').length > 0"))
        check(page.driver.find_element(By.ID, 'ragy-start').is_displayed() and
              'Press a key' in page.text('ragy-start'),
              'the page\'s first paint has the words that say how to start: ' + page.text('ragy-start'))
        check(page.driver.execute_script("""
                  return window.Module === undefined && document.getElementById('ragy-status').getClientRects().length === 0 &&
                         document.getElementById('ragy-help').getClientRects().length === 0"""),
              'the page\'s script has not run, and the other words wait for the picture')
    finally:
        page.close()


# The page's script fails as a whole, as it would in a browser that cannot read it: a global of
# its name that cannot be declared again.
BREAK_PAGE_SCRIPT = "Object.defineProperty(window, 'kRagyFirstPicture', {value: 0, configurable: false});"


def broken_page_script(site, profile):
    """Where the page's script cannot run, its words are still shown once the page has loaded."""
    page = Page(site, profile, script=BREAK_PAGE_SCRIPT, started=False)
    try:
        WebDriverWait(page.driver, 10).until(lambda d: d.execute_script('return document.readyState') == 'complete')
        check(page.driver.execute_script('return window.Module') is None, 'the page\'s script did not run')
        WebDriverWait(page.driver, 10).until(lambda d: d.find_element(By.ID, 'ragy-help').is_displayed())
        check(page.driver.find_element(By.ID, 'ragy-status').is_displayed(), 'its words are shown all the same')
    finally:
        page.close()


def whole_game(site, profile):
    # The golden game, with a name of Hungarian letters typed instead of the stored one.
    lines = golden_lines('whole_game', 'table')
    lines = [('type Kővári Ádám' if line.startswith('type ') else line) for line in lines]
    drive = tempfile.mkdtemp(prefix='ragy-web-drive-')
    try:
        first = native_snapshots(lines + ['snapshot table'], None)
        page = Page(site, profile, midnight=True)
        try:
            # The name comes through the browser's own key input, the rest as key events.
            name = next(i for i, line in enumerate(lines) if line.startswith('type '))
            page.replay(lines[:name])
            page.keys(*lines[name][5:])
            page.replay(lines[name + 1:])
            page.same_as(first['table'], 'a whole game: the table with the name Kővári Ádám')
            check(page.text('ragy-notice') == '', 'the rewritten table is saved without a notice: ' +
                  page.text('ragy-notice'))
            page.replay(['key n'])
            WebDriverWait(page.driver, 30).until(lambda d: d.find_element(By.ID, 'ragy-ended').is_displayed())
            # After a reload the table still holds the name: the next game's table shows it.
            page.open()
            again = golden_lines('whole_game', 'name-entry')
            # The native second game runs on the drive that the first one left.
            native_first = tempfile.mkdtemp(prefix='ragy-web-first-')
            script = os.path.join(native_first, 'first.script')
            with open(script, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines + ['key n']) + '\n')
            subprocess.run([NATIVE, '--headless', '--script', script, '--drive', drive + '/d', '--snapshots',
                            native_first], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120,
                           check=True)
            shutil.rmtree(native_first)
            second = native_snapshots(again + ['snapshot next'], drive + '/d')
            page.replay(again)
            page.same_as(second['next'], 'after a reload, the next game\'s table still shows Kővári Ádám')
            stored = bytes(page.driver.execute_script(
                "return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))"))
            check(b'K\x93v\xa0ri \x8fd\xa0m' in stored,
                  'the stored table holds the name in the code page')
        finally:
            page.close()
    finally:
        shutil.rmtree(drive)


# Cells are 15x15 pixels: column c (1..13) covers x = 16c + 40 .. 16c + 54, row r (1..7)
# y = 16r + 44 .. 16r + 58; the cursor starts a board at (1, 1).
def cell_centre(c, r):
    return 16 * c + 47, 16 * r + 51


def arrows(frm, to):
    """The script's key names that bring the cursor from `frm` to `to` and switch there."""
    (fc, fr), (tc, tr) = frm, to
    return ['right'] * max(0, tc - fc) + ['left'] * max(0, fc - tc) + ['down'] * max(0, tr - fr) + \
        ['up'] * max(0, fr - tr) + ['space']


def click_board(site, profile):
    """A board played by clicks and taps: each becomes the keys that a player would have typed."""
    # Corners and the middle, a step back, and one cell tapped instead of clicked. Presses on a
    # grid line and on the frame go to the nearest lamp (a grid line to the lamp before it).
    presses = {(13, 7): (263, 171), (13, 1): (16 * 13 + 47, 16 * 1 + 59), (6, 4): (16 * 6 + 55, 16 * 4 + 51)}
    cells = [(5, 3), (13, 7), (1, 1), (13, 1), (1, 7), (7, 4), (6, 4)]
    tapped = (1, 7)
    keys, at = [], (1, 1)
    for cell in cells:
        keys += arrows(at, cell)
        at = cell
    native = native_snapshots(['snapshot instructions', 'key enter', 'snapshot board', 'key ' + ' '.join(keys),
                               'snapshot clicked', 'key f10', 'snapshot again', 'key enter', 'snapshot board-again'])
    page = Page(site, profile)
    try:
        # A press on the instructions (the text screen) is one Enter, wherever it lands.
        page.click_picture(600, 190)
        page.same_as(native['board'], 'a click on the instructions: the first board')
        # A swipe (a touch or a mouse press that moves more than a few pixels before it is let
        # go, also one that comes back) is not a press.
        page.touch_picture(*cell_centre(5, 3), moves=[(0, 12), (0, 30)])
        page.touch_picture(*cell_centre(7, 4), moves=[(15, 0), (0, 0)])
        page.drag_picture(*cell_centre(9, 5), 20, 0)
        # One pixel beside the frame and further out: no lamp is meant, nothing happens.
        for x, y in [(54, 100), (264, 100), (100, 58), (100, 172), (300, 190)]:
            page.click_picture(x, y)
        page.same_as(native['board'], 'swipes and clicks beside the board change nothing')
        for cell in cells:
            if cell == tapped:
                # A finger moves a little while it taps: that is still a press, where it went down.
                page.tap_picture(*cell_centre(*cell), moves=[(3, -3), (5, -2)])
            else:
                page.click_picture(*presses.get(cell, cell_centre(*cell)))
        page.same_as(native['clicked'], 'seven lamps switched by clicks (on the frame and grid lines too) and a tap')
        status = page.text('ragy-status')
        check('switchings %d' % len(cells) in status, 'the status line counts the clicks\' switchings: ' + status)
        check(page.driver.execute_script('return window.scrollY === 0 && window.visualViewport.scale === 1'),
              'a tap on the picture neither scrolls nor zooms the page')
        check(not page.driver.find_element(By.ID, 'ragy-answers').is_displayed() and
              not page.driver.find_element(By.ID, 'ragy-name-entry').is_displayed(),
              'during a board neither the I and N buttons nor the name field are shown')
        # Felad:F10, the box at the top left, asks first, in English and Hungarian; a second
        # press on it gives up: the instructions again.
        page.click_picture(60, 12)
        page.same_as(native['clicked'], 'a click on Felad:F10 only asks')
        check('again to give up' in page.text('ragy-notice') and page.driver.execute_script(
            "return document.querySelector('#ragy-notice [lang=hu]').textContent.includes('Felad:F10')"),
            'the question to give up, in English and Hungarian: ' + page.text('ragy-notice'))
        page.click_picture(60, 12)
        page.same_as(native['again'], 'a second click on Felad:F10: the instructions again')
        check(page.text('ragy-notice') == '', 'the question has gone with its answer')
        page.tap_picture(320, 100)
        page.same_as(native['board-again'], 'a tap on the instructions: the first board again')
        # Kilép:F12, the box at the top right, asks first; a press elsewhere drops the question.
        page.click_picture(270, 12)
        check('again to quit' in page.text('ragy-notice'),
              'a click on Kilép:F12 asks to press it again: ' + page.text('ragy-notice'))
        page.click_picture(16 * 3 + 55, 16 * 3 + 51)
        check(page.text('ragy-notice') == '', 'a press elsewhere takes the question back, and its notice')
        page.click_picture(270, 12)
        check(page.driver.execute_script('return window.ragyEnded === undefined'),
              'a click on Kilép:F12 after a press elsewhere only asks again')
        page.click_picture(270, 12)
        WebDriverWait(page.driver, 30).until(lambda d: d.find_element(By.ID, 'ragy-ended').is_displayed())
        check(page.driver.execute_script('return window.ragyEnded') == 0,
              'a second click on Kilép:F12 ends the program with status 0')
    finally:
        page.close()


def click_game_end(site, profile):
    """The end of a game by presses: the wait after the last board ends with exactly one Enter
    (a second one would take an empty name), the name is typed into the field as a phone's
    keyboard types it, and the I button starts again."""
    lines = golden_lines('whole_game', 'table')
    # The game's last wait for any key, then two blanks and the name typed at the name entry.
    typed = lines.index('type Kis Pál')
    assert lines[typed - 3:] == ['key left', 'key space', 'key space', 'type Kis Pál', 'key enter'], lines[-5:]
    native = native_snapshots(lines[:typed - 2] + ['snapshot name-entry'] + lines[typed - 2:] +
                              ['snapshot table', 'key i', 'snapshot again'])
    page = Page(site, profile, midnight=True)
    try:
        page.replay(lines[:typed - 3])
        check(not page.driver.find_element(By.ID, 'ragy-name-entry').is_displayed(),
              'before the name entry the name field is not shown')
        # The wait after the last board still shows the boxes: Kilép:F12 asks, as F12 would quit.
        page.click_picture(270, 12)
        check('again to quit' in page.text('ragy-notice'), 'after the last board Kilép:F12 asks to press it again')
        # The click that takes the question back does that alone; the next one ends the wait.
        page.click_picture(16 * 3 + 55, 16 * 3 + 51)
        check(page.text('ragy-notice') == '', 'a click elsewhere takes the question back')
        check(not page.driver.find_element(By.ID, 'ragy-name-entry').is_displayed(),
              'and does nothing else: the wait after the last board stands')
        page.click_picture(16 * 3 + 55, 16 * 3 + 51)
        page.same_as(native['name-entry'], 'a click after the last board: the name entry')
        field = page.driver.find_element(By.ID, 'ragy-name')
        check(field.is_displayed() and page.driver.execute_script(
            'return document.activeElement === document.getElementById("ragy-name")'),
            'at the name entry the name field is shown and has the focus')
        # A phone's keyboard types into the field with no key named (input events only); the
        # á comes decomposed, as an a and its accent, and is still the one letter.
        page.acted(lambda: page.driver.execute_cdp_cmd('Input.insertText', {'text': '  Kis Pa\u0301l'}))
        check(field.get_attribute('value') == '', 'what is typed into the field goes to the game, not the field')
        page.keys(Keys.ENTER)
        page.same_as(native['table'], 'the name typed into the field: the table with Kis Pál')
        answers = page.driver.find_element(By.ID, 'ragy-answers')
        check(answers.is_displayed() and not field.is_displayed(),
              'at the new-game question the I and N buttons are shown, the name field is not')
        view_box, answers_box = page.driver.execute_script("""
          const box = (id) => { const b = document.getElementById(id).getBoundingClientRect();
                                return [b.left, b.top, b.right, b.bottom]; };
          return [box('ragy-view'), box('ragy-answers')];""")
        check(answers_box[1] >= view_box[3] or answers_box[0] >= view_box[2],
              'the buttons lie beside the picture, not over it: %s, %s' % (view_box, answers_box))
        page.click('ragy-yes')
        page.same_as(native['again'], 'the I button: a new start shows the instructions')
        check(not answers.is_displayed(), 'after the answer the buttons are gone')
        check(page.driver.execute_script('return document.activeElement.id') == 'ragy-view',
              'and the focus is on the game, not on the page\'s body')
    finally:
        page.close()


def answer_no(site, profile):
    """The N button ends the program."""
    lines = golden_lines('whole_game', 'table')
    page = Page(site, profile, midnight=True)
    try:
        page.replay(lines)
        page.click('ragy-no')
        WebDriverWait(page.driver, 30).until(lambda d: d.find_element(By.ID, 'ragy-ended').is_displayed())
        check(page.driver.execute_script('return window.ragyEnded') == 0, 'the N button ends the program with status 0')
    finally:
        page.close()


def load_files(site, profile):
    fixtures = os.path.join(HERE, 'fixtures')
    lines = golden_lines('whole_game', 'name-entry')
    drive = tempfile.mkdtemp(prefix='ragy-web-drive-')
    try:
        os.makedirs(drive + '/d/basic')
        shutil.copy(os.path.join(fixtures, 'old-disk.ragy'), drive + '/d/basic/ragy')
        native = native_snapshots(lines + ['snapshot next'], drive + '/d')
    finally:
        shutil.rmtree(drive)
    page = Page(site, profile, midnight=True)
    try:
        upload = page.driver.find_element(By.ID, 'ragy-load-file')
        page.driver.execute_script('arguments[0].hidden = false', upload)
        before = page.driver.execute_script("return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))")
        upload.send_keys(os.path.join(fixtures, 'damaged.ragy'))
        WebDriverWait(page.driver, 30).until(lambda d: 'refused' in d.find_element(By.ID, 'ragy-notice').text)
        check('Input past end of file' in page.text('ragy-notice'),
              'a damaged file is refused with the game\'s error text: ' + page.text('ragy-notice'))
        after = page.driver.execute_script("return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))")
        check(before == after, 'a refused file leaves the table as it was')
        upload.send_keys(os.path.join(fixtures, 'old-disk.ragy'))
        WebDriverWait(page.driver, 30).until(lambda d: 'is the table now' in d.find_element(By.ID, 'ragy-notice').text)
        page.replay(lines)
        page.same_as(native['next'], 'a loaded file shows in the next table')
        # Saved as a file, the table is the file loaded.
        downloads = tempfile.mkdtemp(prefix='ragy-web-saved-')
        try:
            page.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
            page.driver.find_element(By.ID, 'ragy-save').click()
            saved = os.path.join(downloads, 'ragy')
            WebDriverWait(page.driver, 30).until(lambda d: os.path.isfile(saved) and os.path.getsize(saved) > 0)
            check(Path(saved).read_bytes() == Path(fixtures, 'old-disk.ragy').read_bytes(),
                  'the table saved as a file is the file loaded')
        finally:
            shutil.rmtree(downloads)
    finally:
        page.close()


TABLE = '/store/drive/basic/ragy'
READ_TABLE = "return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))"


def load_file(page, path, expect):
    """Chooses `path` in the page's file field; waits until the notice says `expect`."""
    upload = page.driver.find_element(By.ID, 'ragy-load-file')
    page.driver.execute_script('arguments[0].hidden = false', upload)
    page.driver.execute_script("document.getElementById('ragy-notice').textContent = ''")
    upload.send_keys(path)
    WebDriverWait(page.driver, 30).until(lambda d: expect in d.find_element(By.ID, 'ragy-notice').text)


def notice_button(page, words):
    """Presses the button of the notice whose words start with `words`."""
    for button in page.driver.find_elements(By.CSS_SELECTOR, '#ragy-notice button'):
        if button.text.startswith(words):
            button.click()
            return
    raise RuntimeError('no button "%s" in the notice: %s' % (words, page.text('ragy-notice')))


def refused_words(site, profile):
    """A table file that the game cannot read is refused with why in plain words, in English and
    Hungarian, beside the game's own error text."""
    usual = Path(HERE, 'fixtures', 'old-disk.ragy').read_bytes()
    rows = usual.split(b'\r\n')
    cases = [('empty', b'', 'it is empty'), ('blank', b'\r\n \r\n', 'it is empty'),
             ('three rows', b'\r\n'.join(rows[:3]) + b'\r\n', 'it holds only 3 of the 9 rows'),
             ('cut short', b'\r\n'.join(rows[:4]) + b'\r\n"Kis Pal",', 'it is cut short in row 5 of 9'),
             ('a picture', Path(HERE, '..', 'golden', 'expected', 'whole_game', 'table.png').read_bytes()[:4096],
              'it is not a text file')]
    work = tempfile.mkdtemp(prefix='ragy-web-refused-')
    page = Page(site, profile)
    try:
        before = page.driver.execute_script(READ_TABLE)
        for name, data, words in cases:
            path = os.path.join(work, name.replace(' ', '-'))
            Path(path).write_bytes(data)
            load_file(page, path, 'refused')
            text = page.text('ragy-notice')
            check(words in text and 'Input past end of file' in text and
                  page.driver.execute_script("return document.querySelector('#ragy-notice [lang=hu]') !== null"),
                  'a table file refused (%s) says why: %s' % (name, text))
        check(page.driver.execute_script(READ_TABLE) == before, 'the refused files leave the table as it was')
    finally:
        page.close()
        shutil.rmtree(work)


def load_asks(site, profile):
    """Loading a table file over a table of the player's own asks first, and gives a way back:
    the old table put back, or saved as a file."""
    fixtures = os.path.join(HERE, 'fixtures')
    own = Path(fixtures, 'old-disk.ragy').read_bytes()
    work = tempfile.mkdtemp(prefix='ragy-web-asks-')
    other = os.path.join(work, 'other.ragy')
    Path(other).write_bytes(own.replace(b'"', b'', 2))  # the same table, its first name unquoted
    page = Page(site, profile)
    try:
        # Over the first table nothing is asked: nothing of the player's is lost.
        load_file(page, os.path.join(fixtures, 'old-disk.ragy'), 'is the table now')
        load_file(page, other, 'in place of')
        check(bytes(page.driver.execute_script(READ_TABLE)) == own, 'a load over a table of one\'s own asks first')
        notice_button(page, 'Keep it')
        check(bytes(page.driver.execute_script(READ_TABLE)) == own and page.text('ragy-notice') == '',
              'kept, the table stays as it was')
        load_file(page, other, 'in place of')
        notice_button(page, 'Replace')
        WebDriverWait(page.driver, 30).until(lambda d: 'is the table now' in d.find_element(By.ID, 'ragy-notice').text)
        check(bytes(page.driver.execute_script(READ_TABLE)) == Path(other).read_bytes(), 'replaced, the file is the table')
        downloads = tempfile.mkdtemp(prefix='ragy-web-old-')
        try:
            page.driver.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
            notice_button(page, 'Save the old table')
            saved = os.path.join(downloads, 'ragy-old')
            WebDriverWait(page.driver, 30).until(lambda d: os.path.isfile(saved) and os.path.getsize(saved) > 0)
            check(Path(saved).read_bytes() == own, 'the table replaced can be saved as a file')
        finally:
            shutil.rmtree(downloads)
        notice_button(page, 'Put the old table back')
        WebDriverWait(page.driver, 30).until(lambda d: 'The old table is the table now' in
                                             d.find_element(By.ID, 'ragy-notice').text)
        check(bytes(page.driver.execute_script(READ_TABLE)) == own, 'and it can be put back')
        page.open()
        check(bytes(page.driver.execute_script(READ_TABLE)) == own, 'the table put back is stored')
    finally:
        page.close()
        shutil.rmtree(work)


def damaged_table(site, profile):
    """A stored table that the game cannot read: the page says so at the start, naming it, and
    sets it aside on request (kept beside it, its bytes as they were); the table starts again
    from the first one, and the result of a game played then is kept."""
    damaged = Path(HERE, 'fixtures', 'damaged.ragy').read_bytes()
    lines = golden_lines('whole_game', 'name-entry') + ['type Kis Pál', 'key enter']
    work = tempfile.mkdtemp(prefix='ragy-web-damaged-')
    try:
        Path(work, 'keys.script').write_text('\n'.join(lines + ['snapshot table']) + '\n', encoding='utf-8')
        subprocess.run([NATIVE, '--headless', '--script', work + '/keys.script', '--drive', work + '/d', '--snapshots',
                        work + '/shots'], capture_output=True, timeout=120)
        table_picture = png_rgb(work + '/shots/table.png')
        result = Path(work, 'd', 'basic', 'ragy').read_bytes()
    finally:
        shutil.rmtree(work)
    page = Page(site, profile, midnight=True)
    try:
        first = bytes(page.driver.execute_script(READ_TABLE))
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          Module.ragyChangeDrive(() => Module.ragyFiles.writeFile(arguments[0], new Uint8Array(arguments[1]))).then(done);""",
                                         TABLE, list(damaged))
        page.open()
        text = page.text('ragy-notice')
        check('cannot be read' in text and TABLE in text and 'Input past end of file' in text,
              'a damaged stored table is told at the start, by its path: ' + text)
        button = page.driver.find_element(By.ID, 'ragy-set-aside')
        check(button.is_displayed(), 'and the page offers to set it aside')
        button.click()
        WebDriverWait(page.driver, 30).until(lambda d: 'is kept as' in d.find_element(By.ID, 'ragy-notice').text)
        names = page.driver.execute_script("return Module.ragyFiles.names('/store/drive/basic')")
        aside = [n for n in names if n.startswith('ragy.damaged-')]
        check(len(aside) == 1 and bytes(page.driver.execute_script(
            'return Array.from(Module.ragyFiles.readFile(arguments[0]))', '/store/drive/basic/' + aside[0])) == damaged,
              'the damaged table is kept beside it, as it was: %r' % names)
        check(bytes(page.driver.execute_script(READ_TABLE)) == first, 'the table starts again from the first one')
        check(not button.is_displayed(), 'the offer is gone')
        page.replay(lines)
        page.same_as(table_picture, 'a game played then enters the table')
        check(bytes(page.driver.execute_script(READ_TABLE)) == result, 'and its result is kept')
        page.open()
        check('cannot be read' not in page.text('ragy-notice') and bytes(page.driver.execute_script(
            'return Array.from(Module.ragyFiles.readFile(arguments[0]))', '/store/drive/basic/' + aside[0])) == damaged,
              'the next start: no warning, and the damaged table is still kept')
    finally:
        page.close()


def pasted_name(site, profile):
    """A name pasted into the name field whole keeps as many characters as typing would: the
    name entry's 255."""
    lines = golden_lines('whole_game', 'name-entry')
    name = ('Kis Pál Nagy Éva ' * 20)[:300]
    work = tempfile.mkdtemp(prefix='ragy-web-pasted-')
    try:
        Path(work, 'keys.script').write_text('\n'.join(lines + ['type ' + name, 'key enter']) + '\n', encoding='utf-8')
        subprocess.run([NATIVE, '--headless', '--script', work + '/keys.script', '--drive', work + '/d'],
                       capture_output=True, timeout=120)
        typed = Path(work, 'd', 'basic', 'ragy').read_bytes()
    finally:
        shutil.rmtree(work)
    page = Page(site, profile, midnight=True)
    try:
        page.replay(lines)
        page.acted(lambda: page.driver.execute_cdp_cmd('Input.insertText', {'text': name}))
        page.keys(Keys.ENTER)
        got = bytes(page.driver.execute_script(READ_TABLE))
        check(got == typed and len(got) > 255,
              'a pasted name of %d characters enters the table as typed one would: %r, typed %r' % (len(name), got[:300], typed[:300]))
    finally:
        page.close()


# A record of the stored drive as a broken store might leave it: a file's record whose contents
# are no bytes.
BREAK_RECORD = """
const path = arguments[0], done = arguments[arguments.length - 1];
Module.ragySaveNow().then(() => {
  const request = indexedDB.open('/store');
  request.onsuccess = () => {
    const transaction = request.result.transaction('FILE_DATA', 'readwrite');
    transaction.objectStore('FILE_DATA').put({timestamp: new Date(Date.now()), mode: 0o100666,
                                              contents: 'no bytes'}, path);
    transaction.oncomplete = () => { request.result.close(); done(true); };
  };
});
"""

# The raw record of the stored drive at a path, its contents as stored (null when none is).
RAW_RECORD = """
const path = arguments[0], done = arguments[arguments.length - 1];
Module.ragySaveNow().then(() => {
  const request = indexedDB.open('/store');
  request.onsuccess = () => {
    const get = request.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(path);
    get.onsuccess = () => {
      request.result.close();
      const contents = get.result ? get.result.contents : null;
      done(contents instanceof Uint8Array ? Array.from(contents) : contents === undefined ? null : contents);
    };
  };
});
"""


def damaged_record(site, profile):
    """A stored table whose record holds no bytes: told at the start, set aside on request (the
    record kept as it was under another name, never removed), and a game then keeps its result."""
    lines = golden_lines('whole_game', 'name-entry') + ['type Kis Pál', 'key enter']
    work = tempfile.mkdtemp(prefix='ragy-web-record-')
    try:
        Path(work, 'keys.script').write_text('\n'.join(lines) + '\n', encoding='utf-8')
        subprocess.run([NATIVE, '--headless', '--script', work + '/keys.script', '--drive', work + '/d'],
                       capture_output=True, timeout=120)
        result = Path(work, 'd', 'basic', 'ragy').read_bytes()
    finally:
        shutil.rmtree(work)
    page = Page(site, profile, midnight=True)
    try:
        first = bytes(page.driver.execute_script(READ_TABLE))
        page.driver.execute_async_script(BREAK_RECORD, TABLE)
        page.open()
        text = page.text('ragy-notice')
        check('cannot be read' in text and TABLE in text and 'no bytes' in text,
              'a stored table\'s record without bytes is told at the start: ' + text)
        # A save of the drive meanwhile leaves the damaged record where it is.
        page.driver.execute_async_script('Module.ragyChangeDrive(() => {}).then(arguments[0])')
        check(page.driver.execute_async_script(RAW_RECORD, TABLE) == 'no bytes',
              'a save of the drive leaves the damaged record as it was')
        page.driver.find_element(By.ID, 'ragy-set-aside').click()
        WebDriverWait(page.driver, 30).until(lambda d: 'is kept as' in d.find_element(By.ID, 'ragy-notice').text)
        aside = page.text('ragy-notice').split('is kept as ')[1].split(',')[0]
        check(page.driver.execute_async_script(RAW_RECORD, aside) == 'no bytes',
              'the damaged record is kept as it was, as %s' % aside)
        check(bytes(page.driver.execute_script(READ_TABLE)) == first and
              bytes(page.driver.execute_async_script(RAW_RECORD, TABLE)) == first,
              'the table starts again from the first one, and is stored')
        page.replay(lines)
        check(bytes(page.driver.execute_async_script(RAW_RECORD, TABLE)) == result, 'a game played then keeps its result')
        page.open()
        check(page.driver.execute_async_script(RAW_RECORD, aside) == 'no bytes' and
              'cannot be read' not in page.text('ragy-notice'),
              'the next start: no warning, and the damaged record is still kept')
    finally:
        page.close()


def no_storage(site, profile):
    """Without the browser's storage the game still plays, and every failed save is told."""
    native = native_snapshots(['snapshot instructions'])
    page = Page(site, profile, storage=False)
    try:
        page.same_as(native['instructions'], 'without storage, the instructions')
        check('keeps no storage for this page' in page.text('ragy-notice'),
              'without storage, the page says the table is not kept: ' + page.text('ragy-notice'))
        upload = page.driver.find_element(By.ID, 'ragy-load-file')
        page.driver.execute_script('arguments[0].hidden = false', upload)
        upload.send_keys(os.path.join(HERE, 'fixtures', 'old-disk.ragy'))
        WebDriverWait(page.driver, 30).until(lambda d: 'is the table now' in d.find_element(By.ID, 'ragy-notice').text)
        check('could not be saved' in page.text('ragy-notice'),
              'without storage, a table that cannot be saved is told: ' + page.text('ragy-notice'))
    finally:
        page.close()


# The bytes of a file of the drive as the browser's storage holds it, once every save is done
# (null when none is stored).
STORED_FILE = """
const path = arguments[0], done = arguments[arguments.length - 1];
Module.ragySaveNow().then(() => {
  const request = indexedDB.open('/store');
  request.onsuccess = () => {
    const get = request.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(path);
    get.onsuccess = () => {
      request.result.close();
      done(get.result && get.result.contents ? Array.from(get.result.contents) : null);
    };
  };
});
"""


def late_storage(site, profile):
    """The first picture does not wait for the browser's storage; the drive waits for it."""
    native = native_snapshots(['snapshot instructions', 'key enter', 'snapshot board'])
    fixture = Path(HERE, 'fixtures', 'old-disk.ragy').read_bytes()
    table = "return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))"
    page = Page(site, profile, hold_storage=True)
    try:
        page.same_as(native['instructions'], 'storage held on a first visit: the instructions are shown')
        page.driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {code: 'Enter', key: 'Enter'}))")
        time.sleep(0.5)
        check(page.driver.execute_script('return window.ragyWaiting !== true && window.ragyFrames === 1'),
              'storage held: the program takes no key before its drive is there')
        page.driver.execute_script('window.releaseStorage()')
        page.settle()
        page.same_as(native['board'], 'storage given: the key typed meanwhile shows the first board')
        check(page.driver.execute_script("return Module.ragyFiles.exists('/store/drive/basic/ragy')"),
              'storage given on a first visit: the drive is made with its table')
        check(page.driver.execute_async_script(STORED_FILE, '/store/drive/basic/ragy') ==
              page.driver.execute_script(table), 'and the drive made is stored, before any game')
        # A returning player's own table, then a change of the drive stored (as loading a table
        # file does) while the storage is still held: it must not store the empty folder over it.
        upload = page.driver.find_element(By.ID, 'ragy-load-file')
        page.driver.execute_script('arguments[0].hidden = false', upload)
        upload.send_keys(os.path.join(HERE, 'fixtures', 'old-disk.ragy'))
        WebDriverWait(page.driver, 30).until(lambda d: 'is the table now' in d.find_element(By.ID, 'ragy-notice').text)
        page.driver.get('about:blank')
        page.open()
        page.driver.execute_script('Module.ragyChangeDrive(() => {})')
        time.sleep(0.2)
        page.driver.execute_script('window.releaseStorage()')
        page.settle()
        check(bytes(page.driver.execute_script(table)) == fixture,
              'a change stored before the storage answered keeps the stored table')
        page.driver.get('about:blank')
        page.open()
        page.driver.execute_script('window.releaseStorage()')
        page.settle()
        check(bytes(page.driver.execute_script(table)) == fixture, 'and the next visit still has it')
    finally:
        page.close()


# Reading the browser's storage fails while window.failReads(true) holds, as a browser's may.
FAIL_READS = """
(() => {
  const openCursor = IDBObjectStore.prototype.openCursor;
  let failing = false;
  IDBObjectStore.prototype.openCursor = function(...args) {
    if (failing) throw new DOMException('reading refused by the test', 'UnknownError');
    return openCursor.apply(this, args);
  };
  window.failReads = (on) => { failing = on; };
})();
"""


def refused_saves(site, profile):
    """A copy of the drive is not stored over the table when the stored drive could not be read
    again before the change, nor when it has no drive's folder, and the player is told."""
    fixture = Path(HERE, 'fixtures', 'old-disk.ragy').read_bytes()
    table = "return Array.from(Module.ragyFiles.readFile('/store/drive/basic/ragy'))"
    page = Page(site, profile, script=FAIL_READS)
    try:
        upload = page.driver.find_element(By.ID, 'ragy-load-file')
        page.driver.execute_script('arguments[0].hidden = false', upload)
        upload.send_keys(os.path.join(HERE, 'fixtures', 'old-disk.ragy'))
        WebDriverWait(page.driver, 30).until(lambda d: 'is the table now' in d.find_element(By.ID, 'ragy-notice').text)
        for how, before, change in [
                ('after the stored drive could not be read again', 'window.failReads(true);',
                 "Module.ragyFiles.writeFile('/store/drive/basic/ragy', new Uint8Array([1, 2, 3]))"),
                ('without the drive\'s folder', '', "Module.ragyFiles.remove('/store/drive')")]:
            page.driver.execute_script("document.getElementById('ragy-notice').textContent = ''")
            saved = page.driver.execute_async_script(before + """
              const done = arguments[arguments.length - 1];
              Module.ragyChangeDrive(() => %s).then(done);""" % change)
            check(saved is False and 'could not be saved' in page.text('ragy-notice'),
                  'a change %s is not saved, and that is told: %s' % (how, page.text('ragy-notice')))
            page.driver.execute_script('window.failReads(false)')
            page.open()
            check(bytes(page.driver.execute_script(table)) == fixture,
                  '%s: the stored table is the one saved before' % how)
    finally:
        page.close()


def offline(site, profile):
    """Once loaded, the page starts again with its server gone."""
    own = Site()
    native = native_snapshots(['snapshot instructions'])
    page = Page(own, profile)
    try:
        page.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          navigator.serviceWorker.ready.then(() => done(true));""")
        own.close()
        page.open()
        page.same_as(native['instructions'], 'offline, the page starts from its service worker')
        check(page.driver.execute_script('return navigator.serviceWorker.controller !== null'),
              'offline, the service worker serves the page')
    finally:
        page.close()


# The resources that the page fetched, by file name, and the service worker's caches with the
# names of the files that each holds, once the worker is ready.
FETCHED_AND_KEPT = """
const done = arguments[arguments.length - 1];
(async () => {
  await navigator.serviceWorker.ready;
  const kept = {};
  for (const name of await caches.keys()) {
    const requests = await (await caches.open(name)).keys();
    kept[name] = requests.map((request) => new URL(request.url).pathname.split('/').pop());
  }
  const fetched = performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname.split('/').pop());
  done([fetched, kept, navigator.serviceWorker.controller ? navigator.serviceWorker.controller.scriptURL : null]);
})();
"""


def program_build(site, profile, script, expected):
    """The page runs the build of its program that the browser can, fetches only that one's
    files, and its service worker keeps only those."""
    other = {JSPI_PROGRAM: FALLBACK_PROGRAM, FALLBACK_PROGRAM: JSPI_PROGRAM}[expected]
    how = 'with JSPI and wasm exceptions' if script is None else 'with ' + script
    native = native_snapshots(['snapshot instructions', 'key x', 'snapshot board'])
    page = Page(site, profile, script=script)
    try:
        check(page.driver.execute_script('return window.ragyProgram') == expected,
              '%s, the page runs %s: %s' % (how, expected, page.driver.execute_script('return window.ragyProgram')))
        page.same_as(native['instructions'], '%s: the instructions' % how)
        page.keys('x')
        page.same_as(native['board'], '%s: a key shows the first board' % how)
        fetched, kept, _ = page.driver.execute_async_script(FETCHED_AND_KEPT)
        mine, others = {expected + '.js', expected + '.wasm'}, {other + '.js', other + '.wasm'}
        check(mine <= set(fetched) and not others & set(fetched) and
              all(fetched.count(name) == 1 for name in mine),
              '%s, the page fetches %s once and nothing of %s: %s' % (how, expected, other, fetched))
        check(len(kept) == 1 and all(mine <= set(files) and not others & set(files) for files in kept.values()),
              '%s, the service worker keeps %s only: %s' % (how, expected, kept))
        # Started again, from the worker's cache: the same build.
        page.open()
        _, _, worker = page.driver.execute_async_script(FETCHED_AND_KEPT)
        check(page.driver.execute_script('return window.ragyProgram') == expected and worker is not None and
              worker.endswith('sw.js?program=' + expected),
              '%s, started again under the service worker (%s), the page runs %s' % (how, worker, expected))
    finally:
        page.close()


def on_fallback(test):
    """`test` on the page's fallback build: every page of it opened without JSPI."""
    def fallback(site, profile, *args):
        return test(site.with_scripts(NO_JSPI), profile, *args)
    fallback.__name__ = test.__name__ + '_fallback'
    return fallback


def run_cases(cases, prefix='ragy-web-profiles-'):
    """Runs each (test, args) of `cases` as test(site, profile, *args), on one served site, each
    with a browser profile folder of its own; with ONLY set, only the tests of that name. A test
    that breaks is a failure, and the others still run. Gives the exit status."""
    site = Site()
    profiles = tempfile.mkdtemp(prefix=prefix)
    try:
        for number, (test, args) in enumerate(cases):
            if os.environ.get('ONLY', test.__name__) != test.__name__:
                continue
            print('--', test.__name__, *args, flush=True)
            try:
                test(site, os.path.join(profiles, str(number)), *args)
            except Exception as e:
                check(False, '%s%s: %s: %s' % (test.__name__, args or '', type(e).__name__, e))
    finally:
        site.close()
        shutil.rmtree(profiles, ignore_errors=True)
    if failures:
        print('%d checks failed' % len(failures))
        return 1
    print('all checks passed')
    return 0


def main():
    # The browser's JSPI runs the page's program as JSPI's build; without it, or without
    # WebAssembly.promising or wasm exceptions, the fallback build runs, tested here by the
    # games and their keys that unwind during a wait (F10, F12), the table's files, the start
    # offline, and in table_test.py by the tabs' lock.
    builds = [(program_build, (None, JSPI_PROGRAM)), (program_build, (NO_JSPI, FALLBACK_PROGRAM)),
              (program_build, ('delete WebAssembly.promising;', FALLBACK_PROGRAM)),
              (program_build, ('WebAssembly.validate = () => false;', FALLBACK_PROGRAM))]
    fallback = [(on_fallback(test), ()) for test in (first_picture, first_board, whole_game, load_files, offline)]
    return run_cases([(test, ()) for test in (first_picture, words_first, broken_page_script, first_board, whole_game, click_board, click_game_end, answer_no,
                                              load_files, refused_words, load_asks, damaged_table, damaged_record, pasted_name,
                                              no_storage,
                                              late_storage, refused_saves, offline)] +
                         builds + fallback)


if __name__ == '__main__':
    sys.exit(main())
