// The page around the game: the canvas's size, the back button, the start once the records are
// loaded, and what tests read (torvanelTest).
(function () {
  "use strict";
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");
  const status = document.getElementById("status");
  const kAspect = 480 / 800;

  // The canvas's drawing size at the start: the part of the screen it covers with the design
  // area's aspect, in device pixels. SDL keeps it so (the canvas's CSS box times the device's pixel
  // ratio) whenever the page's size changes, and the game follows.
  function fitted() {
    const cssW = Math.min(window.innerWidth, window.innerHeight * kAspect);
    const ratio = window.devicePixelRatio || 1;
    return { w: Math.max(1, Math.round(cssW * ratio)), h: Math.max(1, Math.round((cssW / kAspect) * ratio)) };
  }

  const loadStart = performance.now();
  // What the page's tests read: the game's trace (kept whole in `lines`), its game time, the
  // storage's saves and the last frame's pixels.
  const test = {
    firstFrameMs: null, // from the page's start to the first drawn frame
    started: false,
    text: "",
    trace() {
      if (Module._torvanel_trace) test.text += Module.UTF8ToString(Module._torvanel_trace());
      return test.text;
    },
    // One line of the script language; what it traced (its own lines: `records`, `dump`).
    run(line) {
      const before = test.trace().length;
      Module.ccall("torvanel_run", null, ["string"], [line]);
      return test.trace().slice(before);
    },
    gameTime: () => (Module._torvanel_game_time ? Module._torvanel_game_time() : -1),
    framesDrawn: () => (Module._torvanel_frames_drawn ? Module._torvanel_frames_drawn() : 0),
    syncs: () => globalThis.torvanelStorage.syncs,
    animationFrames: 0, // the browser's frames since the page started
    saving: () => globalThis.torvanelStorage.running || globalThis.torvanelStorage.again,
    // The last frame: { width, height, rgba } (rows from the top), or null.
    pixels() {
      const size = Module._malloc(8);
      const ptr = Module._torvanel_pixels(size);
      const width = Module.HEAP32[size >> 2], height = Module.HEAP32[(size >> 2) + 1];
      Module._free(size);
      if (!ptr) return null;
      return { width, height, rgba: Module.HEAPU8.slice(ptr, ptr + width * height * 4) };
    },
  };
  globalThis.torvanelTest = test;
  const countFrame = () => {
    test.animationFrames++;
    requestAnimationFrame(countFrame);
  };
  requestAnimationFrame(countFrame);

  globalThis.torvanelPage = {
    canvasWidth: () => fitted().w,
    canvasHeight: () => fitted().h,
    ready() {
      test.firstFrameMs = performance.now() - loadStart;
      status.style.display = "none";
    },
  };

  document.getElementById("back").addEventListener("click", (e) => {
    e.preventDefault();
    if (Module._torvanel_back) Module._torvanel_back();
  });

  const seed = params.has("seed") ? Number(params.get("seed")) >>> 0 : (Math.random() * 4294967296) >>> 0;
  const speed = params.has("speed") ? Number(params.get("speed")) : 1;
  const language = params.get("lang") || navigator.language || "en";

  globalThis.Module = {
    canvas,
    // ?cdn=URL: where the terms agreement checks its policy's version (a local server in tests).
    preRun: [
      () => {
        if (params.has("cdn")) ENV.TORVANEL_CDN_BASE_URL = params.get("cdn");
      },
    ],
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    setStatus: (t) => { if (t) status.textContent = t; },
    onRuntimeInitialized() {
      globalThis.torvanelStorage.load(() => {
        test.started = true;
        Module.ccall("torvanel_start", null, ["string", "number", "number"], [language, speed, seed]);
      });
    },
  };
})();
