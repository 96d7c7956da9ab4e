#!/usr/bin/env bash
# Online play on this machine: starts nats-server with a generated configuration and matchd on
# it, says what URL the players use, and runs until Ctrl-C (both stop then).
#
#   tools/online-local.sh [--port N] [--listen ADDR] [--tls [--san IP]...] [--dir DIR]
#
# --listen 127.0.0.1 (the default) keeps it on this machine; a LAN address serves the LAN, where
# --tls (a fresh authority and server certificate, with the listen address and each --san in it)
# keeps the traffic private: players then give the printed tls:// URL and --ca FILE.
# The passwords are made afresh each run and live only in DIR (default build/online-local).
# Local play: all players share one user, allowed every player subject; a production broker gives
# each player a token of its own, scoped to its own subjects.
set -euo pipefail
cd "$(dirname "$0")/.."

port=4222
listen=127.0.0.1
tls=0
sans=()
dir=build/online-local
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="$2"; shift 2 ;;
    --listen) listen="$2"; shift 2 ;;
    --tls) tls=1; shift ;;
    --san) sans+=("$2"); shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "online-local: unknown option $1" >&2; exit 2 ;;
  esac
done

nats_server=$(command -v nats-server || echo /usr/sbin/nats-server)
matchd=build/bin/matchd
[ -x "$nats_server" ] || { echo "online-local: no nats-server (bash tools/install-deps.sh)" >&2; exit 1; }
[ -x "$matchd" ] || { echo "online-local: no $matchd (make build)" >&2; exit 1; }

mkdir -p "$dir"
chmod 700 "$dir"
dir=$(cd "$dir" && pwd)
pw() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }
svc_pw=$(pw); sys_pw=$(pw); player_pw=$(pw)

scheme=nats
tls_block=""
if [ "$tls" = 1 ]; then
  scheme=tls
  san="IP:127.0.0.1,DNS:localhost"
  [ "$listen" != 127.0.0.1 ] && [ "$listen" != 0.0.0.0 ] && san="$san,IP:$listen"
  for s in "${sans[@]}"; do san="$san,IP:$s"; done
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=torvanel local authority" \
    -keyout "$dir/ca.key" -out "$dir/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=torvanel broker" \
    -keyout "$dir/server.key" -out "$dir/server.csr" 2>/dev/null
  printf 'subjectAltName=%s\n' "$san" > "$dir/san.ext"
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 30 -extfile "$dir/san.ext" -out "$dir/server.pem" 2>/dev/null
  tls_block="tls { cert_file: \"$dir/server.pem\", key_file: \"$dir/server.key\" }"
fi

cat > "$dir/nats.conf" <<CONF
listen: $listen:$port
$tls_block
accounts {
  SYS { users = [ {user: sys, password: "$sys_pw"} ] }
  TV {
    users = [
      {user: matchd, password: "$svc_pw", permissions: {publish: {allow: ["tv.p.>"]}, subscribe: {allow: ["tv.in.*.>"]}}}
      {user: player, password: "$player_pw", permissions: {publish: {allow: ["tv.in.*.>"]}, subscribe: {allow: ["tv.p.>"]}}}
    ]
  }
}
system_account: SYS
CONF
host=$listen
[ "$host" = 0.0.0.0 ] && host=127.0.0.1
cat > "$dir/matchd.conf" <<CONF
url = $scheme://matchd:$svc_pw@$host:$port
system_url = $scheme://sys:$sys_pw@$host:$port
CONF
[ "$tls" = 1 ] && echo "ca_file = $dir/ca.pem" >> "$dir/matchd.conf"
chmod 600 "$dir"/*.conf

"$nats_server" -c "$dir/nats.conf" > "$dir/nats.log" 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null; wait $broker 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 50); do grep -q "Server is ready" "$dir/nats.log" && break; sleep 0.1; done
grep -q "Server is ready" "$dir/nats.log" || { cat "$dir/nats.log" >&2; exit 1; }

url="$scheme://player:$player_pw@$host:$port"
echo "online-local: broker on $scheme://$listen:$port (log: $dir/nats.log)"
echo "online-local: players connect with --online $url"
[ "$tls" = 1 ] && echo "online-local: and --ca $dir/ca.pem"
echo "$url" > "$dir/player-url"
"$matchd" --config "$dir/matchd.conf"
