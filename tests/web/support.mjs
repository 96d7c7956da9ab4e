// What the page's tests share: a static server of build/web on a free loopback port, Debian's
// Chromium headless with a fresh profile, and a page of the game with helpers that wait on the
// game's own signals (its trace, its game time, its storage's saves), never on the wall clock.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const webDir = path.resolve(process.env.TORVANEL_WEB_DIR || path.join(here, "../../build/web"));

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

/// Serves webDir on 127.0.0.1 at a free port, gzip-compressed for a browser that takes it (as a
/// static host serves it), and `routes` (path -> body) beside it; resolves to { url, close, bytes(),
/// requested(path, seconds) } with bytes() what went out and requested() a promise of the first
/// request of that path, rejected when none comes within `seconds`.
export async function serve(routes = {}) {
  let sent = 0;
  const waiting = new Map(); // path -> [resolve, promise]
  const requested = (p) => {
    if (!waiting.has(p)) {
      let resolve;
      const promise = new Promise((r) => (resolve = r));
      waiting.set(p, [resolve, promise]);
    }
    return waiting.get(p)[1];
  };
  const requestedWithin = (p, seconds) =>
    Promise.race([
      requested(p),
      new Promise((_, reject) => {
        const timer = setTimeout(() => reject(new Error(`no request of ${p} in ${seconds} s`)), seconds * 1000);
        requested(p).then(() => clearTimeout(timer));
      }),
    ]);
  // Every file's gzip form, made before the first request so that no page waits for it.
  const packed = new Map();
  for (const name of fs.readdirSync(webDir)) {
    const file = path.join(webDir, name);
    if (fs.statSync(file).isFile()) packed.set(file, zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
  }
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    requested(name);
    waiting.get(name)[0](req);
    if (Object.hasOwn(routes, name)) {
      // Another port is another origin: the page may read the reply.
      res.writeHead(200, { "content-type": "application/json", "access-control-allow-origin": "*" }).end(routes[name]);
      return;
    }
    const file = path.join(webDir, path.normalize(name === "/" ? "/index.html" : name));
    if (!file.startsWith(webDir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      const headers = { "content-type": kTypes[path.extname(file)] || "application/octet-stream" };
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
        if (!packed.has(file)) packed.set(file, zlib.gzipSync(data, { level: 9 }));
        data = packed.get(file);
        headers["content-encoding"] = "gzip";
      }
      sent += data.length;
      res.writeHead(200, headers);
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    bytes: () => sent,
    requested: requestedWithin,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/// Chromium from PATH (or TORVANEL_CHROMIUM), headless, with a profile of its own.
export async function launch() {
  const executablePath = process.env.TORVANEL_CHROMIUM || findOnPath("chromium");
  if (!executablePath) throw new Error("no chromium on PATH (tools/install-deps.sh web)");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "torvanel-chromium-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--enable-unsafe-swiftshader", "--mute-audio",
    "--autoplay-policy=no-user-gesture-required",
  ];
  // Chromium refuses to start as root with its sandbox; users are not root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath, userDataDir: profile, args, headless: true });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

function findOnPath(name) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    const p = path.join(dir, name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch {}
  }
  return null;
}

/// A phone held upright: 390 x 844 CSS pixels, three device pixels each, touch.
export const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const kDesign = { width: 480, height: 800 };

/// The game's page in a new tab of a browser context of its own (its own storage: no test sees
/// another's records); `query` the page's parameters (seed, speed, lang).
export async function openGame(browser, url, query = "", viewport = kPhone) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`${url}index.html${query ? "?" + query : ""}`);
  const game = new Game(page, errors, context);
  await game.waitFor(() => torvanelTest.firstFrameMs !== null, 60);
  return game;
}

export class Game {
  constructor(page, errors, context) {
    this.page = page;
    this.errors = errors;
    this.context = context;
  }
  close() {
    return this.context.close();
  }
  /// Waits (polling each animation frame) until `fn` holds in the page, at most `seconds`.
  async waitFor(fn, seconds, ...args) {
    await this.page.waitForFunction(fn, { timeout: seconds * 1000, polling: "raf" }, ...args);
  }
  /// The whole trace so far.
  trace() {
    return this.page.evaluate(() => torvanelTest.trace());
  }
  /// Waits until the trace has a line matching `re` (a string, as RegExp source).
  async waitForTrace(re, seconds) {
    await this.waitFor((source) => new RegExp(source, "m").test(torvanelTest.trace()), seconds, re);
    return this.trace();
  }
  gameTime() {
    return this.page.evaluate(() => torvanelTest.gameTime());
  }
  /// Waits until `seconds` of game time have passed since `since`.
  async waitForGameTime(since, seconds, wallSeconds = 60) {
    await this.waitFor((t) => torvanelTest.gameTime() >= t, wallSeconds, since + seconds);
  }
  /// One line of the script language; the trace after it.
  run(line) {
    return this.page.evaluate((l) => torvanelTest.run(l), line);
  }
  /// A design point (origin bottom left) to the page's CSS pixels.
  async pagePoint(x, y) {
    const box = await this.page.evaluate(() => {
      const r = document.getElementById("canvas").getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    return {
      x: box.left + (x / kDesign.width) * box.width,
      y: box.top + (1 - y / kDesign.height) * box.height,
    };
  }
  async click(x, y) {
    const p = await this.pagePoint(x, y);
    await this.page.mouse.click(p.x, p.y);
  }
  async touch(x, y) {
    const p = await this.pagePoint(x, y);
    await this.page.touchscreen.tap(p.x, p.y);
  }
  /// The last frame drawn: { width, height, rgba: number[] }.
  pixels() {
    return this.page.evaluate(() => {
      const p = torvanelTest.pixels();
      return p && { width: p.width, height: p.height, rgba: Array.from(p.rgba) };
    });
  }
}
