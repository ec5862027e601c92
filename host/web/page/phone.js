// What a phone player expects of the page: sound from the first touch, the
// screen kept awake while a stage, the tips or the ending run, and on a
// phone, full screen and an upright screen from the first touch.
'use strict';

(function () {
  const log = (text) => console.info('kestomar: ' + text);

  // Browsers start audio only from a gesture they count (touchend, not
  // touchstart), and a context can fall back to suspended when the tab was
  // hidden: every gesture tries again until it runs.
  function resumeAudio() {
    const context = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state !== 'running' && context.state !== 'closed') context.resume().catch(() => {});
  }

  const phone = matchMedia('(hover: none) and (pointer: coarse)').matches &&
    Math.min(screen.width, screen.height) < 600;
  const installed = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
  let askedForScreen = false;
  function takeTheScreen() {
    if (askedForScreen || !phone) return;
    askedForScreen = true;
    const lock = () => screen.orientation && screen.orientation.lock
      ? screen.orientation.lock('portrait').catch((error) => log('no portrait lock: ' + error.message)) : null;
    const root = document.documentElement;
    if (installed || !root.requestFullscreen) {
      lock();
      return;
    }
    root.requestFullscreen({ navigationUI: 'hide' }).then(lock, (error) => log('no full screen: ' + error.message));
  }

  function onGesture() {
    resumeAudio();
    takeTheScreen();
  }
  for (const type of ['touchend', 'pointerup', 'click', 'keydown']) {
    addEventListener(type, onGesture, { capture: true, passive: true });
  }

  // The screen stays on where the player watches without touching.
  const awakeScreens = new Set(['play opening', 'play tips', 'playing', 'tips', 'speed-mode tip', 'ending']);
  let wakeLock = null;
  let asking = false;
  function keepAwake(wanted) {
    if (!navigator.wakeLock) return;
    if (wanted && !wakeLock && !asking) {
      asking = true;
      navigator.wakeLock.request('screen').then((sentinel) => {
        asking = false;
        wakeLock = sentinel;
        sentinel.addEventListener('release', () => { if (wakeLock === sentinel) wakeLock = null; });
      }, (error) => {
        asking = false;
        log('no wake lock: ' + error.message);
      });
    } else if (!wanted && wakeLock) {
      const sentinel = wakeLock;
      wakeLock = null;
      sentinel.release().catch(() => {});
    }
  }
  function screenName() {
    if (!window.Module || !Module.calledRun) return '';
    try {
      return JSON.parse(UTF8ToString(Module._kestomar_state())).screen || '';
    } catch (error) {
      return '';
    }
  }
  setInterval(() => keepAwake(!document.hidden && awakeScreens.has(screenName())), 500);

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) keepAwake(false);
    else resumeAudio();
  });
})();
