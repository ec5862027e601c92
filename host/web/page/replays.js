// Replays in the page. Every stage played is kept in this browser (the
// newest 20, in IndexedDB with the saves). Drop a replay file on the page to
// watch it; ?replay=NAME watches a kept one, ?replay-speed=N plays N recorded
// frames a drawn one. kestomarReplays.verify(bytes) replays a file with the
// game's logic alone and says whether it comes to the result it claims.
'use strict';

(function () {
  // Read here, kept off the game's command line.
  window.kestomarPageOptions = ['replay', 'replay-speed'];
  const query = new URLSearchParams(location.search);
  const speed = Math.max(1, Math.min(64, parseInt(query.get('replay-speed') || '1', 10) || 1));

  const call = (name, returns, types, args) => Module.ccall(name, returns, types, args);
  const replays = {
    watch(bytes, framesPerDraw = speed) {
      FS.writeFile('/tmp/watched.ksr', bytes);
      call('kestomar_watch_replay', null, ['string', 'number'], ['/tmp/watched.ksr', framesPerDraw]);
    },
    verify(bytes) {
      FS.writeFile('/tmp/verified.ksr', bytes);
      return JSON.parse(call('kestomar_verify_replay', 'string', ['string'], ['/tmp/verified.ksr']));
    },
    state: () => JSON.parse(call('kestomar_replay_state', 'string', [], [])),
    kept: (name) => FS.readFile('/save/replays/' + name),
  };
  window.kestomarReplays = replays;

  addEventListener('dragover', (event) => event.preventDefault());
  addEventListener('drop', async (event) => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file || !window.Module || !Module.calledRun) return;
    replays.watch(new Uint8Array(await file.arrayBuffer()));
  });

  // Only a plain file name: the address must not reach other files.
  const name = query.get('replay');
  if (name) {
    const started = setInterval(() => {
      if (!window.Module || !Module.kestomar || !Module.kestomar.firstFrameAt) return;
      clearInterval(started);
      if (!/^[\w.-]+\.ksr$/.test(name) || !replays.state().kept.includes(name)) {
        Module.kestomar.notice('No replay named ' + name + ' is kept in this browser.');
        return;
      }
      replays.watch(replays.kept(name));
    }, 100);
  }
})();
