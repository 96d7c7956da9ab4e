#!/usr/bin/env bash
# Online play on this machine: a deployment's keys, nats-server in operator mode and matchd on it;
# says what players connect with, and runs until Ctrl-C (both stop then).
#
#   tools/online-local.sh [--port N] [--ws-port N] [--listen ADDR] [--tls [--san IP]...] [--dir DIR]
#   tools/online-local.sh --write-only DIR [--port N] [--listen ADDR] [--tls [--san IP]...]
#   tools/online-local.sh --revoke PLAYER [--dir DIR]
#
# DIR (default build/online-local, mode 0700) keeps the operator, the game's account and its
# signing key, the system account, and the credentials of the service, of the broker's notices and
# of the guest (matchd --make-keys; made once, kept from run to run so that players' credentials
# stay good), then nats.conf and matchd.conf. --write-only writes them and starts nothing, so that
# other tools and tests can start the same set-up themselves.
# Players connect with the printed URL and --guest DIR/guest.creds: at the first sign-in a player
# registers and keeps credentials of its own (allowed only its own subjects) in its writable
# directory. --listen 127.0.0.1 (the default) keeps it on this machine; a LAN address serves the
# LAN, where --tls keeps the traffic private (openssl makes an authority, kept in DIR from run to
# run, and each run a server certificate from it with the listen address and each --san in it):
# players then give the tls:// URL and --ca DIR/ca.pem.
# --ws-port is the port of the broker's WebSocket listener, for the game in a browser (ws://, or
# wss:// with --tls and the same certificate); by default the broker picks a free one and the
# script says which.
# --revoke refuses a player from then on: its users go into the account's JWT and the running
# broker reloads it.
set -euo pipefail
cd "$(dirname "$0")/.."

port=4222
ws_port=""
listen=127.0.0.1
tls=0
sans=()
dir=build/online-local
write_only=0
revoke=""
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --ws-port) ws_port="$2"; shift 2 ;;
    --listen) listen="$2"; shift 2 ;;
    --tls) tls=1; shift ;;
    --san) sans+=("$2"); shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --write-only) dir="$2"; write_only=1; shift 2 ;;
    --revoke) revoke="$2"; shift 2 ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) echo "online-local: unknown option $1" >&2; exit 2 ;;
  esac
done

nats_server=$(command -v nats-server || echo /usr/sbin/nats-server)
matchd=${MATCHD:-build/bin/matchd}  # another build's with MATCHD=PATH
[ -x "$nats_server" ] || { echo "online-local: no nats-server (bash tools/install-deps.sh)" >&2; exit 1; }
[ -x "$matchd" ] || { echo "online-local: no $matchd (make build)" >&2; exit 1; }

if [ -n "$revoke" ]; then
  "$matchd" --revoke "$revoke" --keys "$dir"
  if [ -s "$dir/nats.pid" ] && kill -0 "$(cat "$dir/nats.pid")" 2>/dev/null; then
    kill -HUP "$(cat "$dir/nats.pid")"
    echo "online-local: the broker reloaded its accounts"
  fi
  exit 0
fi

mkdir -p "$dir"
chmod 700 "$dir"
dir=$(cd "$dir" && pwd)
{ [ -s "$dir/operator.nk" ] && [ -s "$dir/guests.nk" ]; } || "$matchd" --make-keys "$dir"

scheme=nats
tls_block=""
if [ "$tls" = 1 ]; then
  scheme=tls
  san="IP:127.0.0.1,DNS:localhost"
  [ "$listen" != 127.0.0.1 ] && [ "$listen" != 0.0.0.0 ] && san="$san,IP:$listen"
  for s in "${sans[@]}"; do san="$san,IP:$s"; done
  command -v openssl > /dev/null || { echo "online-local: --tls needs openssl (bash tools/install-deps.sh)" >&2; exit 1; }
  # openssl's progress and errors go to a log of the directory; a failure says where.
  ssl() { openssl "$@" 2>> "$dir/openssl.log" || { echo "online-local: openssl failed (see $dir/openssl.log)" >&2; exit 1; }; }
  # The authority is made once and kept, as the keys are, so that the ca.pem handed to players
  # stays good from run to run; a new one only when it is missing or has less than a week left.
  if ! { [ -s "$dir/ca.key" ] && [ -s "$dir/ca.pem" ] &&
         openssl x509 -checkend 604800 -noout -in "$dir/ca.pem" > /dev/null 2>&1; }; then
    ssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj "/CN=torvanel local authority" \
      -keyout "$dir/ca.key" -out "$dir/ca.pem"
  fi
  # The broker's certificate anew each run, for this run's addresses.
  ssl req -newkey rsa:2048 -nodes -subj "/CN=torvanel broker" \
    -keyout "$dir/server.key" -out "$dir/server.csr"
  printf 'subjectAltName=%s\n' "$san" > "$dir/san.ext"
  ssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 30 -extfile "$dir/san.ext" -out "$dir/server.pem"
  chmod 600 "$dir/ca.key" "$dir/server.key"
  tls_block="tls { cert_file: \"$dir/server.pem\", key_file: \"$dir/server.key\" }"
fi

[ -n "$ws_port" ] || ws_port=-1
if [ "$tls" = 1 ]; then
  ws_block="websocket { listen: \"$listen:$ws_port\", $tls_block }"
else
  ws_block="websocket { listen: \"$listen:$ws_port\", no_tls: true }"
fi

cat > "$dir/nats.conf" <<CONF
listen: $listen:$port
pid_file: "$dir/nats.pid"
$tls_block
$ws_block
include ./broker.conf
CONF
host=$listen
[ "$host" = 0.0.0.0 ] && host=127.0.0.1
url="$scheme://$host:$port"
cat > "$dir/matchd.conf" <<CONF
url = $url
credentials = $dir/matchd.creds
system_url = $url
system_credentials = $dir/notices.creds
keys_dir = $dir
CONF
[ "$tls" = 1 ] && echo "ca_file = $dir/ca.pem" >> "$dir/matchd.conf"
chmod 600 "$dir"/*.conf
echo "$url" > "$dir/player-url"
if [ "$write_only" = 1 ]; then
  echo "online-local: the set-up is in $dir (nats.conf, matchd.conf, guest.creds)"
  exit 0
fi

"$nats_server" -c "$dir/nats.conf" > "$dir/nats.log" 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null; wait $broker 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do grep -q "Server is ready" "$dir/nats.log" && break; sleep 0.1; done
grep -q "Server is ready" "$dir/nats.log" || { cat "$dir/nats.log" >&2; exit 1; }

ws_url=$(sed -nE 's/.*Listening for websocket clients on (wss?:\/\/[^ ]+).*/\1/p' "$dir/nats.log" | head -n 1)
echo "online-local: broker on $scheme://$listen:$port, WebSocket on $ws_url (log: $dir/nats.log)"
echo "online-local: players connect with --online $url --guest $dir/guest.creds"
[ "$tls" = 1 ] && echo "online-local: and --ca $dir/ca.pem"
"$matchd" --config "$dir/matchd.conf"
