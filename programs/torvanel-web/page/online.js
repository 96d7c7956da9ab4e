// The page's side of online play: links to the broker through its WebSocket listener, made with the
// broker's JavaScript client (nats-client.js, `natsClient`), each with an inbox of what arrived.
// The game takes an inbox's contents once a frame (programs/torvanel-web/WebNetwork.cpp): what the
// client receives never reaches the game from here. Also the client's nkeys library, which makes a
// new player's key pair on this machine.
(function () {
  "use strict";
  // TransportEvent::Kind (host/online/Transport.h).
  const Kind = { MESSAGE: 0, CONNECTED: 1, CONNECT_FAILED: 2, DISCONNECTED: 3, RECONNECTED: 4, CLOSED: 5 };
  // A sign-in the broker refuses is asked again, so many times in all, before the refusal stands:
  // the broker now and then refuses correct credentials and takes them the next time.
  const kSignInTries = 3;
  const encoder = new TextEncoder();
  const empty = new Uint8Array(0);
  const links = new Map();
  let nextId = 1;

  function push(link, kind, subject = "", data = empty, reply = "") {
    if (!link.closed) link.events.push({ kind, subject, data, reply });
  }

  function subscribeOn(link, subject) {
    link.nc.subscribe(subject, {
      callback: (err, msg) => {
        if (!err) push(link, Kind.MESSAGE, msg.subject, msg.data, msg.reply || "");
      },
    });
  }

  async function watch(link, nc) {
    for await (const s of nc.status()) {
      if (s.type === "disconnect") {
        link.up = false;
        push(link, Kind.DISCONNECTED);
      } else if (s.type === "reconnect") {
        link.up = true;
        push(link, Kind.RECONNECTED);
      }
    }
  }

  async function start(link, tries) {
    const client = globalThis.natsClient;
    if (!client) {
      push(link, Kind.CONNECT_FAILED, "the page has no broker client");
      return;
    }
    let nc;
    try {
      const options = {
        servers: link.url,
        name: link.name,
        timeout: 5000,
        reconnect: true,
        maxReconnectAttempts: -1,
        reconnectTimeWait: 200,
        // A broker that answers no ping for two seconds counts as gone.
        pingInterval: 1000,
        maxPingOut: 2,
        ignoreClusterUpdates: true,
      };
      if (link.credentials) options.authenticator = client.credsAuthenticator(encoder.encode(link.credentials));
      nc = await client.wsconnect(options);
    } catch (e) {
      const why = String((e && e.message) || e);
      const refused = (e && e.name === "AuthorizationError") || /authori[sz]ation|signature/i.test(why);
      if (!link.closed && tries + 1 < kSignInTries && refused) {
        start(link, tries + 1);
        return;
      }
      push(link, Kind.CONNECT_FAILED, why);
      return;
    }
    if (link.closed) {
      nc.close();
      return;
    }
    link.nc = nc;
    for (const subject of link.subjects) subscribeOn(link, subject);
    try {
      // The broker has the subscriptions once it answers this.
      await nc.flush();
    } catch (e) {}
    link.up = true;
    push(link, Kind.CONNECTED);
    watch(link, nc).catch(() => {});
    nc.closed().then((err) => {
      link.up = false;
      push(link, Kind.CLOSED, err ? String(err.message || err) : "");
    });
  }

  function byId(id) {
    return links.get(id) || null;
  }

  const online = {
    /// A new link (its id); nothing connects until connect().
    open(url, name, credentials) {
      const id = nextId++;
      links.set(id, { url, name, credentials, subjects: [], events: [], nc: null, up: false, closed: false, started: false });
      return id;
    },
    connect(id) {
      const link = byId(id);
      if (!link || link.started || link.closed) return false;
      link.started = true;
      start(link, 0);
      return true;
    },
    connected(id) {
      const link = byId(id);
      return !!(link && link.nc && link.up && !link.closed);
    },
    subscribe(id, subject) {
      const link = byId(id);
      if (!link || link.closed) return false;
      link.subjects.push(subject);
      if (link.nc) subscribeOn(link, subject);
      return true;
    },
    publish(id, subject, reply, data) {
      const link = byId(id);
      if (!link || !link.nc || link.closed) return false;
      try {
        link.nc.publish(subject, data, reply ? { reply } : undefined);
        return true;
      } catch (e) {
        return false;
      }
    },
    /// What arrived since the last call, oldest first.
    take(id) {
      const link = byId(id);
      if (!link) return [];
      const events = link.events;
      link.events = [];
      return events;
    },
    close(id) {
      const link = byId(id);
      if (!link) return;
      link.closed = true;
      links.delete(id);
      if (link.nc) link.nc.close().catch(() => {});
    },
    /// How many links are open (tests).
    count: () => links.size,
    /// A new player's key pair, from the client's nkeys library: [seed, public key].
    newUserKey() {
      const pair = globalThis.natsClient.createUser();
      const answer = [new TextDecoder().decode(pair.getSeed()), pair.getPublicKey()];
      pair.clear(); // the seed lives on only in the player's credentials file
      return answer;
    },
  };
  // The page's settings: ?online= the broker's WebSocket address (none: no online play), ?name=
  // the player's name, ?guest= where the guest's credentials are (a new player registers with
  // them); guestFile is where prepare() put them.
  const kGuestFile = "/tmp/guest.creds";
  const params = new URLSearchParams(location.search);
  online.settings = { url: params.get("online") || "", name: params.get("name") || "", guestFile: "" };
  /// Before the game starts: the guest's credentials fetched into a file of the page's memory.
  online.prepare = (done) => {
    const guest = params.get("guest");
    if (!online.settings.url || !guest) {
      done();
      return;
    }
    fetch(guest)
      .then((r) => {
        if (!r.ok) throw new Error("HTTP " + r.status);
        return r.text();
      })
      .then((text) => {
        FS.writeFile(kGuestFile, text);
        online.settings.guestFile = kGuestFile;
      })
      .catch((e) => console.warn("online: no guest credentials from " + guest + ": " + e))
      .finally(done);
  };
  globalThis.torvanelOnline = online;
})();
