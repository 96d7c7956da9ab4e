// The game's records and key-value store live in /records, which is IndexedDB (emscripten's IDBFS):
// loaded before the game starts, saved after every file the game writes there. A save asked for
// while one runs is done after it, so the last one always holds the last state.
(function () {
  "use strict";
  const kDir = "/records";
  const storage = {
    syncs: 0, // saves finished
    running: false,
    again: false,
    load(done) {
      FS.mkdir(kDir);
      FS.mount(IDBFS, {}, kDir);
      FS.syncfs(true, (err) => {
        if (err) console.warn("records: cannot load from the browser's storage: " + err);
        done();
      });
    },
    save() {
      if (storage.running) {
        storage.again = true;
        return;
      }
      storage.running = true;
      FS.syncfs(false, (err) => {
        storage.running = false;
        if (err) console.warn("records: cannot save to the browser's storage: " + err);
        else storage.syncs++;
        if (storage.again) {
          storage.again = false;
          storage.save();
        }
      });
    },
  };
  globalThis.torvanelStorage = storage;
})();
