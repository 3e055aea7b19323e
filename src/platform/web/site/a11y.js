// The page for every player: the words that say how the game starts, and the full-screen
// button. Runs after page.js, which has made window.Module; it adds to what the program calls.
'use strict';

(function() {
  const view = document.getElementById('ragy-view');
  const start = document.getElementById('ragy-start');

  // The first look: until a board is drawn, the words beside the picture say how to begin,
  // in English and Hungarian, since the instructions on the picture speak only Hungarian.
  const showStatus = Module.ragyShowStatus;
  Module.ragyShowStatus = function(board, moves) {
    showStatus(board, moves);
    start.hidden = board !== 0;
  };
  const programEnded = Module.ragyProgramEnded;
  Module.ragyProgramEnded = function(status) {
    start.hidden = true;
    programEnded(status);
  };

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
      button.innerHTML = fullElement() ? 'Leave full screen <span lang="hu">(kilépés a teljes képernyőből)</span>'
                                       : 'Full screen <span lang="hu">(teljes képernyő)</span>';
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
