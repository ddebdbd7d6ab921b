#!/usr/bin/env bash
# Installs every Debian package the runner, its tools and its tests need.
# Idempotent: packages already present are left alone, and apt is only
# asked when something is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libx11-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libpcre3-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-noto-cjk
  libvorbisidec-dev libjson-c-dev libgif-dev libzip-dev libcurl4-openssl-dev
  vorbis-tools sox libopenal-dev
  libbox2d-dev
  libepoxy-dev clang lld libclang-rt-14-dev
  libffi-dev
  libutf8proc-dev
  libgl1-mesa-dri libegl-mesa0 libegl1 libgl-dev libegl-dev libgles-dev mesa-utils-bin
  xvfb xdotool
  python3 python3-websockets curl openssl
  tzdata faketime
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
