// Runs inside the game's module before main: the preferences folder lives in the
// browser's IndexedDB, loaded before the game starts and saved after every save.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var dir = '/libsdl/Layerfall';
  FS.mkdirTree(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency('layerfall-prefs');
  FS.syncfs(true, function (err) {
    if (err) console.warn('preferences: could not load the stored ones: ' + err);
    removeRunDependency('layerfall-prefs');
  });
  var saving = false, again = false;
  Module['layerfallSyncPrefs'] = function () {
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn('preferences: could not store them: ' + err);
      if (again) { again = false; Module['layerfallSyncPrefs'](); }
    });
  };
});
