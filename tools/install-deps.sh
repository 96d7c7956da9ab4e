#!/usr/bin/env bash
# Installs the Debian packages a purpose needs; only what is missing is installed.
#
#   tools/install-deps.sh run    what building and running the game needs (make run, make build)
#   tools/install-deps.sh test   that and what the tests, the linters, the fuzzers and the
#                                benchmarks need (make test, make lint, make fuzz, make bench)
#   tools/install-deps.sh peers  that and the peer engine the benchmarks compare with (make bench-peers)
#   tools/install-deps.sh web    what the browser's build and its tests need (make web): emscripten,
#                                Chromium, and a deb-src entry for the libraries' source packages
#
# apt's own output goes to the log (DEPS_LOG, default build/install-deps.log); the terminal gets one
# line. Root uses apt-get directly, others go through sudo.
set -euo pipefail

# Building and running: the toolchain (the build compiles the tests too, hence GoogleTest), the
# libraries, the fonts of the 16 languages, SDL for the window and the sound, and what the asset
# generator paints and plays the pictures and sounds with; online play's client library, libsodium
# for its keys and signatures, the broker that tools/online-local.sh and the relay tests run, and
# the openssl program with which the script makes the authority and certificate for TLS (--tls).
RUN_PACKAGES=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev
  libpugixml-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev
  libpng-dev libwebp-dev libfreetype-dev libharfbuzz-dev libicu-dev zlib1g-dev
  fonts-dejavu-core fonts-droid-fallback fonts-nanum fonts-thai-tlwg fonts-lohit-deva
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  sox libsox-fmt-all fluidsynth fluid-soundfont-gm python3 python3-pil
  ca-certificates
  libnats-dev nats-server libsodium-dev openssl
)
# The rest of the tests: the JVM for the host boundary, a private X server and a mouse for the
# window test, clang for libFuzzer, the format and lint tools, the benchmarks.
TEST_PACKAGES=(
  libbenchmark-dev
  openjdk-17-jdk-headless
  xvfb xdotool
  clang libclang-rt-14-dev clang-format clang-tidy
  webp librsvg2-bin python3-cryptography
)
# The peer engine of bench/peers: Godot 3's headless server.
PEER_PACKAGES=(godot3-server)
# The browser's build: emscripten (its JavaScript optimiser needs acorn), the libraries' sources
# (apt-get source, tools/web/build-deps.sh), fontTools for the packed fonts, the broker the page plays online through, and the
# headless Chromium the page's tests run in.
WEB_PACKAGES=(emscripten node-acorn nats-server chromium python3 python3-fonttools ca-certificates)

purpose="${1:-test}"
case "$purpose" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  peers) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${PEER_PACKAGES[@]}") ;;
  web)
    PACKAGES=("${WEB_PACKAGES[@]}")
    # npm installs the page's broker client and its tests' driver (npm ci); Debian's nodejs comes
    # without it, a node of another origin may bring its own.
    command -v npm > /dev/null || PACKAGES+=(npm)
    ;;
  *)
    echo "usage: $0 run|test|peers|web" >&2
    exit 2
    ;;
esac

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The source packages the browser's build compiles come from Debian's own archive: a deb-src entry
# for the suites the machine already uses, added once.
if [ "$purpose" = web ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  src=/etc/apt/sources.list.d/torvanel-deb-src.sources
  suites=$(. /etc/os-release && echo "$VERSION_CODENAME ${VERSION_CODENAME}-updates")
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$suites" | $SUDO tee "$src" > /dev/null
  echo "deps: added $src; apt-get update"
  $SUDO apt-get update > /dev/null 2>&1 || true
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cd "$(dirname "$0")/.."
log="${DEPS_LOG:-build/install-deps.log}"
mkdir -p "$(dirname "$log")"
printf 'deps: installing for %s: %s ... ' "$purpose" "${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
{
  echo "== $(date -u '+%Y-%m-%d %H:%M:%S') installing for $purpose: ${missing[*]}"
  $SUDO apt-get update && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
} >> "$log" 2>&1 || {
  echo "failed; apt's output is in $log:"
  tail -n 15 "$log" >&2
  exit 1
}
echo "done (apt's output: $log)"
