#!/usr/bin/python3
"""The table of best results on the page, in headless Chromium, against the native program.

usage: table_test.py SITE_DIR NATIVE_RAGYINTA

Tabs of one browser profile share the stored table: two tabs that finish their games one after
the other, or with their name entries overlapping, both keep their results, with the browser's
Web Locks and without them; a tab that stays open, and a third one opened after, read both, and
a tab left open from before that closes writes nothing back. A result entered while another tab
holds the lock and rewrites the table waits for it and enters the table that it wrote, saying
so within a second in both languages; keys typed meanwhile are the game's afterwards. With the
lock held for good, F12 or the page's Kilép button asks, then quits, the table untouched; a
lease left by a crashed tab is waited out, one set by a clock that has since stepped back is
lapsed, and a lease database without its store lets the game go on, saying the table was not
saved. A new drive's set-up waits for the lock with the same notice. A table file over the
page's size limit is refused, one at the limit taken. A drive that the page of an earlier
release stored is read, played on and stored again as it was.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.support.ui import WebDriverWait

import browser_test as web
from browser_test import check

TABLE = '/store/drive/basic/ragy'

# A browser without the Web Locks API, as a page served over plain http from another machine is.
NO_LOCKS = "Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined, configurable: true});"


class Tab(web.Page):
    """A tab of the browser that `first` runs (a new browser when None), on the site's page."""

    def __init__(self, site, profile, first=None, no_locks=False):
        if first is None:
            super().__init__(site, profile, midnight=True)
            self.handle = self.driver.current_window_handle
        else:
            self.driver, self.site = first.driver, site
            self.driver.switch_to.new_window('tab')
            self.handle = self.driver.current_window_handle
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': web.MIDNIGHT})
            self.add_site_scripts(site)
        if no_locks:
            self.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': NO_LOCKS})
        if first is not None or no_locks:
            self.open()

    def use(self):
        self.driver.switch_to.window(self.handle)
        return self

    def table(self):
        return bytes(self.use().driver.execute_script('return Array.from(Module.ragyFiles.readFile(arguments[0]))', TABLE))

    def close_tab(self):
        self.use().driver.close()


def native_two_games(before, names, table=None):
    """The native program's table file and last table picture after one game per name, in turn,
    on a drive with the table file `table` (a new drive when None)."""
    work = tempfile.mkdtemp(prefix='ragy-web-tables-')
    try:
        if table:
            os.makedirs(work + '/d/basic')
            shutil.copy(table, work + '/d/basic/ragy')
        shots = None
        for i, name in enumerate(names):
            script = os.path.join(work, 'game%d.script' % i)
            last = i == len(names) - 1
            with open(script, 'w', encoding='utf-8') as f:
                f.write('\n'.join(before + ['type ' + name, 'key enter'] + (['snapshot table'] if last else ['key n'])) +
                        '\n')
            shots = os.path.join(work, 'shots%d' % i)
            run = subprocess.run([web.NATIVE, '--headless', '--script', script, '--drive', work + '/d', '--snapshots',
                                  shots], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            # 3: the script ran out while the program waits at the new-game question
            if run.returncode != (3 if last else 0):
                raise RuntimeError('the native program ended with status %d' % run.returncode)
        with open(work + '/d/basic/ragy', 'rb') as f:
            return f.read(), web.png_rgb(os.path.join(shots, 'table.png'))
    finally:
        shutil.rmtree(work)


def two_tabs(site, profile, overlapping, no_locks):
    how = '%s, %s' % ('name entries overlapping' if overlapping else 'one after the other',
                      'without Web Locks' if no_locks else 'with Web Locks')
    before = web.golden_lines('whole_game', 'name-entry')
    stored, table = native_two_games(before, ['Alfa', 'Beta'])
    a = Tab(site, profile, no_locks=no_locks)
    try:
        # All three read the first table when they open; the last one never plays.
        b = Tab(site, profile, first=a, no_locks=no_locks)
        idle = Tab(site, profile, first=a, no_locks=no_locks)
        if overlapping:
            a.use().replay(before)
            b.use().replay(before)
            a.use().replay(['type Alfa', 'key enter'])
            b.use().replay(['type Beta', 'key enter'])
        else:
            a.use().replay(before + ['type Alfa', 'key enter'])
            b.use().replay(before + ['type Beta', 'key enter'])
        b.use().same_as(table, '%s: the second tab\'s table holds both results' % how)
        check(b.table() == stored, '%s: the second tab\'s table file holds both results' % how)
        try:
            WebDriverWait(a.driver, 10).until(lambda d: a.table() == stored)
        except Exception:
            pass
        check(a.table() == stored, '%s: the first tab, still open, reads both results' % how)
        idle.close_tab()
        a.use()
        c = Tab(site, profile, first=a, no_locks=no_locks)
        check(c.table() == stored, '%s: a third tab reads both results, after a tab from before closed' % how)
    finally:
        a.driver.quit()


# Holds the drive's lock in this tab until window.ragyLetGo() is called.
HOLD = """
const done = arguments[arguments.length - 1];
Module.ragyLockDrive(() => { done(true); return new Promise((letGo) => { window.ragyLetGo = letGo; }); });
"""

# Stores a table file straight into the browser's storage, as another tab's rewrite would.
STORE = """
const [path, bytes] = arguments, done = arguments[arguments.length - 1];
const request = indexedDB.open('/store');
request.onsuccess = () => {
  const transaction = request.result.transaction('FILE_DATA', 'readwrite');
  const files = transaction.objectStore('FILE_DATA');
  files.get(path).onsuccess = (event) => {
    const entry = event.target.result;
    files.put({timestamp: new Date(Date.now()), mode: entry.mode, contents: new Uint8Array(bytes)}, path);
  };
  transaction.oncomplete = () => { request.result.close(); done(true); };
};
"""


WAITING = 'Waiting for another game to finish writing the table of best results'
WAITING_HU = 'Várok, amíg egy másik játék befejezi az eredménytábla írását'

# Types a name and Enter in the page as key presses, noting when Enter was pressed and when the
# notice first said that the table is awaited (window.ragyTold), in the page's own clock.
TYPE_NAME = """
const name = arguments[0];
window.ragyWaiting = false;
window.ragyTold = undefined;
const notice = document.getElementById('ragy-notice');
new MutationObserver((changes, observer) => {
  if (!notice.textContent.includes(arguments[1])) return;
  window.ragyTold = performance.now() - window.ragyEntered;
  observer.disconnect();
}).observe(notice, {childList: true, subtree: true, characterData: true});
for (const key of [...name, 'Enter']) {
  if (key === 'Enter') window.ragyEntered = performance.now();
  document.dispatchEvent(new KeyboardEvent('keydown', {code: key === 'Enter' ? key : '', key, bubbles: true}));
}
"""

# A lease of the drive's lock, as a tab without Web Locks leaves it, `arguments[0]` ms ahead.
LEASE = """
const ahead = arguments[0], done = arguments[arguments.length - 1];
const request = indexedDB.open('ragyinta-lock', 1);
request.onupgradeneeded = () => request.result.createObjectStore('lease');
request.onsuccess = () => {
  const transaction = request.result.transaction('lease', 'readwrite');
  transaction.objectStore('lease').put({owner: 'a tab that is gone', until: Date.now() + ahead}, 'ragyinta-drive');
  transaction.oncomplete = () => { request.result.close(); done(true); };
};
"""


def notice_of(tab):
    return tab.driver.find_element('id', 'ragy-notice').text


def told_in_time(tab, how):
    """Checks that the page said within a second, in both languages, that the table is awaited."""
    WebDriverWait(tab.driver, 10).until(lambda d: d.execute_script('return window.ragyTold !== undefined'))
    told = tab.driver.execute_script('return window.ragyTold')
    check(told < 1000, '%s: the waiting notice is shown %d ms after Enter' % (how, told))
    hungarian = tab.driver.execute_script(
        "return Array.from(document.querySelectorAll('#ragy-notice [lang=hu]'), (e) => e.textContent).join()")
    check(WAITING in notice_of(tab) and WAITING_HU in hungarian,
          '%s: the notice says so in English and in Hungarian: %s' % (how, notice_of(tab)))


def held_for_good(site, profile, no_locks, quit_by):
    """Another page of the origin takes the drive's lock and never lets it go: the player is told
    at once, and F12, or the page's Kilép button, asks first, then ends the run; the stored table
    is left as it was."""
    how = 'the lock held for good, %s, quit by %s' % ('without Web Locks' if no_locks else 'with Web Locks', quit_by)
    before = web.golden_lines('whole_game', 'name-entry')
    holder = Tab(site, profile, no_locks=no_locks)
    try:
        player = Tab(site, profile, first=holder, no_locks=no_locks)
        first = player.table()
        player.replay(before)
        holder.use().driver.execute_async_script(HOLD)
        player.use().driver.execute_script(TYPE_NAME, 'Beta', WAITING)
        told_in_time(player, how)
        check(player.driver.find_element('id', 'ragy-quit').is_displayed(), '%s: the Kilép button is shown' % how)

        def quit():
            if quit_by == 'F12':
                player.driver.execute_script(
                    "document.dispatchEvent(new KeyboardEvent('keydown', {code: 'F12', key: 'F12', bubbles: true}))")
            else:
                player.driver.find_element('id', 'ragy-quit').click()

        quit()
        WebDriverWait(player.driver, 10).until(lambda d: 'press F12 again' in notice_of(player))
        check(player.driver.execute_script('return window.ragyEnded === undefined'),
              '%s: the first press only asks: %s' % (how, notice_of(player)))
        quit()
        WebDriverWait(player.driver, 10).until(lambda d: d.execute_script('return window.ragyEnded !== undefined'))
        check(player.driver.execute_script('return window.ragyEnded') == 0, '%s: the second ends the run' % how)
        check('was not kept' in notice_of(player), '%s: the page says the result was not kept: %s' % (how, notice_of(player)))
        WebDriverWait(player.driver, 10).until(lambda d: d.find_element('id', 'ragy-ended').is_displayed())
        holder.use().driver.execute_script('window.ragyLetGo()')
        other = Tab(site, profile, first=holder, no_locks=no_locks)
        check(other.table() == first, '%s: the stored table is as it was' % how)
    finally:
        holder.driver.quit()


def told_while_held(site, profile):
    """A tab told that the drive was stored while the teller still holds the lock (an earlier
    release told it so) reads the stored table once the lock is let go."""
    other = os.path.join(web.HERE, 'fixtures', 'old-disk.ragy')
    with open(other, 'rb') as f:
        table = f.read()
    holder = Tab(site, profile)
    try:
        idle = Tab(site, profile, first=holder)
        # Showing the tab again reads the stored drive too: the idle tab notes whether it read the
        # table while it was still in the background.
        idle.driver.execute_script("""
          const [path, bytes] = arguments;
          const timer = setInterval(() => {
            const now = Module.ragyFiles.readFile(path);
            if (now.length !== bytes.length || !now.every((b, i) => b === bytes[i])) return;
            window.ragyReadIn = document.visibilityState;
            clearInterval(timer);
          }, 50);
""", TABLE, list(table))
        holder.use().driver.execute_async_script(HOLD)
        holder.driver.execute_async_script(STORE, TABLE, list(table))
        holder.driver.execute_script("new BroadcastChannel('ragyinta-drive').postMessage('stored')")
        time.sleep(0.2)
        holder.driver.execute_script('window.ragyLetGo()')
        time.sleep(3)
        idle.use()
        check(idle.driver.execute_script('return window.ragyReadIn') == 'hidden',
              'told while the lock was still held, an open tab in the background reads the stored table: %s'
              % idle.driver.execute_script('return window.ragyReadIn'))
    finally:
        holder.driver.quit()


def typed_while_waiting(site, profile):
    """A key typed while the rewrite waits for the lock is the game's once the table is written:
    N, typed ahead for the new-game question, ends the program after the result is kept."""
    before = web.golden_lines('whole_game', 'name-entry')
    stored, _ = native_two_games(before, ['Beta'])
    holder = Tab(site, profile)
    try:
        player = Tab(site, profile, first=holder)
        player.replay(before)
        holder.use().driver.execute_async_script(HOLD)
        player.use().driver.execute_script(TYPE_NAME, 'Beta', WAITING)
        told_in_time(player, 'a key typed while waiting')
        player.driver.execute_script(
            "document.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyN', key: 'n', bubbles: true}))")
        time.sleep(0.5)
        check(player.driver.execute_script('return window.ragyEnded === undefined'),
              'a key typed while waiting: nothing acts on it while the wait lasts')
        holder.use().driver.execute_script('window.ragyLetGo()')
        player.use()
        WebDriverWait(player.driver, 30).until(lambda d: d.execute_script('return window.ragyEnded !== undefined'))
        check(player.driver.execute_script('return window.ragyEnded') == 0 and player.table() == stored,
              'a key typed while waiting: the result is kept, then N ends the program')
    finally:
        holder.driver.quit()


def stale_lease(site, profile, ahead):
    """Without Web Locks, a lease that a tab which is gone left behind: one of 9 s (a tab that
    crashed holding the lock) is waited out with the notice shown; one an hour ahead (set by a
    clock that has since stepped back) counts as lapsed. The result is kept."""
    how = 'a lease %d s ahead' % (ahead // 1000)
    before = web.golden_lines('whole_game', 'name-entry')
    stored, table = native_two_games(before, ['Beta'])
    player = Tab(site, profile, no_locks=True)
    try:
        player.replay(before)
        player.driver.execute_async_script(LEASE, ahead)
        player.driver.execute_script(TYPE_NAME, 'Beta', WAITING)
        if ahead <= 10000:
            told_in_time(player, how)
        WebDriverWait(player.driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))
        player.same_as(table, '%s: the table shows this result' % how)
        check(player.table() == stored, '%s: the table file holds this result' % how)
        check(WAITING not in notice_of(player), '%s: the waiting notice is gone: %s' % (how, notice_of(player)))
    finally:
        player.close()


def broken_lease_store(site, profile):
    """Without Web Locks, a lease database that another page of the origin made without its
    store: the rewrite cannot take the lock, and says that the table could not be saved, rather
    than waiting for good."""
    before = web.golden_lines('whole_game', 'name-entry')
    player = Tab(site, profile, no_locks=True)
    try:
        player.replay(before)
        player.driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          const gone = indexedDB.deleteDatabase('ragyinta-lock');
          gone.onsuccess = gone.onerror = gone.onblocked = () => {
            const request = indexedDB.open('ragyinta-lock', 1);
            request.onsuccess = () => { request.result.close(); done(true); };
          };""")
        player.driver.execute_script(TYPE_NAME, 'Beta', 'could not be saved')
        WebDriverWait(player.driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))
        check('could not be saved' in notice_of(player),
              'a lease database without its store: the game goes on, and says the table was not saved: %s'
              % notice_of(player))
    finally:
        player.close()


def held_at_set_up(site, profile):
    """A new drive while another page of the origin holds the lock: the instructions are shown,
    the page says that it waits, and the drive is made once the lock is let go."""
    holder = Tab(site, profile)
    try:
        first = holder.table()
        # The stored drive deleted: the next tab makes it anew.
        holder.driver.execute_async_script("""
          const done = arguments[arguments.length - 1], request = indexedDB.deleteDatabase('/store');
          request.onsuccess = request.onerror = () => done(true);""")
        holder.driver.execute_async_script(HOLD)
        holder.driver.switch_to.new_window('tab')
        holder.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': web.MIDNIGHT})
        holder.driver.get(site.url)
        player = holder.driver.current_window_handle
        WebDriverWait(holder.driver, 10).until(lambda d: WAITING in d.find_element('id', 'ragy-notice').text)
        check(True, 'a set-up while the lock is held: the page says that it waits')
        holder.driver.switch_to.window(holder.handle)
        holder.driver.execute_script('window.ragyLetGo()')
        holder.driver.switch_to.window(player)
        WebDriverWait(holder.driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))
        made = bytes(holder.driver.execute_script('return Array.from(Module.ragyFiles.readFile(arguments[0]))', TABLE))
        check(made == first, 'a set-up while the lock is held: the drive is made once it is let go')
        check(WAITING not in holder.driver.find_element('id', 'ragy-notice').text,
              'a set-up while the lock is held: the waiting notice is gone')
    finally:
        holder.driver.quit()


def while_held(site, profile, no_locks):
    """A result entered while another tab holds the lock: the rewrite waits, then enters the
    table that the other tab stored meanwhile."""
    how = 'while another tab holds the lock, %s' % ('without Web Locks' if no_locks else 'with Web Locks')
    before = web.golden_lines('whole_game', 'name-entry')
    other = os.path.join(web.HERE, 'fixtures', 'old-disk.ragy')
    stored, table = native_two_games(before, ['Beta'], other)
    holder = Tab(site, profile, no_locks=no_locks)
    try:
        player = Tab(site, profile, first=holder, no_locks=no_locks)
        player.replay(before)
        holder.use().driver.execute_async_script(HOLD)
        player.use().driver.execute_script("""
          window.ragyWaiting = false;
          for (const key of ['B', 'e', 't', 'a', 'Enter'])
            document.dispatchEvent(new KeyboardEvent('keydown', {code: key === 'Enter' ? key : '', key, bubbles: true}));""")
        # The rewrite has found the lock held and waits for it, and says so.
        WebDriverWait(player.driver, 30).until(lambda d: d.execute_script(
            "return Module.ragyProgramTurn === 'busy'"))
        WebDriverWait(player.driver, 5).until(lambda d: WAITING in d.find_element('id', 'ragy-notice').text)
        with open(other, 'rb') as f:
            holder.use().driver.execute_async_script(STORE, TABLE, list(f.read()))
        holder.driver.execute_script('window.ragyLetGo()')
        player.use()
        WebDriverWait(player.driver, 30).until(lambda d: d.execute_script('return window.ragyWaiting === true'))
        player.same_as(table, '%s: the table shows the other tab\'s rows and this result' % how)
        check(player.table() == stored, '%s: the table file holds the other tab\'s rows and this result' % how)
    finally:
        holder.driver.quit()


# A drive as the page of an earlier release stored it, through emscripten's IDBFS: the database
# /store at version 21, its object store FILE_DATA with an index of the timestamps, a record for
# every folder and file of the drive keyed by its path.
IDBFS_DRIVE = """
const table = arguments[0], done = arguments[arguments.length - 1];
const request = indexedDB.open('/store', 21);
request.onupgradeneeded = () => {
  request.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', {unique: false});
};
request.onsuccess = () => {
  const db = request.result;
  const transaction = db.transaction('FILE_DATA', 'readwrite');
  const files = transaction.objectStore('FILE_DATA');
  const when = new Date(2024, 4, 1, 12, 0, 0);
  files.put({timestamp: when, mode: 0o40777}, '/store/drive');
  files.put({timestamp: when, mode: 0o40777}, '/store/drive/basic');
  files.put({timestamp: when, mode: 0o100666, contents: new Uint8Array(0)}, '/store/drive/basic/.ragy.lock');
  files.put({timestamp: when, mode: 0o100666, contents: new Uint8Array(table)}, '/store/drive/basic/ragy');
  // What a rewrite that was cut short left: the next one removes it, and it is stored no more.
  files.put({timestamp: when, mode: 0o100600, contents: new Uint8Array(3)}, '/store/drive/basic/.ragy.tmp-AbC123');
  // More of them than the names of one first reading of the folder hold (256 bytes).
  for (let i = 0; i < 12; i++) {
    files.put({timestamp: when, mode: 0o100600, contents: new Uint8Array(1)},
              '/store/drive/basic/.ragy.tmp-' + 'long-name-of-a-leftover-'.repeat(2) + i);
  }
  transaction.oncomplete = () => { db.close(); done(true); };
};
"""

# The stored drive as IDBFS reads it: the database's version, whether the index is there, and
# every record: path -> [mode, whether its timestamp is a Date, its contents or None].
STORED = """
const done = arguments[arguments.length - 1];
const request = indexedDB.open('/store');
request.onsuccess = () => {
  const db = request.result;
  const transaction = db.transaction('FILE_DATA', 'readonly');
  const files = transaction.objectStore('FILE_DATA');
  const found = {version: db.version, indexed: files.indexNames.contains('timestamp'), records: {}};
  files.index('timestamp').openCursor().onsuccess = (event) => {
    const cursor = event.target.result;
    if (!cursor) return;
    const v = cursor.value;
    found.records[cursor.primaryKey] = [v.mode, Object.prototype.toString.call(v.timestamp) === '[object Date]',
                                        v.contents instanceof Uint8Array ? Array.from(v.contents) : null];
    cursor.continue();
  };
  transaction.oncomplete = () => { db.close(); done(found); };
};
"""


def earlier_release(site, profile):
    """A returning player's drive, stored by the page of an earlier release: the table is read
    and played on, and stored again in the same records, which the next visit reads."""
    fixture = os.path.join(web.HERE, 'fixtures', 'old-disk.ragy')
    with open(fixture, 'rb') as f:
        table = f.read()
    before = web.golden_lines('whole_game', 'name-entry')
    stored, shown = native_two_games(before, ['Gamma'], fixture)
    tab = Tab(site, profile)
    try:
        # The drive written by the earlier page, alone in the browser's storage.
        tab.driver.get(site.url + 'manifest.webmanifest')
        tab.driver.execute_async_script("""
          const done = arguments[arguments.length - 1], request = indexedDB.deleteDatabase('/store');
          request.onsuccess = request.onerror = request.onblocked = () => done(true);""")
        tab.driver.execute_async_script(IDBFS_DRIVE, list(table))
        tab.open()
        check(tab.table() == table, 'a drive stored by an earlier release: its table is read')
        tab.replay(before + ['type Gamma', 'key enter'])
        tab.same_as(shown, 'a drive stored by an earlier release: the table shows its rows and this result')
        check(tab.table() == stored, 'a drive stored by an earlier release: the table file holds this result')
        tab.driver.execute_async_script('Module.ragySaveNow().then(arguments[0])')
        found = tab.driver.execute_async_script(STORED)
        records = found['records']
        check(found['version'] == 21 and found['indexed'], 'the database keeps its version and its index: %r' %
              {k: found[k] for k in ('version', 'indexed')})
        check(records.get('/store/drive') == [0o40777, True, None] and
              records.get('/store/drive/basic') == [0o40777, True, None],
              'the folders are stored as they were: %r' % {k: v for k, v in records.items() if v[2] is None})
        table_record = records.get('/store/drive/basic/ragy')
        check(table_record is not None and table_record[:2] == [0o100666, True] and bytes(table_record[2]) == stored,
              'the table is stored again in its record, with its mode and a timestamp')
        check(set(records) <= {'/store/drive', '/store/drive/basic', '/store/drive/basic/ragy',
                               '/store/drive/basic/.ragy.lock'},
              'nothing else is stored but the lock, the leftover removed: %r' % sorted(records))
        tab.driver.get('about:blank')
        tab.open()
        check(tab.table() == stored, 'the next visit reads the table as stored')
    finally:
        tab.close()


def size_limit(site, profile):
    """The page's limit on a table file's size: a readable table padded to the limit is taken, one
    byte more is refused and leaves the table as it was."""
    largest = 1 << 20
    with open(os.path.join(web.HERE, 'fixtures', 'old-disk.ragy'), 'rb') as f:
        table = f.read()
    work = tempfile.mkdtemp(prefix='ragy-web-large-')
    page = web.Page(site, profile)
    try:
        upload = page.driver.find_element('id', 'ragy-load-file')
        page.driver.execute_script('arguments[0].hidden = false', upload)
        for size, taken in [(largest, True), (largest + 1, False)]:
            before = bytes(page.driver.execute_script('return Array.from(Module.ragyFiles.readFile(arguments[0]))', TABLE))
            path = os.path.join(work, 'table-%d' % size)
            with open(path, 'wb') as f:
                f.write(table + b'\r\n' * ((size - len(table)) // 2) + b'\n' * ((size - len(table)) % 2))
            page.driver.execute_script("document.getElementById('ragy-notice').textContent = ''")
            upload.send_keys(path)
            WebDriverWait(page.driver, 30).until(lambda d: d.find_element('id', 'ragy-notice').text != '')
            after = bytes(page.driver.execute_script('return Array.from(Module.ragyFiles.readFile(arguments[0]))', TABLE))
            notice = page.text('ragy-notice')
            if taken:
                check('is the table now' in notice and after[:len(table)] == table,
                      'a table file of %d bytes, the limit, is taken: %s' % (size, notice))
            else:
                check('too large' in notice and after == before,
                      'a table file of %d bytes, over the limit, is refused: %s' % (size, notice))
    finally:
        page.close()
        shutil.rmtree(work)


def main():
    # The fallback build of the page's program (without JSPI) sleeps in the lock by Asyncify.
    return web.run_cases([(earlier_release, ()), (size_limit, ()), (two_tabs, (False, False)),
                          (two_tabs, (True, False)), (two_tabs, (True, True)), (while_held, (False,)),
                          (while_held, (True,)), (web.on_fallback(earlier_release), ()),
                          (web.on_fallback(two_tabs), (True, False)), (web.on_fallback(while_held), (False,)),
                          (held_for_good, (False, 'F12')), (held_for_good, (True, 'Kilép')),
                          (web.on_fallback(held_for_good), (False, 'Kilép')), (stale_lease, (9000,)),
                          (stale_lease, (3600 * 1000,)), (held_at_set_up, ()), (broken_lease_store, ()),
                          (typed_while_waiting, ()), (told_while_held, ())])


if __name__ == '__main__':
    sys.exit(main())
