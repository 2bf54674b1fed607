#!/usr/bin/env bash
# Set up, build the program, install it into the pharmacy's program folder
# (~/Hengyu, or $HENGYU_HOME) and start it from there (under Xvfb when there is
# no display).
set -euo pipefail
HENGYU_HOME="$(realpath -m "${HENGYU_HOME:-$HOME/Hengyu}")"
export HENGYU_HOME
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target hengyu
scripts/install.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$HENGYU_HOME/Hengyu"
fi
exec "$HENGYU_HOME/Hengyu"
