#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Asks apt only when something is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-sqlite qt6-charts-dev libgl-dev
  libsqlite3-dev sqlite3 libssl-dev
  fonts-noto-cjk fonts-wqy-microhei
  xvfb xauth openbox x11-utils
  poppler-utils
  # printing goes through libcups; the printing test runs a CUPS scheduler of its own with the generic PDF driver
  libcups2-dev cups-daemon cups-client cups-filters
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
