#!/usr/bin/python3
"""Measures the web edition in headless Chromium, served from 127.0.0.1 with gzip as a static
server would send it:

- navigation start to the first frame of the instructions, with a cold cache: on a first
  visit (a fresh browser profile every run, so the browser's storage is made too), and for a
  returning player (HTTP cache, service worker and its cache cleared before every load):
  performance.now() when the page drew its first picture;
- everything transferred for that load, page included (the Resource Timing transferSize of
  the document and of every file, headers included);
- key to the changed frame: from an arrow key's keydown on the board to the page's new picture
  in the canvas, median over many keys (the picture is drawn before the key's event returns;
  the compositor shows it on the next frame after that);
- the page's processor time while the game waits 10 s for a key: the renderer's main-thread
  task time (DevTools Performance.getMetrics TaskDuration), and the processor time of all the
  browser's processes (/proc), as a share of one core.

Targets: first frame at most 100 ms, at most 150 KiB transferred, key to frame at most 2 ms
(median), under 0.5 % of a core while waiting.

usage: web_bench.py SITE_DIR [--runs N] [--keys N] [--idle SECONDS]"""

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


def wait_idle(driver):
    WebDriverWait(driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))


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


KEY_TIMES = """
const count = arguments[0], done = arguments[arguments.length - 1];
const times = [];
const idle = () => new Promise((resolve) => {
  if (window.ragyWaiting) resolve(); else document.addEventListener('ragy-waiting', resolve, {once: true});
});
(async () => {
  for (let i = 0; i < count; i++) {
    await idle();
    await new Promise((resolve) => setTimeout(resolve, 5));
    const code = i % 2 ? 'ArrowLeft' : 'ArrowRight';
    const frames = window.ragyFrames;
    const start = performance.now();
    document.dispatchEvent(new KeyboardEvent('keydown', {code, key: code, bubbles: true}));
    if (window.ragyFrames !== frames) times.push(window.ragyLastFrame - start);
  }
  done(times);
})();
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('site')
    parser.add_argument('--runs', type=int, default=10)
    parser.add_argument('--keys', type=int, default=300)
    parser.add_argument('--idle', type=float, default=10.0)
    args = parser.parse_args()
    server = gzip_server(args.site)
    url = 'http://127.0.0.1:%d/' % server.server_address[1]
    work = tempfile.mkdtemp(prefix='ragy-web-bench-')
    try:
        # One load first, so the server has compressed every file.
        driver = browser(os.path.join(work, 'first'))
        driver.get(url)
        wait_idle(driver)
        driver.quit()
        firsts, transferred = [], []
        for run in range(args.runs):
            driver = browser(os.path.join(work, 'cold-%d' % run))
            try:
                driver.get(url)
                wait_idle(driver)
                firsts.append(driver.execute_script('return window.ragyFirstFrame'))
                transferred.append(driver.execute_script("""
                  return performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'))
                      .filter((e) => !e.name.endsWith('sw.js')).reduce((n, e) => n + e.transferSize, 0)"""))
            finally:
                driver.quit()
        # A returning player with a cold cache: the table is in the browser's storage, but the
        # HTTP cache, the service worker and its cache are cleared before every load.
        returning = []
        driver = browser(os.path.join(work, 'returning'))
        try:
            driver.get(url)
            wait_idle(driver)
            for run in range(args.runs):
                driver.get('about:blank')
                driver.execute_cdp_cmd('Network.clearBrowserCache', {})
                driver.execute_cdp_cmd('Storage.clearDataForOrigin', {
                    'origin': url.rstrip('/'), 'storageTypes': 'cache_storage,service_workers'})
                driver.get(url)
                wait_idle(driver)
                returning.append(driver.execute_script('return window.ragyFirstFrame'))
        finally:
            driver.quit()
        driver = browser(os.path.join(work, 'warm'))
        try:
            driver.get(url)
            wait_idle(driver)
            driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {code: 'Space', key: ' '}))")
            wait_idle(driver)
            driver.set_script_timeout(600)
            keys = driver.execute_async_script(KEY_TIMES, args.keys)
            driver.execute_cdp_cmd('Performance.enable', {})
            time.sleep(1)
            tasks, cpu, wall = task_seconds(driver), browser_cpu_seconds(driver), time.monotonic()
            time.sleep(args.idle)
            tasks, cpu = task_seconds(driver) - tasks, browser_cpu_seconds(driver) - cpu
            wall = time.monotonic() - wall
        finally:
            driver.quit()
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    def spread(values, unit):
        return 'median %.1f %s (min %.1f, max %.1f)' % (statistics.median(values), unit, min(values), max(values))

    print('navigation start to first frame, first visit (new profile): %s over %d runs'
          % (spread(firsts, 'ms'), args.runs))
    print('navigation start to first frame, returning with a cold cache: %s over %d runs'
          % (spread(returning, 'ms'), args.runs))
    print('transferred (gzip, headers included): %.1f KiB' % (statistics.median(transferred) / 1024))
    print('key to changed frame: median %.3f ms, 90th percentile %.3f ms over %d keys'
          % (statistics.median(keys), sorted(keys)[int(len(keys) * 0.9)], len(keys)))
    print('waiting %.0f s for a key: renderer main thread %.3f %% of a core, all browser processes %.2f %%'
          % (wall, 100 * tasks / wall, 100 * cpu / wall))


if __name__ == '__main__':
    main()
