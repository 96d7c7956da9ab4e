// The game's page in a real headless Chromium: the first menu, a match against the computer played
// by taps to its result, the records kept across a reload, the back key, and a language whose
// letters join (Devanagari) drawn shaped. Run by `make test` when `make web` has built the page.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { kPhone, launch, openGame, serve } from "./support.mjs";

// The main menu's computer-match button, and the human's auto button in the match's bottom panel
// (design units, origin bottom left).
const kVsComputer = [137, 472];
const kAutoButton = [48, 48];
const kResult = /^record SaveKind_(Win|Lose)Count 1$/m;
// Engine frames per browser frame: a match's minutes of game time in seconds.
const kSpeed = 10;
// The engine's frame interval (app/services/AppConstants.h).
const kFrameInterval = 0.016683351;
// The main menu's achievements and rankings buttons, and the part of the screen the host's lists
// cover (design units).
const kMenuButton = { achievements: [137, 208], rankings: [343, 208] };
const kListPanel = { left: 40, bottom: 100, right: 440, top: 700 };
// The page's whole download, compressed as a static host sends it, at most.
const kDownloadBudget = 8 * 1024 * 1024;

let server, browser;
const figures = {};

before(async () => {
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  // The figures the closing note and the README give.
  console.log("figures: " + JSON.stringify(figures));
});

describe("the page", () => {
  test("fills a phone's screen upright with the design's aspect, turns with it, in its download's budget", async () => {
    const game = await openGame(browser, server.url, "seed=1");
    figures.firstMenuMs = Math.round(await game.page.evaluate(() => torvanelTest.firstFrameMs));
    figures.downloadBytes = server.bytes();
    assert.ok(figures.downloadBytes <= kDownloadBudget, `the page's download is ${figures.downloadBytes} bytes`);
    await game.waitForTrace("scene MainMenuScene$", 30);
    const box = await game.page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      const c = document.getElementById("canvas");
      return { left: r.left, top: r.top, width: r.width, height: r.height, pw: c.width, ph: c.height };
    });
    // As wide as the phone, its height kept to 800/480 of that, centred.
    assert.equal(Math.round(box.width), kPhone.width);
    assert.ok(Math.abs(box.height - (kPhone.width * 800) / 480) < 1.5, JSON.stringify(box));
    assert.ok(Math.abs(box.top - (kPhone.height - box.height) / 2) < 1.5, JSON.stringify(box));
    // Drawn at the phone's own pixels, not stretched from the design size.
    assert.ok(Math.abs(box.pw - kPhone.width * kPhone.deviceScaleFactor) <= 2, JSON.stringify(box));
    assert.ok(Math.abs(box.pw / box.ph - 480 / 800) < 0.01, JSON.stringify(box));
    // The phone turned: the canvas follows, as high as the screen now, the aspect still kept, and
    // the still menu is drawn again into it.
    const drawn = await game.page.evaluate(() => torvanelTest.framesDrawn());
    await game.page.setViewport({ ...kPhone, width: kPhone.height, height: kPhone.width });
    await game.waitFor((h) => document.getElementById("canvas").height === h, 30, kPhone.width * kPhone.deviceScaleFactor);
    await game.waitFor((n) => torvanelTest.framesDrawn() > n, 30, drawn);
    const turned = await game.page.evaluate(() => {
      const c = document.getElementById("canvas");
      return { pw: c.width, ph: c.height };
    });
    assert.ok(Math.abs(turned.pw / turned.ph - 480 / 800) < 0.01, JSON.stringify(turned));
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("plays a match against the computer by taps to its result, and keeps it across a reload", async () => {
    const game = await openGame(browser, server.url, `seed=7&speed=${kSpeed}`);
    await game.waitForTrace("scene MainMenuScene$", 30);
    const startedAt = Date.now();
    // The mouse starts the match...
    await game.click(...kVsComputer);
    const trace = await game.waitForTrace("scene TorvanelScene$", 30);
    assert.match(trace, /doAnalytics_ScreenName \(Ljava\/lang\/String;\)V "VSCOM"/);
    // ...and a finger switches the human's auto play on once the first turn is open (the start
    // message blinks for 0.5 s, the turn opens 0.9 s later).
    await game.waitForGameTime(await game.gameTime(), 1.6);
    const before = (await game.trace()).split("\n").length;
    await game.touch(...kAutoButton);
    await game.waitFor(
      (n) => torvanelTest.trace().split("\n").slice(n - 1).some((l) => l.endsWith("sound sound/button.ogg")),
      30,
      before
    );
    // Then it plays itself to the result, which the records say.
    await game.waitFor((re) => new RegExp(re, "m").test(torvanelTest.run("records")), 240, kResult.source);
    figures.matchSeconds = Math.round((Date.now() - startedAt) / 100) / 10;
    const records = await game.run("records");
    const result = records.match(kResult)[0];
    // Counted at each launch.
    assert.match(records, /^record SaveKind_GameStartCount 1$/m);
    // The records reach the browser's storage: a save finished after the result was written.
    await game.waitFor(() => torvanelTest.syncs() > 0 && !torvanelTest.saving(), 30);
    assert.deepEqual(game.errors, []);

    // A reload starts the game afresh from the browser's storage: the same result, and the
    // launches counted on from it.
    await game.page.reload();
    await game.waitFor(() => torvanelTest.firstFrameMs !== null, 60);
    await game.waitForTrace("scene MainMenuScene$", 30);
    const kept = await game.run("records");
    assert.ok(kept.includes(result), kept);
    assert.match(kept, /^record SaveKind_GameStartCount 2$/m);
    await game.close();
  });

  test("plays a local match of three and a survival match by taps, each left through its pause", async () => {
    const game = await openGame(browser, server.url, "seed=7");
    await game.waitForTrace("scene MainMenuScene$", 30);
    const menus = async (n) =>
      game.waitFor((count) => (torvanelTest.trace().match(/scene MainMenuScene$/gm) || []).length >= count, 60, n);
    const after = async (seconds) => game.waitForGameTime(await game.gameTime(), seconds);
    // Steps of each mode: a tap (design point) or the back key, then game time to let it play out.
    const kModes = [
      {
        screen: "234PMODE",
        steps: [[[343, 472], 0.5], [[240, 296], 0.2], [[240, 200], 1.5], ["back", 0.3], [[240, 276], 0]],
      },
      // Survival opens with its tip, which OK closes.
      { screen: "SURVIVAL", steps: [[[240, 328], 1.5], [[240, 212], 0.5], ["back", 0.3], [[240, 276], 0]] },
    ];
    let shown = 1;
    for (const mode of kModes) {
      for (const [i, [what, seconds]] of mode.steps.entries()) {
        if (what === "back") await game.page.keyboard.press("Escape");
        else if (i % 2) await game.touch(...what);
        else await game.click(...what);
        if (i === 0) await game.waitForTrace(`doAnalytics_ScreenName \\(Ljava/lang/String;\\)V "${mode.screen}"$`, 30);
        if (seconds > 0) await after(seconds);
      }
      await menus(++shown);
    }
    const trace = await game.trace();
    assert.equal((trace.match(/scene TorvanelScene$/gm) || []).length, 2, trace);
    assert.doesNotMatch(trace, / error /);
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  // A figure, not a bound: headless Chromium draws WebGL in software here, so the picture's
  // pixels (one or three device pixels to a CSS pixel) cost the processor what a phone's GPU does.
  test("a match at the game's own speed keeps up with the browser's frames", async () => {
    for (const deviceScaleFactor of [1, 3]) {
      const game = await openGame(browser, server.url, "seed=5", { ...kPhone, deviceScaleFactor });
      await game.waitForTrace("scene MainMenuScene$", 30);
      // The menu standing still: the frames run, the canvas is drawn only when its picture changes.
      const menuStart = await game.page.evaluate(() => [torvanelTest.gameTime(), torvanelTest.framesDrawn()]);
      await game.waitForGameTime(menuStart[0], 2);
      const menuEnd = await game.page.evaluate(() => [torvanelTest.gameTime(), torvanelTest.framesDrawn()]);
      figures[`menuDrawnPerSecondAt${deviceScaleFactor}x`] =
        Math.round(((menuEnd[1] - menuStart[1]) / (menuEnd[0] - menuStart[0])) * 10) / 10;
      await game.click(...kVsComputer);
      await game.waitForTrace("scene TorvanelScene$", 30);
      await game.waitForGameTime(await game.gameTime(), 1.6);
      await game.touch(...kAutoButton);
      // Over five seconds of game time: the engine's frames a second of the page's time, the
      // browser's frames meanwhile, and how many of them the game drew.
      const now = () =>
        game.page.evaluate(() => [torvanelTest.gameTime(), performance.now(), torvanelTest.animationFrames, torvanelTest.framesDrawn()]);
      const start = await now();
      await game.waitForGameTime(start[0], 5);
      const end = await now();
      const wall = (end[1] - start[1]) / 1000;
      const engineFps = Math.round(((end[0] - start[0]) / wall / kFrameInterval) * 10) / 10;
      const browserFps = Math.round(((end[2] - start[2]) / wall) * 10) / 10;
      const drawnFps = Math.round(((end[3] - start[3]) / wall) * 10) / 10;
      figures[`matchFpsAt${deviceScaleFactor}x`] = { engine: engineFps, browser: browserFps, drawn: drawnFps };
      assert.ok(engineFps > 0 && browserFps > 0);
      assert.deepEqual(game.errors, []);
      await game.close();
    }
  });

  test("the back key is Escape, and the page's back button for a finger", async () => {
    const game = await openGame(browser, server.url, "seed=3");
    await game.waitForTrace("scene MainMenuScene$", 30);
    // On the main menu the back key asks whether to leave (host message 80)...
    await game.page.keyboard.press("Escape");
    await game.waitForTrace("doJniMessage \\(III\\)V 80 0 0$", 30);
    // ...and the back button closes that question again (81).
    const count = (await game.trace()).match(/doJniMessage \(III\)V 81 0 0$/gm).length;
    await game.page.tap("#back");
    await game.waitFor(
      (n) => (torvanelTest.trace().match(/doJniMessage \(III\)V 81 0 0$/gm) || []).length > n,
      30,
      count
    );
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("what only a phone does is told in a note over the canvas, in the player's language", async () => {
    const game = await openGame(browser, server.url, "seed=1&lang=de");
    await game.waitForTrace("scene MainMenuScene$", 30);
    // The main menu's share button: the host's share message, and the note that a phone shares.
    await game.touch(172.8, 33);
    await game.waitFor(() => torvanelHost.calls.some((c) => c[0] === "showNote"), 30);
    const calls = await game.page.evaluate(() => torvanelHost.calls.filter((c) => /^(doJniMessage|showNote)$/.test(c[0])));
    const note = calls.find((c) => c[0] === "showNote")[1];
    assert.ok(calls.some((c) => c[0] === "doJniMessage"), JSON.stringify(calls));
    assert.ok(note.length > 0);
    // German, not the English text.
    const english = await openGame(browser, server.url, "seed=1&lang=en");
    await english.waitForTrace("scene MainMenuScene$", 30);
    await english.touch(172.8, 33);
    await english.waitFor(() => torvanelHost.calls.some((c) => c[0] === "showNote"), 30);
    const englishNote = await english.page.evaluate(() => torvanelHost.calls.find((c) => c[0] === "showNote")[1]);
    assert.notEqual(note, englishNote);
    assert.equal(await game.page.evaluate(() => document.getElementById("toast").textContent), note);
    assert.deepEqual([...game.errors, ...english.errors], []);
    await english.close();
    await game.close();
  });

  test("the terms agreement's policy check goes through the browser's fetch", async () => {
    const policy = await serve({ "/policy_ver_check/policy.json": '{"ver": 1}' });
    try {
      const asked = policy.requested("/policy_ver_check/policy.json", 60);
      // In Korean the terms agreement comes first, and with it the check of the policy's version.
      const game = await openGame(browser, server.url, `seed=1&lang=ko&cdn=${encodeURIComponent(policy.url)}`);
      const request = await asked;
      assert.equal(request.method, "GET");
      // The page's host answered the language ("ko"), so the agreement asked for the package next.
      const trace = await game.trace();
      assert.match(trace, /agm_getPackage \(\)Ljava\/lang\/String;/);
      assert.doesNotMatch(trace, /error/);
      assert.deepEqual(game.errors, []);
      await game.close();
    } finally {
      await policy.close();
    }
  });

  test("the host's achievements and rankings open from the menu by taps, drawn from its records kept across a reload, and close by Escape and the back button", async () => {
    const game = await openGame(browser, server.url, "seed=7");
    await game.waitForTrace("scene MainMenuScene$", 30);
    const after = async (seconds) => game.waitForGameTime(await game.gameTime(), seconds);
    // A local match of three started by taps reaches the local match's achievement (host message
    // 76, index 7), which the host keeps in its records; the pause's leave button ends it.
    // The day the page's clock gives (as the host writes it), taken on each side of the report.
    const today = () => {
      const d = new Date();
      return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n) => String(n).padStart(2, "0")).join("-");
    };
    await game.click(343, 472);
    await after(0.5);
    await game.touch(240, 296);
    const dayBefore = today();
    await game.click(240, 200);
    await game.waitForTrace("doJniMessage \\(III\\)V 76 7 0$", 30);
    await after(1.5);
    await game.page.keyboard.press("Escape");
    await after(0.3);
    await game.touch(240, 276);
    await game.waitFor(() => (torvanelTest.trace().match(/scene MainMenuScene$/gm) || []).length >= 2, 30);
    await game.waitFor(() => torvanelTest.syncs() > 0 && !torvanelTest.saving(), 30);
    const days = [dayBefore, today()];

    // The reloaded page reads the host's records from the browser's storage. Each list opens from
    // its menu button by a tap and is drawn over the menu (its panel's pixels), each closes by a
    // back key (Escape, the page's back button), and the menu below never hears that key (no
    // question whether to leave, host message 80).
    await game.page.reload();
    await game.waitFor(() => torvanelTest.firstFrameMs !== null, 60);
    await game.waitForTrace("scene MainMenuScene$", 30);
    await after(0.5);
    const menu = await game.pixels();
    const kLists = [
      { button: kMenuButton.achievements, message: 71, title: "Achievements", rows: ['text="Not yet"'], days, back: "Escape" },
      { button: kMenuButton.rankings, message: 70, title: "Rankings", rows: ['text="Survival top score"', 'text="-"', 'text="The global ranking is not available yet"'], back: "button" },
    ];
    for (const list of kLists) {
      await after(1.1); // the menu takes taps again a second after the last
      const drawn = await game.page.evaluate(() => torvanelTest.framesDrawn());
      await game.touch(...list.button);
      await game.waitForTrace(`doJniMessage \\(III\\)V ${list.message} 0 0$`, 30);
      await game.waitFor((n) => torvanelTest.framesDrawn() > n, 30, drawn);
      const dump = await game.run("dump");
      for (const text of [`text="${list.title}"`, ...list.rows]) assert.ok(dump.includes(text), `${text} in\n${dump}`);
      if (list.days) assert.ok(list.days.some((d) => dump.includes(`text="${d}"`)), `the day ${list.days} in\n${dump}`);
      const shown = await game.pixels();
      assert.ok(changedShare(menu, shown, kListPanel) > 0.5, `${list.title} is not drawn over the menu`);
      if (list.back === "Escape") await game.page.keyboard.press("Escape");
      else await game.page.tap("#back");
      await game.waitFor(() => !torvanelTest.run("dump").includes(`text="Rankings"`) && !torvanelTest.run("dump").includes(`text="Achievements"`), 30);
      await game.waitFor((n) => torvanelTest.framesDrawn() > n + 1, 30, drawn);
      await after(0.2);
      assert.ok(changedShare(menu, await game.pixels(), kListPanel) < 0.05, `the menu is not drawn again after ${list.title}`);
    }
    assert.doesNotMatch(await game.trace(), /doJniMessage \(III\)V 80 0 0$/m);
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("the host's search for an opponent counts its seconds on the canvas and its Cancel, tapped, gives the search up", async () => {
    const game = await openGame(browser, server.url, "seed=7");
    await game.waitForTrace("scene MainMenuScene$", 30);
    // Signed in (as the phone's game service reports it), the side bar's quick match opens the
    // game's waiting screen, over which the host draws its own.
    await game.run("message g 1");
    await game.touch(432, 33);
    await game.waitForGameTime(await game.gameTime(), 0.5);
    await game.touch(460, 300);
    await game.waitForTrace("scene NetworkWaitScene$", 30);
    await game.waitFor(() => torvanelTest.run("dump").includes('text="searching for an opponent"'), 30);
    const since = await game.gameTime();
    await game.waitForGameTime(since, 2.2);
    assert.match(await game.run("dump"), /text="[23] s"/);
    // The panel's Cancel button (design units).
    await game.touch(240, 317);
    await game.waitForTrace("doJniMessage \\(III\\)V 123 0 0$", 30);
    await game.waitFor(() => /scene MainMenuScene$/m.test(torvanelTest.trace().split("scene NetworkWaitScene").pop()), 30);
    assert.doesNotMatch(await game.run("dump"), /searching for an opponent/);
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("the side bar's invitation card takes a name typed on the keyboard, Backspace taking a letter back, and Enter sends it", async () => {
    const game = await openGame(browser, server.url, "seed=7");
    await game.waitForTrace("scene MainMenuScene$", 30);
    await game.touch(432, 33);
    await game.waitForGameTime(await game.gameTime(), 0.5);
    // A finger on the card's name field (design units), then the keys.
    await game.touch(314, 307);
    await game.waitFor(() => torvanelTest.run("dump").includes('text="|"'), 30);
    await game.page.keyboard.type("Bex");
    await game.page.keyboard.press("Backspace");
    await game.page.keyboard.type("n");
    await game.waitFor(() => torvanelTest.run("dump").includes('text="Ben|"'), 30);
    await game.page.keyboard.press("Enter");
    // Without online play the page's note says what it needs; the name stays for later, and
    // Backspace was never the game's back key (no question whether to leave, 80).
    await game.waitFor(() => torvanelHost.calls.some((c) => c[0] === "showNote"), 30);
    const notes = await game.page.evaluate(() => torvanelHost.calls.filter((c) => c[0] === "showNote").map((c) => c[1]));
    assert.deepEqual(notes, ["Online play needs the phone's game service"]);
    assert.match(await game.run("dump"), /text="Ben\|?"/);
    assert.doesNotMatch(await game.trace(), /doJniMessage \(III\)V 80 0 0$/m);
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("a phone's keyboard types into the invitation card through the page's field", async () => {
    const game = await openGame(browser, server.url, "seed=7");
    await game.waitForTrace("scene MainMenuScene$", 30);
    await game.touch(432, 33);
    await game.waitForGameTime(await game.gameTime(), 0.5);
    await game.touch(314, 307);
    // The typing gives the page's field the focus (which brings a phone's keyboard up).
    await game.waitFor(() => document.activeElement && document.activeElement.id === "typing", 30);
    // What a phone's keyboard sends: keys that say nothing of themselves and the field's edits, a
    // word at the end of a composition (which some browsers send once more as an edit).
    await game.page.evaluate(() => {
      const field = document.getElementById("typing");
      const edit = (inputType, data) => {
        field.dispatchEvent(new KeyboardEvent("keydown", { key: "Unidentified", bubbles: true }));
        field.dispatchEvent(new InputEvent("input", { inputType, data, bubbles: true }));
      };
      edit("insertText", "Ax");
      edit("deleteContentBackward", null);
      field.dispatchEvent(new CompositionEvent("compositionend", { data: "nn\u00e4" }));
      field.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: "nn\u00e4", bubbles: true }));
    });
    await game.waitFor(() => torvanelTest.run("dump").includes('text="Ann\u00e4|"'), 30);
    // Escape ends the typing, and the field gives the focus back.
    await game.page.keyboard.press("Escape");
    await game.waitFor(() => document.activeElement.id !== "typing", 30);
    await game.waitFor(() => torvanelTest.run("dump").includes('text="Ann\u00e4"'), 30);
    assert.deepEqual(game.errors, []);
    await game.close();
  });

  test("Hindi's joined letters are drawn shaped", async () => {
    const game = await openGame(browser, server.url, "seed=1&lang=hi");
    await game.waitForTrace("scene MainMenuScene$", 30);
    // The conjunct kssa (क्ष) is one narrow glyph when shaped; unshaped it is its two letters side
    // by side with the virama between, as wide as the two letters kaka (कक).
    await game.run("label 40 700 64 \u0915\u094d\u0937");
    await game.run("label 40 560 64 \u0915\u0915");
    const t = await game.gameTime();
    await game.waitForGameTime(t, 0.1);
    const frame = await game.pixels();
    assert.ok(frame, "no frame drawn");
    const conjunct = inkWidth(frame, 700);
    const pair = inkWidth(frame, 560);
    assert.ok(pair > 0 && conjunct > 0, `no ink: ${conjunct} ${pair}`);
    assert.ok(conjunct < pair * 0.75, `the conjunct is ${conjunct} px wide, the pair ${pair}`);
    assert.deepEqual(game.errors, []);
    await game.close();
  });
});

/// The share of the pixels inside `rect` (design units) that differ markedly between two frames of
/// one size.
function changedShare(a, b, rect) {
  assert.ok(a && b && a.width === b.width && a.height === b.height, "two frames of one size");
  const { width, height } = a;
  const x0 = Math.round((rect.left / 480) * width), x1 = Math.round((rect.right / 480) * width);
  const y0 = Math.round((1 - rect.top / 800) * height), y1 = Math.round((1 - rect.bottom / 800) * height);
  let changed = 0, all = 0;
  for (let y = y0; y < y1; y += 3) {
    for (let x = x0; x < x1; x += 3) {
      const i = (y * width + x) * 4;
      const d = Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2]);
      if (d > 48) changed++;
      all++;
    }
  }
  return changed / all;
}

/// The width in pixels of the lit ink on the black band of a label at design height `y` (the
/// `label` command draws one, white text on it).
function inkWidth(frame, y) {
  const { width, height, rgba } = frame;
  const row = Math.round((1 - y / 800) * height);
  const band = Math.round(height * 0.035); // inside the band's 0.8 of the 64-unit size
  let left = width, right = -1;
  for (let r = Math.max(0, row - band); r < Math.min(height, row + band); ++r) {
    for (let x = 0; x < width; ++x) {
      const i = (r * width + x) * 4;
      if (rgba[i] > 128 && rgba[i + 1] > 128 && rgba[i + 2] > 128) {
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
  }
  return right >= left ? right - left + 1 : 0;
}
