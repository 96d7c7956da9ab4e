// The page around the game: the canvas's size, the back button, the field for a phone's keyboard,
// the start once the records are loaded, and what tests read (torvanelTest).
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

  // A phone's keyboard for a field of the host's screens (a friend's name): while one is typed,
  // the page's unseen field has the focus, which brings the keyboard up. A key that says what it
  // is (a physical keyboard's, the phone's Enter) reaches the game as the window's key; what the
  // phone's keyboard types without such keys (its keys are "Unidentified", whole words come at
  // the end of a composition) is handed to the game here. The field keeps one space, for the
  // phone's Backspace to take.
  const typing = document.getElementById("typing");
  let keyed = false; // the edit in progress comes from a key the game saw itself
  let composed = null; // a composition's text just handed over (some browsers send it again)
  const resetTyping = () => {
    typing.value = " ";
    typing.setSelectionRange(1, 1);
  };
  const type = (text) => Module.ccall("torvanel_type", null, ["string"], [text]);
  typing.addEventListener("keydown", (e) => {
    keyed = e.key !== "Unidentified" && e.key !== "Process" && e.keyCode !== 229;
  });
  typing.addEventListener("input", (e) => {
    if (e.isComposing) return;
    const again = composed !== null && e.data === composed;
    composed = null;
    if (!keyed && !again) {
      if (e.inputType === "deleteContentBackward") Module._torvanel_erase();
      else if (e.data) type(e.data);
    }
    keyed = false;
    resetTyping();
  });
  typing.addEventListener("compositionend", (e) => {
    if (e.data) type(e.data);
    composed = e.data || null;
    setTimeout(() => (composed = null), 0);
    keyed = false;
    resetTyping();
  });

  globalThis.torvanelPage = {
    canvasWidth: () => fitted().w,
    canvasHeight: () => fitted().h,
    // The host's screens start or end the typing of a name.
    typing(on) {
      if (on) {
        resetTyping();
        typing.focus({ preventScroll: true });
      } else {
        typing.blur();
      }
    },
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
      globalThis.torvanelStorage.load(() =>
        globalThis.torvanelOnline.prepare(() => {
          test.started = true;
          Module.ccall("torvanel_start", null, ["string", "number", "number"], [language, speed, seed]);
        })
      );
    },
  };
})();
