#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the asset generator need.
# Only what is missing is installed; root uses apt-get directly, others go through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev libjsoncpp-dev libcurl4-openssl-dev libssl-dev
  libpng-dev libwebp-dev libfreetype-dev zlib1g-dev
  fonts-dejavu-core fonts-droid-fallback fonts-nanum fonts-thai-tlwg fonts-lohit-deva
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  openjdk-17-jdk-headless
  xvfb xdotool
  clang libclang-rt-14-dev clang-format clang-tidy
  sox libsox-fmt-all fluidsynth fluid-soundfont-gm python3 python3-pil webp librsvg2-bin
  python3-cryptography ca-certificates
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
