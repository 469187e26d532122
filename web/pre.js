// Runs inside the game's module before main. The game's own folder (preferences, the
// score table, saved runs) lives in the browser's IndexedDB: loaded before the game starts,
// and copied back after every save the game makes.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var dir = '/libsdl/Layerfall';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('layerfall-storage');
  FS.syncfs(true, function (err) {
    if (err) console.error('storage: could not load what this browser kept of the game: ' + err);
    removeRunDependency('layerfall-storage');
  });

  // One copy at a time; saves made while one runs are carried by the next, which starts as
  // soon as it ends. Each save the game hands over is numbered; a copy holds every save up
  // to the last number it saw, and tells the game so once IndexedDB has them (or refused
  // them): only then does the game count them saved. `layerfallStored()` gives a promise
  // that is kept once everything saved so far is in IndexedDB, and broken if the browser
  // refused it.
  var running = false, again = false, current = [], following = [], asked = 0;
  function copy() {
    running = true;
    current = following;
    following = [];
    var holds = asked;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.error('storage: the browser did not keep the saved files: ' + err);
      if (Module['_layerfall_stored']) Module['_layerfall_stored'](holds, err ? 0 : 1);
      if (err && typeof Module['layerfallStoreRefused'] === 'function') Module['layerfallStoreRefused'](err);
      current.forEach(function (w) { if (err) w.fail(err); else w.done(); });
      current = [];
      if (again) {
        again = false;
        copy();
      }
    });
  }
  Module['layerfallStore'] = function (ticket) {
    if (ticket > asked) asked = ticket;
    if (running) again = true;
    else copy();
  };
  Module['layerfallStored'] = function () {
    return new Promise(function (done, fail) {
      if (!running) return done();
      (again ? following : current).push({ done: done, fail: fail });
    });
  };
});
