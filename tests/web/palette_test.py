#!/usr/bin/python3
"""The page's palette and its keeping of the table, in headless Chromium.

usage: palette_test.py SITE_DIR NATIVE_RAGYINTA

The page shows the EGA colours, or after its High contrast button the contrast ones, the same
picture in both (the canvas as the native snapshot, only its colours swapped), and keeps the
choice for the next visit; a browser asked for more contrast starts in the contrast palette
where the player has not chosen. The page's words follow the light and the dark scheme.
When a result first enters the table the page asks the browser to keep its storage for good,
and says whether it is kept; where the browser refuses, it invites the player once after each
new result to save the table as a file (navigator.storage stubbed to grant or refuse).
"""
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

import browser_test as web
from browser_test import check

# A pixel of the field at the board's top left corner, in each palette.
FIELD = (57, 61)
EGA_FIELD, CONTRAST_FIELD = b'\x55\xff\xff', b'\xff\xff\xff'


def pixel(page, x, y):
    width, _, data = page.picture()
    at = (y * width + x) * 3
    return data[at:at + 3]


def media(page, **features):
    page.driver.execute_cdp_cmd('Emulation.setEmulatedMedia', {
        'features': [{'name': name.replace('_', '-'), 'value': value} for name, value in features.items()]})


def palette_choice(site, profile):
    board = web.native_snapshots(['key space', 'snapshot board'])['board']
    page = web.Page(site, profile, midnight=True)
    try:
        page.replay(['key space'])
        check(page.driver.execute_script('return window.ragyPalette()') == 'ega' and
              pixel(page, *FIELD) == EGA_FIELD, 'the page starts in the EGA colours')
        page.same_as(board, 'the EGA board')
        button = page.driver.find_element(By.ID, 'ragy-palette')
        button.click()
        check(pixel(page, *FIELD) == CONTRAST_FIELD and button.get_attribute('aria-pressed') == 'true',
              'High contrast shows the board in the contrast colours at once, and says it is pressed')
        # The same picture: where the snapshot's colours differ, the canvas's do, one for one.
        _, _, shown = page.picture()
        pairs = {(board[2][i:i + 3], shown[i:i + 3]) for i in range(0, len(shown), 3)}
        check(len({ega for ega, _ in pairs}) == len(pairs),
              'each EGA colour of the snapshot is shown as one colour: %d pairs' % len(pairs))
        page.replay(['key right'])
        check(pixel(page, *FIELD) == CONTRAST_FIELD, 'the next picture keeps the contrast colours')
        page.open()
        # The game left on the board is offered again: Esc starts anew.
        page.replay(['key esc', 'key space'])
        check(page.driver.execute_script('return window.ragyPalette()') == 'contrast' and
              pixel(page, *FIELD) == CONTRAST_FIELD, 'the next visit keeps the contrast palette')
        page.driver.find_element(By.ID, 'ragy-palette').click()
        check(pixel(page, *FIELD) == EGA_FIELD, 'pressed again: the EGA colours')
        page.same_as(board, 'the EGA board again')
    finally:
        page.close()


def more_contrast(site, profile):
    page = web.Page(site, profile)
    try:
        media(page, prefers_contrast='more')
        page.open()
        check(page.driver.execute_script('return window.ragyPalette()') == 'contrast',
              'a browser asked for more contrast starts in the contrast palette')
        page.driver.find_element(By.ID, 'ragy-palette').click()
        page.open()
        check(page.driver.execute_script('return window.ragyPalette()') == 'ega',
              'the player\'s own choice of the EGA colours wins over the browser\'s setting')
    finally:
        page.close()


COLOURS = """return [getComputedStyle(document.documentElement).backgroundColor,
                     getComputedStyle(document.getElementById('ragy-status')).color]"""


def schemes(site, profile):
    page = web.Page(site, profile)
    try:
        for scheme, background in [('dark', 'rgb(0, 0, 0)'), ('light', 'rgb(255, 255, 255)')]:
            media(page, prefers_color_scheme=scheme)
            colours = page.driver.execute_script(COLOURS)
            check(colours[0] == background and colours[1] != background,
                  'the page\'s words in the %s scheme: %s' % (scheme, colours))
    finally:
        page.close()


# navigator.storage as a browser that grants or refuses to keep the page's storage for good;
# how often it was asked is counted.
STORAGE = """
(() => {
  const grant = %s;
  let kept = false;
  window.ragyPersistAsked = 0;
  StorageManager.prototype.persisted = async () => kept;
  StorageManager.prototype.persist = async () => {
    window.ragyPersistAsked++;
    kept = grant;
    return grant;
  };
})();
"""


def state(page):
    return page.driver.execute_script(
        'return [window.ragyPersistAsked, window.ragyInvitations || 0, '
        'document.getElementById("ragy-storage").textContent, document.getElementById("ragy-storage").hidden]')


def kept_storage(site, profile, grant):
    how = 'a browser that grants it' if grant else 'a browser that refuses'
    game = web.golden_lines('whole_game', 'table')
    page = web.Page(site, profile, midnight=True, script=STORAGE % ('true' if grant else 'false'))
    try:
        asked, invited, words, hidden = state(page)
        check(asked == 0 and 'may clear' in words and not hidden,
              '%s: nothing is asked before a result, and the page says the table may be cleared: %r'
              % (how, words))
        page.replay(game)
        WebDriverWait(page.driver, 20).until(lambda d: state(page)[0] >= 1 and
                                             (grant or state(page)[1] >= 1))
        asked, invited, words, _ = state(page)
        check(asked == 1, '%s: the first result asks for the storage to be kept, once: %d' % (how, asked))
        if grant:
            check('for good' in words and invited == 0 and page.text('ragy-notice') == '',
                  '%s: the page says the table is kept, and invites nothing: %r' % (how, words))
            return
        buttons = [b.text for b in page.driver.find_elements(By.CSS_SELECTOR, '#ragy-storage button')]
        check('may clear' in words and invited == 1 and 'Save it as a file' in words and
              buttons == ['Save the table as a file'] and page.text('ragy-notice') == '',
              '%s: the page says the table may be cleared and invites the player to save it: %r %r'
              % (how, words, buttons))
        # The game waiting again with the same table (a question at the new-game wait) is no new result.
        page.driver.execute_script('window.ragyLookForResult(); window.ragyLookForResult()')
        page.replay(['key f10'])
        check(state(page)[1] == 1, '%s: the same result invites once: %d' % (how, state(page)[1]))
        page.driver.find_element(By.CSS_SELECTOR, '#ragy-storage button').click()
        check(not page.driver.find_elements(By.CSS_SELECTOR, '#ragy-storage button') and
              'may clear' in state(page)[2], '%s: saved, the invitation goes and the words stay' % how)
        # A later visit's game with its result: invited again.
        page.open()
        page.replay(game)
        WebDriverWait(page.driver, 20).until(lambda d: state(page)[1] >= 1)
        check(state(page)[1] == 1 and 'Save it as a file' in state(page)[2],
              '%s: the next result, in a later visit, invites again' % how)
    finally:
        page.close()


def main():
    return web.run_cases([(palette_choice, ()), (more_contrast, ()), (schemes, ()), (kept_storage, (True,)),
                          (kept_storage, (False,))], prefix='ragy-web-palette-')


if __name__ == '__main__':
    sys.exit(main())
