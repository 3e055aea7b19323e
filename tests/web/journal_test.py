#!/usr/bin/python3
"""The page keeps the game under way, in headless Chromium, against the native program.

usage: journal_test.py SITE_DIR NATIVE_RAGYINTA

A tab reloaded, or closed, in the middle of a board: the next load asks "Folytatod? / Continue?",
and Enter brings back the same board, which plays on as the native program's continued game
(--journal) does, picture for picture; any other key starts anew, and the question is not
asked again. A stored journal that cannot be trusted is set aside under another name with a
notice, and the game starts as ever. While one tab keeps the journal, another one plays
without it and says so. The same on the fallback build.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from selenium.webdriver.common.keys import Keys

import browser_test as web
from browser_test import check

JOURNAL = '/store/drive/resume-journal'
ANOTHER = 'Another copy of the game keeps the journal'


def native_continued(before, after):
    """The native program's pictures: `before` played with --journal and cut short, then the
    next start's question, Enter, and `after`."""
    work = tempfile.mkdtemp(prefix='ragy-web-journal-')
    try:
        shots = {}
        for n, lines in enumerate([before, ['snapshot question', 'key enter', 'snapshot continued'] + after +
                                   ['snapshot later']]):
            script = os.path.join(work, 'part%d.script' % n)
            with open(script, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines) + '\n')
            folder = os.path.join(work, 'shots%d' % n)
            run = subprocess.run([web.NATIVE, '--headless', '--journal', '--script', script, '--drive',
                                  work + '/d', '--snapshots', folder], capture_output=True, text=True, timeout=120)
            if run.returncode != 3:
                raise RuntimeError('the native program ended with status %d: %s' % (run.returncode, run.stderr))
            if n == 1:
                shots = {name[:-4]: web.png_rgb(os.path.join(folder, name)) for name in os.listdir(folder)
                         if name.endswith('.png')}
        return shots
    finally:
        shutil.rmtree(work)


def game_cut():
    """Keys of the whole game up to the middle of a board, and some after."""
    lines = web.golden_lines('whole_game', 'second-half')
    cut = len(lines) * 2 // 3
    return lines[:cut], lines[cut:cut + 40]


# At each picture the program shows: how many of its turns with the drive (each stored after
# it) are not stored yet.
IN_FLIGHT = """
let ended = 0, stored = 0;
window.inFlightAtPictures = [];
const transaction = IDBDatabase.prototype.transaction;
IDBDatabase.prototype.transaction = function(stores, mode, ...rest) {
  const t = transaction.call(this, stores, mode, ...rest);
  if (mode === 'readwrite') t.addEventListener('complete', () => stored++);
  return t;
};
const end = Module.ragyEndDriveTurn;
Module.ragyEndDriveTurn = function(...args) {
  ended++;
  return end.apply(this, args);
};
const show = Module.ragyShowPicture;
Module.ragyShowPicture = function(...args) {
  window.inFlightAtPictures.push(ended - stored);
  return show.apply(this, args);
};
"""


def stored(page, path):
    return page.driver.execute_async_script(web.STORED_FILE, path)


def reloaded(page):
    page.driver.get('about:blank')
    page.open()


def continued(site, profile, closed):
    how = 'a tab closed' if closed else 'a tab reloaded'
    before, after = game_cut()
    native = native_continued(before, after)
    instructions = web.native_snapshots(['snapshot instructions'])['instructions']
    page = web.Page(site, profile, midnight=True)
    try:
        page.replay(before)
        check(stored(page, JOURNAL) is not None, '%s: the journal is in the browser\'s storage' % how)
        if closed:
            # A new tab opened while the first keeps the journal plays without it; closed, the
            # first lets it go, and the next load keeps it.
            first = page.driver.current_window_handle
            page.driver.switch_to.new_window('tab')
            page.driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': web.MIDNIGHT})
            page.open()
            page.same_as(instructions, 'a second tab: the game starts as ever')
            check(ANOTHER in page.text('ragy-notice'), 'a second tab says that another keeps the journal: ' +
                  page.text('ragy-notice'))
            second = page.driver.current_window_handle
            page.driver.switch_to.window(first)
            page.driver.close()
            page.driver.switch_to.window(second)
        reloaded(page)
        page.same_as(native['question'], '%s: the next load asks' % how)
        page.keys(Keys.ENTER)
        page.same_as(native['continued'], '%s: Enter brings back the same board' % how)
        page.driver.execute_script(IN_FLIGHT)
        page.replay(after)
        at = page.driver.execute_script('return window.inFlightAtPictures')
        check(len(at) > 10 and not any(at), '%s: each key is stored before the picture shows it (%d pictures, '
              'stores in flight at them: %s)' % (how, len(at), sorted(set(at))))
        page.same_as(native['later'], '%s: the continued game plays on as the native one' % how)
        # Any other key starts anew, and the old game is not offered again.
        reloaded(page)
        page.same_as(native['question'], '%s: asked again after more keys' % how)
        page.keys('x')
        page.same_as(instructions, '%s: any other key starts anew' % how)
        reloaded(page)
        page.same_as(instructions, '%s: and the next load asks nothing' % how)
    finally:
        page.close()


def damaged(site, profile):
    before, _ = game_cut()
    instructions = web.native_snapshots(['snapshot instructions'])['instructions']
    page = web.Page(site, profile, midnight=True)
    try:
        page.replay(before[:30])
        good = stored(page, JOURNAL)
        check(good is not None, 'a journal is stored')
        bad = list(good)
        bad[len(bad) // 2] ^= 1
        page.driver.execute_async_script("""
          const path = arguments[0], bytes = new Uint8Array(arguments[1]), done = arguments[arguments.length - 1];
          Module.ragyChangeDrive(() => Module.ragyFiles.writeFile(path, bytes)).then(done);""", JOURNAL, bad)
        page.driver.get('about:blank')
        page.open()
        page.same_as(instructions, 'a damaged journal: the game starts as ever')
        notice = page.text('ragy-notice')
        check('cannot be trusted' in notice and JOURNAL + '.damaged' in notice,
              'a damaged journal: the notice says where it was set aside: ' + notice)
        check(stored(page, JOURNAL + '.damaged') == bad, 'the damaged journal is kept, as it was')
        check(stored(page, JOURNAL) is None, 'and no journal stands in its place')
    finally:
        page.close()


def other_tab(site, profile):
    """A tab that does not keep the journal stores the drive with its own copy, and neither
    removes the keeping tab's journal nor brings back one whose game has ended."""
    before, _ = game_cut()
    page = web.Page(site, profile, midnight=True)
    try:
        page.replay(before[:30])
        first = page.driver.current_window_handle
        page.driver.switch_to.new_window('tab')
        page.open()
        second = page.driver.current_window_handle
        change = 'Module.ragyChangeDrive(() => {}).then(arguments[arguments.length - 1])'
        page.driver.switch_to.window(first)
        page.replay(before[30:40])
        kept = stored(page, JOURNAL)
        page.driver.switch_to.window(second)
        page.driver.execute_async_script(change)
        check(stored(page, JOURNAL) == kept, 'another tab\'s store leaves the journal as the keeping tab wrote it')
        page.driver.switch_to.window(first)
        page.keys(Keys.F12)
        check(stored(page, JOURNAL) is None, 'F12 ends the game and its journal')
        page.driver.switch_to.window(second)
        page.driver.execute_async_script(change)
        check(stored(page, JOURNAL) is None, 'another tab\'s store brings back no journal of an ended game')
    finally:
        page.close()


def main():
    cases = [(continued, (False,)), (continued, (True,)), (damaged, ()), (other_tab, ()), (web.on_fallback(continued), (False,))]
    return web.run_cases(cases, prefix='ragy-web-journal-')


if __name__ == '__main__':
    sys.exit(main())
