// Online play from the page: the set-up tools/online-local.sh writes (nats-server with its WebSocket
// listener, matchd), started here on free loopback ports; the page registers as a new player with
// the guest's credentials and plays a quick match against torvanel-sim to its result; and a broker
// that cannot be reached, or goes away during a match, ends in what the game says of it rather
// than a wait without end. Everything waits on log lines and the game's trace, never on the clock.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";
import { launch, openGame, serve, webDir } from "./support.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
const binDir = path.resolve(process.env.TORVANEL_BIN_DIR || path.join(webDir, "../bin"));
const natsServer = ["/usr/bin/nats-server", "/usr/sbin/nats-server"].find((p) => fs.existsSync(p));
const programs = { matchd: path.join(binDir, "matchd"), sim: path.join(binDir, "torvanel-sim") };
const missing = !natsServer ? "no nats-server" : Object.values(programs).find((p) => !fs.existsSync(p));

// Design points (origin bottom left): the main menu's side bar, its sign-in button, the quick
// match, and the auto button left of the player's panel in an online match.
const kSideBar = [432, 33];
const kSignIn = [312, 160];
const kQuickMatch = [460, 300];
const kAuto = [48, 64];
// Engine frames per browser frame: the opponent plays at ten times the wall clock too.
const kSpeed = 10;
const kPoints = /^record SaveKind_MultiGamePoint (\d+)$/m;

/// A loopback port nobody listens on at the moment.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on("error", reject);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

/// A program with its output (standard output and error together) kept, and a wait on a line.
class Child {
  constructor(argv, env = {}) {
    this.output = "";
    this.exited = new Promise((resolve) => {
      this.proc = spawn(argv[0], argv.slice(1), { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
      this.proc.on("exit", (code) => resolve(code));
    });
    const take = (d) => {
      this.output += d.toString();
      for (const w of this.waits) w();
    };
    this.waits = new Set();
    this.proc.stdout.on("data", take);
    this.proc.stderr.on("data", take);
  }
  /// Resolves to the first match of `re` in the output, rejects after `seconds` or at the exit.
  waitFor(re, seconds) {
    return new Promise((resolve, reject) => {
      const check = () => {
        const m = this.output.match(re);
        if (m) {
          done();
          resolve(m);
        }
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no ${re} within ${seconds} s:\n${this.output}`));
      }, seconds * 1000);
      const done = () => {
        clearTimeout(timer);
        this.waits.delete(check);
      };
      this.waits.add(check);
      this.exited.then(() => setImmediate(() => {
        if (!this.waits.has(check)) return;
        done();
        reject(new Error(`ended before ${re}:\n${this.output}`));
      }));
      check();
    });
  }
  /// Resolves to the exit code, rejects after `seconds`.
  waitForExit(seconds) {
    return Promise.race([
      this.exited,
      new Promise((_, reject) => setTimeout(() => reject(new Error(`still running after ${seconds} s:\n${this.output}`)), seconds * 1000).unref()),
    ]);
  }
  stop() {
    if (this.proc.exitCode === null && this.proc.signalCode === null) this.proc.kill("SIGTERM");
    return this.exited;
  }
}

/// The set-up of tools/online-local.sh --write-only in a fresh directory, the broker and the match
/// service started on it: { dir, port, wsUrl, guest (the guest's .creds text), stopBroker(), stop() }.
async function startOnline(dir) {
  const port = await freePort();
  const wsPort = await freePort();
  const script = new Child(
    ["bash", path.join(repo, "tools/online-local.sh"), "--write-only", dir, "--port", String(port), "--ws-port", String(wsPort)],
    { MATCHD: programs.matchd }
  );
  assert.equal(await script.waitForExit(120), 0, script.output);
  const startBroker = async () => {
    const broker = new Child([natsServer, "-c", path.join(dir, "nats.conf")]);
    await broker.waitFor(/Listening for websocket clients on ws:\/\/127\.0\.0\.1:\d+/, 60);
    await broker.waitFor(/Server is ready/, 60);
    return broker;
  };
  const online = {
    dir,
    port,
    wsUrl: `ws://127.0.0.1:${wsPort}`,
    guest: fs.readFileSync(path.join(dir, "guest.creds"), "utf8"),
    broker: await startBroker(),
    stopBroker: () => online.broker.stop(),
    /// The broker stopped and started again on the same ports (the match service stays).
    restartBroker: async () => {
      await online.broker.stop();
      online.broker = await startBroker();
    },
    stop: async () => {
      await online.service.stop();
      await online.broker.stop();
    },
  };
  online.service = new Child([programs.matchd, "--config", path.join(dir, "matchd.conf")]);
  await online.service.waitFor(/matchd: serving on/, 60);
  return online;
}

/// Waits for a line of the trace matching `re`; when none comes, fails with the trace's end.
async function waitForLine(game, re, seconds) {
  try {
    return await game.waitForTrace(re, seconds);
  } catch (e) {
    const tail = (await game.trace()).split("\n").filter((l) => !/ (sound|music) /.test(l)).slice(-40).join("\n");
    throw new Error(`no line /${re}/ within ${seconds} s; the trace ends:\n${tail}`);
  }
}

/// The page's taps of the main menu's side bar and its sign-in button, then its answer.
async function signIn(game) {
  await game.waitForTrace("scene MainMenuScene$", 60);
  await game.waitForGameTime(await game.gameTime(), 1.2);
  await game.click(...kSideBar);
  await game.waitForGameTime(await game.gameTime(), 0.3);
  await game.click(...kSignIn);
  return waitForLine(game, " online message g [01]$", 90);
}

describe("online from the page", { skip: missing && `${missing}: make build` }, () => {
  let server, browser, online, tmp;

  before(async () => {
    tmp = fs.mkdtempSync(path.join(os.tmpdir(), "torvanel-web-online-"));
    online = await startOnline(path.join(tmp, "local"));
    // The guest's credentials with one letter of the JWT's signature changed: the broker refuses them.
    const forged = online.guest.replace(/(-----BEGIN NATS USER JWT-----\n[^\n]*)(.)([^\n]{9})\n/, (_, a, c, b) => `${a}${c === "A" ? "B" : "A"}${b}\n`);
    assert.notEqual(forged, online.guest);
    server = await serve({ "/guest.creds": online.guest, "/forged.creds": forged });
    browser = await launch();
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    await online?.stop();
    if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
  });

  test("a new player registers, keeps its credentials, and plays a quick match against torvanel-sim to its result", async () => {
    // The opponent: a new player too, registering with the same guest's credentials.
    const writable = path.join(tmp, "ben");
    fs.mkdirSync(writable);
    const opponentScript = path.join(tmp, "ben.script");
    fs.writeFileSync(
      opponentScript,
      [
        "seed 23", "launch", "advance 1.2",
        `tap ${kSideBar.join(" ")}`, "advance 0.3", `tap ${kSignIn.join(" ")}`, "awaitmessage g 60",
        `tap ${kQuickMatch.join(" ")}`, "await 53 60", "awaitmessage c 120", "advance 2", `tap ${kAuto.join(" ")}`,
        "await 75 900", "advance 1", "records", "",
      ].join("\n")
    );
    const game = await openGame(
      browser,
      server.url,
      `seed=11&speed=${kSpeed}&lang=en-GB&name=Ann&online=${encodeURIComponent(online.wsUrl)}&guest=/guest.creds`
    );
    let trace = await signIn(game);
    assert.match(trace, / online registered as player ([0-9a-f]{16})$/m);
    assert.match(trace, / online message g 1$/m);
    const id = trace.match(/ online registered as player ([0-9a-f]{16})$/m)[1];
    // The service knows the player by the id the broker proves, with its name and its nation.
    await online.service.waitFor(new RegExp(`hello ${id} "Ann"`), 30);
    // Its credentials are in the browser's storage: the seed made here, and the service's JWT.
    await game.waitFor(() => torvanelTest.syncs() > 0 && !torvanelTest.saving(), 30);
    const creds = await game.page.evaluate(() => new TextDecoder().decode(FS.readFile("/records/online-player.creds")));
    assert.match(creds, /-----BEGIN NATS USER JWT-----\n[\w-]+\.[\w-]+\.[\w-]+\n/);
    assert.match(creds, /-----BEGIN USER NKEY SEED-----\nSU[A-Z2-7]+\n/);

    const ben = new Child([
      programs.sim, "--writable", writable, "--online", `nats://127.0.0.1:${online.port}`,
      "--guest", path.join(online.dir, "guest.creds"), "--name", "Ben", "--realtime", String(kSpeed), opponentScript,
    ]);
    try {
      await ben.waitFor(/online message g 1/, 120);
      await game.click(...kQuickMatch);
      trace = await waitForLine(game, " online message c( .*)?$", 120);
      assert.match(trace, / online callback doneGooPlayEnemyName Ben$/m);
      await game.waitForGameTime(await game.gameTime(), 2);
      await game.click(...kAuto);
      // Both play themselves to the result: one side gained 200 for the goal, the other its
      // piece's cell.
      await game.waitFor((re) => new RegExp(re, "m").test(torvanelTest.run("records")), 600, kPoints.source);
      const mine = Number((await game.run("records")).match(kPoints)[1]);
      assert.equal(await ben.waitForExit(600), 0, ben.output);
      assert.doesNotMatch(ben.output, / error /);
      // The other side knows the page's player by its name and the nation of its language (en-GB).
      assert.match(ben.output, / online callback doneGooPlayEnemyName Ann$/m);
      assert.match(ben.output, / online callback doneGooPlayEnemyNation gb$/m);
      const theirs = Number(ben.output.match(kPoints)[1]);
      const [low, high] = [mine, theirs].sort((a, b) => a - b);
      assert.equal(high, 200, `Ann ${mine}, Ben ${theirs}`);
      assert.ok(low >= 0 && low < 100, `Ann ${mine}, Ben ${theirs}`);
      await online.service.waitFor(/ won by /, 30);
      assert.doesNotMatch(online.service.output, /violation/);
    } finally {
      await ben.stop();
    }
    assert.deepEqual(game.errors, []);

    // A reload signs in with what it kept: the same player, no second registration.
    await game.page.reload();
    await game.waitFor(() => torvanelTest.firstFrameMs !== null, 60);
    trace = await signIn(game);
    assert.match(trace, / online message g 1$/m);
    assert.doesNotMatch(trace, /online registered/);
    await game.close();
  });

  test("a broker nobody listens at, one that refuses the credentials, or one that goes away during a match, is said to the player; one that restarts is reached again", async () => {
    // Nobody there, or credentials the broker refuses: the registration fails soon and the sign-in
    // with it (a refusal is asked again twice, then it stands).
    const cases = [
      { name: "nobody there", url: `ws://127.0.0.1:${await freePort()}`, guest: "/guest.creds" },
      { name: "refused", url: online.wsUrl, guest: "/forged.creds", why: /authori[sz]ation/i },
    ];
    let game, trace;
    for (const c of cases) {
      game = await openGame(browser, server.url, `seed=3&online=${encodeURIComponent(c.url)}&guest=${c.guest}`);
      trace = await signIn(game);
      const failed = trace.match(/ online registration failed: the broker refused the guest: (.*)$/m);
      assert.ok(failed, `${c.name}:\n${trace}`);
      if (c.why) assert.match(failed[1], c.why, c.name);
      assert.match(trace, / online message g 0$/m, c.name);
      await game.close();
    }

    // A match under way when the broker goes for good: the host side hears nothing more from the
    // service, tells the game the network failed, and the board shows it in its notice. Both sides
    // at the wall clock's speed, neither playing: each waits for the other's throw.
    const writable = path.join(tmp, "cleo");
    fs.mkdirSync(writable);
    const opponentScript = path.join(tmp, "cleo.script");
    fs.writeFileSync(
      opponentScript,
      [
        "seed 31", "launch", "advance 1.2",
        `tap ${kSideBar.join(" ")}`, "advance 0.3", `tap ${kSignIn.join(" ")}`, "awaitmessage g 60",
        `tap ${kQuickMatch.join(" ")}`, "await 53 60", "awaitmessage c 120", "awaitmessage e 120", "",
      ].join("\n")
    );
    game = await openGame(browser, server.url, `seed=5&online=${encodeURIComponent(online.wsUrl)}&guest=/guest.creds`);
    trace = await signIn(game);
    assert.match(trace, / online message g 1$/m);
    // First the broker restarts under the signed-in page: its client connects again by itself, its
    // subscriptions in place, and the session goes on (the match below is found through it).
    await online.restartBroker();
    const cleo = new Child([
      programs.sim, "--writable", writable, "--online", `nats://127.0.0.1:${online.port}`,
      "--guest", path.join(online.dir, "guest.creds"), "--name", "Cleo", "--realtime", "1", opponentScript,
    ]);
    try {
      await cleo.waitFor(/online message g 1/, 120);
      await game.click(...kQuickMatch);
      await waitForLine(game, " online message c( .*)?$", 120);
      await cleo.waitFor(/online message c/, 60);
      await online.stopBroker();
      await waitForLine(game, " online message e$", 90);
      await game.waitFor(() => /text="You must be connected/.test(torvanelTest.run("dump")), 30);
      // The other side, on the desktop's client, hears the same.
      assert.equal(await cleo.waitForExit(120), 0, cleo.output);
      assert.doesNotMatch(cleo.output, / error /);
    } finally {
      await cleo.stop();
    }
    assert.deepEqual(game.errors, []);
    await game.close();
  });
});
