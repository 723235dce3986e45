#!/usr/bin/env bash
# Installs what Airtime needs, builds it and starts the game: in a window when there is a
# display, otherwise the same game headless for a short run with its log on the console.
#
# The headless run plays on a temporary data folder (removed afterwards, unless --data-dir is
# given), so nobody answers consent or writes progress for the player's real profile unseen.
# AIRTIME_PLAY_NO_BUILD=1 skips installing and building (the build in $BUILD_DIR, default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${AIRTIME_PLAY_NO_BUILD:-}" != 1 ]; then
  bash scripts/install-deps.sh
  bash scripts/build.sh
fi
game=${BUILD_DIR:-build}/bin/airtime
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi
for arg in "$@"; do
  case $arg in --data-dir|--data-dir=*)
    echo "play: no display found; running the game headless for 60 s of game time"
    exec "$game" --headless --seconds 60 "$@" ;;
  esac
done
data=$(mktemp -d "${TMPDIR:-/tmp}/airtime-play.XXXXXX")
trap 'rm -rf "$data"' EXIT
echo "play: no display found; running the game headless for 60 s of game time on the temporary data folder $data"
"$game" --headless --seconds 60 --data-dir "$data" "$@"
