// The README's pictures of the page at a phone's size (390 x 844 CSS pixels, one device pixel to
// each, to keep the file small): the main menu, a match against the computer under way, and the
// host's achievements after a local match was started.
//   node tests/web/screenshot.mjs docs/screenshots     (after make web)
import path from "node:path";
import { kPhone, launch, openGame, serve } from "./support.mjs";

const out = process.argv[2] || ".";
const server = await serve();
const browser = await launch();
try {
  const game = await openGame(browser, server.url, "seed=7&lang=en", { ...kPhone, deviceScaleFactor: 1 });
  await game.waitForTrace("scene MainMenuScene$", 30);
  await game.waitForGameTime(await game.gameTime(), 0.5);
  await game.page.screenshot({ path: path.join(out, "web-menu.png") });
  await game.click(137, 472);
  await game.waitForTrace("scene TorvanelScene$", 30);
  await game.waitForGameTime(await game.gameTime(), 1.6);
  await game.touch(48, 48);
  await game.waitForGameTime(await game.gameTime(), 12);
  await game.page.screenshot({ path: path.join(out, "web-match.png") });
  await game.close();

  const lists = await openGame(browser, server.url, "seed=7&lang=en", { ...kPhone, deviceScaleFactor: 1 });
  await lists.waitForTrace("scene MainMenuScene$", 30);
  const after = async (seconds) => lists.waitForGameTime(await lists.gameTime(), seconds);
  // A local match of three, started (its achievement) and left through its pause.
  for (const [point, seconds] of [[[343, 472], 0.5], [[240, 296], 0.2], [[240, 200], 1.5], ["back", 0.3], [[240, 276], 1.2]]) {
    if (point === "back") await lists.page.keyboard.press("Escape");
    else await lists.click(...point);
    await after(seconds);
  }
  await lists.click(137, 208);
  await after(0.5);
  await lists.page.screenshot({ path: path.join(out, "web-achievements.png") });
  await lists.close();
} finally {
  await browser.close();
  await server.close();
}
