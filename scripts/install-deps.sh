#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the programs and the tests need, when any is missing.
set -euo pipefail

packages=(g++ cmake ninja-build ccache lld qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev
  qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libcurl4-openssl-dev nlohmann-json3-dev libzip-dev libqrencode-dev
  libespeak-ng-dev libhidapi-dev gettext libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev pkg-config
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core fontconfig qt6-translations-l10n
  # Japanese and Chinese glyphs
  fonts-noto-cjk
  # the country flags of the driver dialog
  famfamfam-flag-png)
if [ "${1:-}" = "--tests" ]; then
  # clang with libFuzzer builds and runs the decoder fuzz targets (tests/fuzz).
  packages+=(sqlite3 socat xvfb xauth clang libclang-rt-14-dev poppler-utils zbar-tools unzip jq
    libxml2-utils python3)
fi

# Arial and Tahoma show as Liberation Sans, Times New Roman as Liberation Serif, Courier New as Liberation Mono,
# Calibri as Carlito (same metrics), Verdana as DejaVu Sans, so text sizes do not depend on what else a machine has.
install_font_aliases() {
  local conf=/etc/fonts/conf.d/60-kolvar-aliases.conf
  local source_conf
  source_conf="$(dirname "$0")/../resources/fonts/60-kolvar-aliases.conf"
  cmp -s "$source_conf" "$conf" 2>/dev/null && return 0
  local run=()
  [ "$(id -u)" -ne 0 ] && run=(sudo)
  "${run[@]}" install -m 644 "$source_conf" "$conf" && fc-cache -f >/dev/null 2>&1 || true
}
trap install_font_aliases EXIT

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
