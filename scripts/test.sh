#!/usr/bin/env bash
# Installs what Airtime needs, builds it and runs the whole test suite. The window tests run on a
# private virtual display when there is no display of one's own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then export DISPLAY=":$n"; else kill "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""; fi
    break
  done
fi
[ -n "${DISPLAY:-}" ] && export AIRTIME_DISPLAY_TESTS="${AIRTIME_DISPLAY_TESTS:-1}"

cd "${BUILD_DIR:-build}"
# Windows on one display take the focus from each other (and a game pauses when it loses it), so
# the window tests run one at a time after the rest.
window_tests='Window|Screenshot'
ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 -E "$window_tests"
ctest --output-on-failure -j 1 --timeout 600 -R "$window_tests"
