// The README's pictures of the page at a phone's size (390 x 844 CSS pixels, one device pixel to
// each, to keep the file small): the main menu, then a match against the computer under way.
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
} finally {
  await browser.close();
  await server.close();
}
