#!/usr/bin/env bash
# Installs what Airtime needs, builds it and starts the game: in a window when there is a
# display, otherwise the same game headless for a short run with its log on the console.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/airtime "$@"
else
  echo "play: no display found; running the game headless for 60 s of game time"
  exec build/bin/airtime --headless --seconds 60 "$@"
fi
