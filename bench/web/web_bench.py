#!/usr/bin/python3
"""Measures the web edition in headless Chromium, and a peer page beside it in the same run
(by default Flip of Simon Tatham's puzzle collection, ../shared/peers/flip-web), both served
from 127.0.0.1 with gzip as a static server would send them, their loads interleaved:

- the files sent with gzip and Last-Modified (no Cache-Control), as a static server sends them;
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

Each load is measured in two profiles (--profiles): the desktop as it is, and a phone (the
processor slowed 4x, "Fast 4G": 9 Mbit/s, 170 ms round trip, a narrow view), for a first visit
and a warm return (the same browser again, its HTTP cache, service worker and cache kept, the
worker stopped): the first picture, ready for a key (the web edition's first wait for one, the
peer's first picture), the first contentful paint, and the bytes and requests of the first
visit from the browser's network log (the manifest and its icon included).

usage: web_bench.py SITE_DIR [--peer DIR | --no-peer] [--runs N] [--keys N] [--idle SECONDS]
                    [--idle-after SECONDS] [--profiles desktop,phone] [--fallback]"""

import argparse
import email.utils
import functools
import gzip
import json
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
            # Last-Modified, as a static server sends it (and no Cache-Control): the browser's
            # HTTP cache keeps the file by its heuristics and asks again with If-Modified-Since.
            modified = email.utils.formatdate(int(os.stat(path).st_mtime), usegmt=True)
            if self.headers.get('If-Modified-Since') == modified:
                self.send_response(304)
                self.end_headers()
                return None
            self.send_response(200)
            self.send_header('Last-Modified', modified)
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


# The phone: the processor slowed 4x and DevTools' "Fast 4G" (9 Mbit/s down, 1.5 up, 170 ms round
# trip), a narrow view of a phone held upright.
PHONE = {'cpu': 4, 'latency': 170, 'down': 9e6 / 8, 'up': 1.5e6 / 8, 'size': '412,915'}


def browser(profile, phone=False):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL'})
    for arg in ['--headless=new', '--no-sandbox', '--disable-gpu',
                '--window-size=' + (PHONE['size'] if phone else '1024,900'), '--user-data-dir=' + profile]:
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(executable_path='/usr/bin/chromedriver'), options=options)
    if phone:
        driver.execute_cdp_cmd('Emulation.setCPUThrottlingRate', {'rate': PHONE['cpu']})
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions', {
            'offline': False, 'latency': PHONE['latency'], 'downloadThroughput': PHONE['down'],
            'uploadThroughput': PHONE['up'], 'connectionType': 'cellular4g'})
    return driver


def wire(driver, base):
    """What the page's tab has fetched from `base` so far, from the browser's network log: the
    requests (by URL, the browser's own fetches of the manifest and its icon too) and their bytes
    on the wire, headers included. The service worker's script and its own fetches are the
    worker's, not the tab's."""
    asked, size = {}, 0
    for entry in driver.get_log('performance'):
        message = json.loads(entry['message'])['message']
        params = message['params']
        if message['method'] == 'Network.requestWillBeSent' and params['request']['url'].startswith(base):
            asked[params['requestId']] = params['request']['url'].split('?')[0]
        elif message['method'] == 'Network.loadingFinished' and params['requestId'] in asked:
            size += params['encodedDataLength']
    return sorted(set(asked.values())), size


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
  // The first wait for a key: the page is ready for one (the web edition's own event).
  document.addEventListener('ragy-waiting', () => { if (draws.ready === null) draws.ready = performance.now(); });
  draws.ready = null;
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


def load_figures(driver, page):
    """The figures of the load that the driver has just made, once the page is ready: its first
    picture, when it was ready for a key (the web edition: its program's first wait for one; the
    peer page: its first picture, drawn by its running program), the first contentful paint, and
    the program's own first picture."""
    page.ready(driver)
    draws = driver.execute_script('return window.benchDraws')
    fcp = driver.execute_script("""
      const e = performance.getEntriesByName('first-contentful-paint')[0];
      return e ? e.startTime : null""")
    return {'first': draws['first'], 'ready': draws['ready'] if draws['ready'] is not None else draws['first'],
            'fcp': fcp, 'program_first': driver.execute_script('return window.ragyFirstFrame || null')}


def worker_ready(driver):
    """Waits until the page's service worker, if it has one, controls it and has filled its cache."""
    driver.execute_async_script("""
      const done = arguments[arguments.length - 1];
      if (!navigator.serviceWorker || !document.querySelector('#ragy-view')) return done(false);
      navigator.serviceWorker.ready.then(async () => {
        for (let i = 0; i < 400 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 25));
        done(true);
      });""")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site')
    default_peer = Path(__file__).resolve().parents[2] / '..' / 'shared' / 'peers' / 'flip-web'
    parser.add_argument('--peer', default=str(default_peer))
    parser.add_argument('--no-peer', action='store_true')
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--keys', type=int, default=300)
    parser.add_argument('--idle', type=float, default=10.0)
    # The page listens for gamepads for 30 s after the player's last sign (page.js, kPadLook).
    parser.add_argument('--idle-after', type=float, default=31.0)
    parser.add_argument('--fallback', action='store_true')
    parser.add_argument('--profiles', default='desktop,phone')
    parser.add_argument('--loads-only', action='store_true', help='the loads\' figures only: no play, memory or idle')
    args = parser.parse_args()
    profiles = args.profiles.split(',')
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
    kinds = ('first', 'ready', 'fcp', 'program_first', 'warm_first', 'warm_ready', 'warm_fcp', 'bytes', 'requests',
             'memory')
    figures = {page.name: {profile: {kind: [] for kind in kinds} for profile in profiles} for page in pages}
    for page in pages:
        figures[page.name].update({'returning': [], 'program': None, 'files': None})
    try:
        # One load of each first, so the server has compressed every file.
        for page in pages:
            driver = browser(os.path.join(work, 'first-' + page.__class__.__name__))
            open_page(driver, base + page.path.lstrip('/'), page)
            page.ready(driver)
            driver.quit()
        # A first visit (a new profile) and a warm return: the same browser comes back to the
        # page with its HTTP cache, its service worker (stopped, as after a while away) and the
        # worker's cache, each profile's loads interleaved.
        for profile in profiles:
            for run in range(args.runs):
                for page in pages:
                    f = figures[page.name][profile]
                    driver = browser(os.path.join(work, 'cold-%s-%d-%s' % (profile, run, page.__class__.__name__)),
                                     phone=profile == 'phone')
                    try:
                        open_page(driver, base + page.path.lstrip('/'), page)
                        load = load_figures(driver, page)
                        for kind in ('first', 'ready', 'fcp', 'program_first'):
                            if load[kind] is not None:
                                f[kind].append(load[kind])
                        figures[page.name]['program'] = driver.execute_script('return window.ragyProgram || null')
                        worker_ready(driver)
                        time.sleep(1)  # the browser's fetches after the load: the manifest, its icon
                        urls, size = wire(driver, base)
                        f['memory'].append(renderer_private_kib(driver))
                        f['bytes'].append(size)
                        f['requests'].append(len(urls))
                        figures[page.name]['files'] = [url.rsplit('/', 1)[-1] for url in urls]
                        driver.get('about:blank')
                        driver.execute_cdp_cmd('ServiceWorker.enable', {})
                        driver.execute_cdp_cmd('ServiceWorker.stopAllWorkers', {})
                        time.sleep(0.2)
                        driver.get(base + page.path.lstrip('/'))
                        load = load_figures(driver, page)
                        for kind in ('first', 'ready', 'fcp'):
                            if load[kind] is not None:
                                f['warm_' + kind].append(load[kind])
                    finally:
                        driver.quit()
        if args.loads_only:
            return report(args, pages, profiles, figures)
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
                time.sleep(args.idle_after)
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
    report(args, pages, profiles, figures)


def report(args, pages, profiles, figures):
    def spread(values, unit):
        if not values:
            return 'none'
        return 'median %.1f %s (min %.1f, max %.1f)' % (statistics.median(values), unit, min(values), max(values))

    def p90(values):
        return sorted(values)[int(len(values) * 0.9)]

    names = {'first': 'first picture', 'ready': 'ready for a key', 'fcp': 'first contentful paint',
             'program_first': 'the program\'s own first picture', 'warm_first': 'warm return: first picture',
             'warm_ready': 'warm return: ready for a key', 'warm_fcp': 'warm return: first contentful paint'}
    for page in pages:
        f = figures[page.name]
        print('%s:' % page.name + (' (its program\'s build: %s)' % f['program'] if f['program'] else ''))
        for profile in profiles:
            p = f[profile]
            print('  %s, %d runs, ms from navigation start:' % (profile, args.runs))
            for kind, name in names.items():
                if p[kind]:
                    print('    %s: %s' % (name, spread(p[kind], 'ms')))
            print('    first visit on the wire: %.1f KiB in %d requests (%s)'
                  % (statistics.median(p['bytes']) / 1024, statistics.median(p['requests']), ', '.join(f['files'])))
            if p['memory']:
                print('    renderer private memory once ready: %.1f MiB' % (statistics.median(p['memory']) / 1024))
        if args.loads_only:
            continue
        print('  desktop, returning with a cold cache (HTTP cache and worker cleared): first picture %s'
              % spread(f['returning'], 'ms'))
        print('  renderer private memory: %.1f MiB' % (f['memory'] / 1024))
        for what in ['keys', 'clicks']:
            times = f[what]
            if times:
                print('  %s to frame: median %.3f ms, 90th percentile %.3f ms over %d'
                      % (what[:-1], statistics.median(times), p90(times), len(times)))
            else:
                print('  %s to frame: no frame followed' % what[:-1])
        print('  waiting %.0f s for a key, %.0f s after the last press: renderer main thread %.3f %% of a core, '
              'all browser processes %.2f %%' % (f['wall'], args.idle_after, 100 * f['tasks'] / f['wall'],
                                                 100 * f['cpu'] / f['wall']))
    if len(pages) == 2:
        ours, peer = (figures[page.name] for page in pages)
        for profile in profiles:
            ratios = []
            for kind, name in list(names.items()) + [('bytes', 'bytes'), ('memory', 'memory once ready')]:
                if ours[profile][kind] and peer[profile].get(kind if kind != 'program_first' else 'first'):
                    other = peer[profile][kind if kind != 'program_first' else 'first']
                    ratios.append('%s %.2f' % (name, statistics.median(ours[profile][kind]) / statistics.median(other)))
            print('ratios, %s (web edition / peer page): %s' % (profile, ', '.join(ratios)))
        if args.loads_only:
            return None
        print('ratios: returning with a cold cache %.2f, memory %.2f, idle (all processes) %.1f'
              % (statistics.median(ours['returning']) / statistics.median(peer['returning']),
                 ours['memory'] / peer['memory'], ours['cpu'] / max(peer['cpu'], 1e-9)))
        if ours['keys'] and peer['keys']:
            print('  key to frame %.2f' % (statistics.median(ours['keys']) / statistics.median(peer['keys'])))
        if ours['clicks'] and peer['clicks']:
            print('  click to frame %.2f' % (statistics.median(ours['clicks']) / statistics.median(peer['clicks'])))


if __name__ == '__main__':
    main()
