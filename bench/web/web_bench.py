#!/usr/bin/python3
"""Measures the web edition in headless Chromium, and a peer page beside it in the same run
(by default Flip of Simon Tatham's puzzle collection, ../shared/peers/flip-web), both served
from 127.0.0.1 with gzip as a static server would send them, their loads interleaved:

- navigation start to the first frame: the first drawing call on a canvas of the page
  (drawImage, putImageData, fillRect), timed by a hook put in before the page's scripts run,
  with a cold cache: on a first visit (a fresh browser profile every run, so the browser's
  storage is made too), and for a returning player (HTTP cache, service worker and its cache
  cleared before every load, the stored table kept). The web edition's page shows its
  program's first picture, drawn at build time by the program, before the program runs: the
  program's own first frame, later, is given too;
- everything transferred for that load, page included (the Resource Timing transferSize of
  the document and of every file, headers included; the service worker's own script left out);
- the page renderer's private memory once the page is loaded and played a little (Private_Clean
  and Private_Dirty of /proc/PID/smaps_rollup, the largest renderer of the browser);
- key to frame and click to frame: from an arrow key's keydown, or a press and release on the
  picture (a lamp of the board, the middle of Flip's grid), to the next drawing call on the
  page's canvas, median over many; each once the page has drawn a frame since the last (as
  between a player's presses, the browser has laid out what the last one changed);
- the page's processor time while it waits 10 s for a key: the renderer's main-thread task
  time (DevTools Performance.getMetrics TaskDuration), and the processor time of all the
  browser's processes (/proc), as a share of one core.

The page runs the build of its program that the browser can: in Chromium, JSPI's; with
--fallback, the browser's JSPI is taken away before the page's scripts run, and the page runs
the fallback build (Asyncify's).

usage: web_bench.py SITE_DIR [--peer DIR | --no-peer] [--runs N] [--keys N] [--idle SECONDS] [--fallback]"""

import argparse
import functools
import gzip
import http.server
import os
import shutil
import statistics
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def gzip_server(site):
    """A static server on a free port that sends gzip to a browser that takes it, compressed
    once per file, as a server of precompressed files does."""
    compressed = {}

    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def send_head(self):
            path = self.translate_path(self.path)
            if os.path.isdir(path):
                path = os.path.join(path, 'index.html')
            if 'gzip' not in self.headers.get('Accept-Encoding', '') or not os.path.isfile(path):
                return super().send_head()
            if path not in compressed:
                compressed[path] = gzip.compress(Path(path).read_bytes(), 9)
            body = compressed[path]
            self.send_response(200)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Encoding', 'gzip')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            return _Body(body)

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class _Body:
    def __init__(self, data):
        self.data = data

    def read(self, *args):
        data, self.data = self.data, b''
        return data

    def close(self):
        pass


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for arg in ['--headless=new', '--no-sandbox', '--disable-gpu', '--window-size=1024,900',
                '--user-data-dir=' + profile]:
        options.add_argument(arg)
    return webdriver.Chrome(service=Service(executable_path='/usr/bin/chromedriver'), options=options)


def browser_cpu_seconds(driver):
    """utime + stime of the browser and all its child processes, from /proc."""
    root = driver.service.process.pid
    children, total = {}, 0.0
    for stat in Path('/proc').glob('[0-9]*/stat'):
        try:
            fields = stat.read_text().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append((int(stat.parent.name), fields))
    todo = [root]
    while todo:
        for pid, fields in children.get(todo.pop(), []):
            total += (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
            todo.append(pid)
    return total


def task_seconds(driver):
    metrics = driver.execute_cdp_cmd('Performance.getMetrics', {})['metrics']
    return next(m['value'] for m in metrics if m['name'] == 'TaskDuration')


# Put in before any of the page's scripts: notes every drawing call on a canvas of the page
# (not on one that is hidden or not in the document), the first one, and the first after a mark.
DRAW_HOOK = """
(() => {
  const draws = window.benchDraws = {count: 0, first: null, last: null, mark: null, afterMark: null};
  const note = (canvas) => {
    if (!canvas || !canvas.isConnected || canvas.hidden) return;
    const now = performance.now();
    draws.count++;
    draws.last = now;
    if (draws.first === null) draws.first = now;
    if (draws.mark !== null && draws.afterMark === null && now >= draws.mark) draws.afterMark = now;
  };
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of ['drawImage', 'putImageData', 'fillRect']) {
    const original = proto[name];
    proto[name] = function() {
      note(this.canvas);
      return original.apply(this, arguments);
    };
  }
})();
"""


class Ours:
    name = 'web edition'
    path = '/'
    scripts = ()
    # The board's lamp (3, 2) in the picture's pixels (the board's cells are 16 pixels apart).
    lamp = (16 * 3 + 47, 16 * 2 + 51)

    def ready(self, driver):
        WebDriverWait(driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))

    def start_play(self, driver):
        driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {code: 'Space', key: ' '}))")
        self.ready(driver)

    IDLE = """
      const idle = () => new Promise((resolve) => {
        if (window.ragyWaiting) resolve(); else document.addEventListener('ragy-waiting', resolve, {once: true});
      });"""
    KEY = """
      document.dispatchEvent(new KeyboardEvent('keydown', {code, key: code, bubbles: true}));"""
    CLICK = """
      const view = document.getElementById('ragy-view'), box = view.getBoundingClientRect();
      const picture = document.getElementById('ragy-screen');
      const x = box.left + (arguments[1] + 0.5) * box.width / picture.width;
      const y = box.top + (arguments[2] + 0.5) * box.height / picture.height;
      const at = {clientX: x, clientY: y, button: 0, isPrimary: true, pointerId: 1, bubbles: true, cancelable: true};
      view.dispatchEvent(new PointerEvent('pointerdown', at));
      view.dispatchEvent(new PointerEvent('pointerup', at));"""


class Peer:
    name = 'peer page'
    path = '/peer/flip.html'
    scripts = ()
    lamp = None

    def ready(self, driver):
        # Loaded once it has drawn and then drawn nothing for a while.
        WebDriverWait(driver, 30).until(lambda d: d.execute_script(
            'const d = window.benchDraws; return d.first !== null && performance.now() - d.last > 300'))

    def start_play(self, driver):
        self.ready(driver)

    IDLE = """
      const idle = () => new Promise((resolve) => {
        const wait = () => performance.now() - window.benchDraws.last > 20 ? resolve() : setTimeout(wait, 5);
        wait();
      });"""
    KEY = """
      const canvas = document.getElementById('puzzlecanvas');
      canvas.dispatchEvent(new KeyboardEvent('keydown', {code, key: code, keyCode: code === 'ArrowLeft' ? 37 : 39,
                                                         bubbles: true, cancelable: true}));"""
    CLICK = """
      const canvas = document.getElementById('puzzlecanvas'), box = canvas.getBoundingClientRect();
      const at = {clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, button: 0, bubbles: true};
      canvas.dispatchEvent(new MouseEvent('mousedown', at));
      canvas.dispatchEvent(new MouseEvent('mouseup', at));"""


def press_times(page, what):
    """The script that presses `arguments[0]` times and gives the times to the next frame."""
    return """
const count = arguments[0], done = arguments[arguments.length - 1];
const times = [];
%s
(async () => {
  for (let i = 0; i < count; i++) {
    await idle();
    await new Promise((resolve) => setTimeout(resolve, 5));
    // As between a player's presses, the page has drawn what the last one changed.
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const code = i %% 2 ? 'ArrowLeft' : 'ArrowRight';
    const draws = window.benchDraws;
    draws.afterMark = null;
    const start = draws.mark = performance.now();
    %s
    for (let waited = 0; draws.afterMark === null && waited < 200; waited++) {
      await new Promise((resolve) => setTimeout(resolve, 1));
    }
    if (draws.afterMark !== null) times.push(draws.afterMark - start);
  }
  done(times);
})();
""" % (page.IDLE, page.KEY if what == 'key' else page.CLICK)


def open_page(driver, url, page):
    for source in (DRAW_HOOK,) + page.scripts:
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': source})
    driver.get(url)


def first_frame(driver):
    return driver.execute_script('return window.benchDraws.first')


def transferred(driver):
    return driver.execute_script("""
      return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
          .filter((e) => !new URL(e.name).pathname.endsWith('/sw.js')).reduce((n, e) => n + e.transferSize, 0)""")


def renderer_private_kib(driver):
    """The private memory of the browser's largest renderer process, in KiB."""
    root, best = driver.service.process.pid, 0
    children = {}
    for stat in Path('/proc').glob('[0-9]*/stat'):
        try:
            children.setdefault(int(stat.read_text().rsplit(')', 1)[1].split()[1]), []).append(int(stat.parent.name))
        except (OSError, ValueError):
            continue
    todo = [root]
    while todo:
        for pid in children.get(todo.pop(), []):
            todo.append(pid)
            try:
                if b'--type=renderer' not in Path('/proc/%d/cmdline' % pid).read_bytes():
                    continue
                private = 0
                for line in Path('/proc/%d/smaps_rollup' % pid).read_text().splitlines():
                    if line.startswith(('Private_Clean:', 'Private_Dirty:')):
                        private += int(line.split()[1])
                best = max(best, private)
            except OSError:
                continue
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site')
    default_peer = Path(__file__).resolve().parents[2] / '..' / 'shared' / 'peers' / 'flip-web'
    parser.add_argument('--peer', default=str(default_peer))
    parser.add_argument('--no-peer', action='store_true')
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--keys', type=int, default=300)
    parser.add_argument('--idle', type=float, default=10.0)
    parser.add_argument('--fallback', action='store_true')
    args = parser.parse_args()
    # The peer is served beside the site, under /peer/.
    serve = tempfile.mkdtemp(prefix='ragy-web-bench-site-')
    shutil.rmtree(serve)
    shutil.copytree(args.site, serve)
    pages = [Ours()]
    if args.fallback:
        pages[0].scripts = ('delete WebAssembly.Suspending;',)
    if not args.no_peer and Path(args.peer, 'flip.html').is_file():
        shutil.copytree(args.peer, os.path.join(serve, 'peer'))
        pages.append(Peer())
    elif not args.no_peer:
        print('no peer page in %s: the web edition alone' % args.peer)
    server = gzip_server(serve)
    base = 'http://127.0.0.1:%d/' % server.server_address[1]
    work = tempfile.mkdtemp(prefix='ragy-web-bench-')
    figures = {page.name: {'first': [], 'bytes': [], 'returning': [], 'program': None, 'program_first': []}
               for page in pages}
    try:
        # One load of each first, so the server has compressed every file.
        for page in pages:
            driver = browser(os.path.join(work, 'first-' + page.__class__.__name__))
            open_page(driver, base + page.path.lstrip('/'), page)
            page.ready(driver)
            driver.quit()
        for run in range(args.runs):
            for page in pages:
                driver = browser(os.path.join(work, 'cold-%d-%s' % (run, page.__class__.__name__)))
                try:
                    open_page(driver, base + page.path.lstrip('/'), page)
                    page.ready(driver)
                    figures[page.name]['first'].append(first_frame(driver))
                    figures[page.name]['bytes'].append(transferred(driver))
                    figures[page.name]['program'] = driver.execute_script('return window.ragyProgram || null')
                    program_first = driver.execute_script('return window.ragyFirstFrame || null')
                    if program_first is not None:
                        figures[page.name]['program_first'].append(program_first)
                finally:
                    driver.quit()
        # A returning player with a cold cache: the table is in the browser's storage, but the
        # HTTP cache, the service worker and its cache are cleared before every load.
        drivers = {}
        try:
            for page in pages:
                drivers[page.name] = browser(os.path.join(work, 'returning-' + page.__class__.__name__))
                open_page(drivers[page.name], base + page.path.lstrip('/'), page)
                page.ready(drivers[page.name])
            for run in range(args.runs):
                for page in pages:
                    driver = drivers[page.name]
                    driver.get('about:blank')
                    driver.execute_cdp_cmd('Network.clearBrowserCache', {})
                    driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
                        'origin': base.rstrip('/'), 'storageTypes': 'cache_storage,service_workers'})
                    driver.get(base + page.path.lstrip('/'))
                    page.ready(driver)
                    figures[page.name]['returning'].append(first_frame(driver))
        finally:
            for driver in drivers.values():
                driver.quit()
        for page in pages:
            driver = browser(os.path.join(work, 'warm-' + page.__class__.__name__))
            f = figures[page.name]
            try:
                open_page(driver, base + page.path.lstrip('/'), page)
                page.ready(driver)
                page.start_play(driver)
                driver.set_script_timeout(600)
                f['keys'] = driver.execute_async_script(press_times(page, 'key'), args.keys)
                lamp = page.lamp or (0, 0)
                f['clicks'] = driver.execute_async_script(press_times(page, 'click'), args.keys // 3, *lamp)
                f['memory'] = renderer_private_kib(driver)
                driver.execute_cdp_cmd('Performance.enable', {})
                time.sleep(1)
                tasks, cpu, wall = task_seconds(driver), browser_cpu_seconds(driver), time.monotonic()
                time.sleep(args.idle)
                f['tasks'], f['cpu'] = task_seconds(driver) - tasks, browser_cpu_seconds(driver) - cpu
                f['wall'] = time.monotonic() - wall
            finally:
                driver.quit()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(serve, ignore_errors=True)

    def spread(values, unit):
        return 'median %.1f %s (min %.1f, max %.1f)' % (statistics.median(values), unit, min(values), max(values))

    def p90(values):
        return sorted(values)[int(len(values) * 0.9)]

    for page in pages:
        f = figures[page.name]
        print('%s:' % page.name + (' (its program\'s build: %s)' % f['program'] if f['program'] else ''))
        print('  navigation start to first frame, first visit (new profile): %s over %d runs'
              % (spread(f['first'], 'ms'), args.runs))
        print('  navigation start to first frame, returning with a cold cache: %s over %d runs'
              % (spread(f['returning'], 'ms'), args.runs))
        if f['program_first']:
            print('  navigation start to the program\'s own first frame, first visit: %s'
                  % spread(f['program_first'], 'ms'))
        print('  transferred (gzip, headers included): %.1f KiB' % (statistics.median(f['bytes']) / 1024))
        print('  renderer private memory: %.1f MiB' % (f['memory'] / 1024))
        for what in ['keys', 'clicks']:
            times = f[what]
            if times:
                print('  %s to frame: median %.3f ms, 90th percentile %.3f ms over %d'
                      % (what[:-1], statistics.median(times), p90(times), len(times)))
            else:
                print('  %s to frame: no frame followed' % what[:-1])
        print('  waiting %.0f s for a key: renderer main thread %.3f %% of a core, all browser processes %.2f %%'
              % (f['wall'], 100 * f['tasks'] / f['wall'], 100 * f['cpu'] / f['wall']))
    if len(pages) == 2:
        ours, peer = (figures[page.name] for page in pages)
        ratio = lambda key: statistics.median(ours[key]) / statistics.median(peer[key])
        print('ratios (web edition / peer page): first visit %.2f, returning %.2f, bytes %.2f, memory %.2f'
              % (ratio('first'), ratio('returning'), ratio('bytes'), ours['memory'] / peer['memory']))
        if ours['keys'] and peer['keys']:
            print('  key to frame %.2f' % ratio('keys'))
        if ours['clicks'] and peer['clicks']:
            print('  click to frame %.2f' % ratio('clicks'))


if __name__ == '__main__':
    main()
