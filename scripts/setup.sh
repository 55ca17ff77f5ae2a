#!/usr/bin/env bash
# Installs the Debian packages the build needs (skipped when present), then
# configures and builds the program and its tests into build/ (only the targets
# of TAVRIN_BUILD_TARGETS when that is set).
# Sourced by run.sh and test.sh; may also be run on its own.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TAVRIN_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n libqt6sql6-psql libgl-dev
  qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev
  libsodium-dev libpq-dev
  libxlsxwriter-dev libzip-dev libpugixml-dev python3-docx libfreexl-dev python3-xlwt
  libzint-dev qt6-image-formats-plugins poppler-utils unrtf python3-openpyxl
  libgmime-3.0-dev libcurl4-openssl-dev python3-aiosmtpd openssl
  liblinphone-dev sip-tester
  postgresql-15 postgresql-contrib tzdata
  fonts-dejavu-core fonts-liberation2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != *"install ok installed"* ]]; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${TAVRIN_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# TAVRIN_BUILD_TARGETS (set by run.sh) builds only the targets named there
targets=()
for t in ${TAVRIN_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
