// Linked before the program (--pre-js): what SDL's audio on the page calls to let its Web Audio
// context start, which a browser allows only after the user touched the page (a key, the mouse, a
// finger). This emscripten's own runtime has no such helper.
function autoResumeAudioContext(ctx, elements) {
  const targets = elements || [document, document.getElementById("canvas")];
  const resume = () => {
    if (ctx.state === "suspended") ctx.resume();
  };
  for (const event of ["keydown", "mousedown", "touchstart"]) {
    for (const target of targets) {
      if (target) target.addEventListener(event, resume, { once: true });
    }
  }
}
