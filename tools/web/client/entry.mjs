// What the page takes from the broker's JavaScript client: the WebSocket connection, the
// authenticator of a .creds file (its JWT, and the nonce signed with its seed), and the nkeys
// library that makes a new player's key pair. page/online.js uses them through `natsClient`.
import { credsAuthenticator, wsconnect } from "@nats-io/nats-core";
import { createUser } from "@nats-io/nkeys";

globalThis.natsClient = { wsconnect, credsAuthenticator, createUser };
