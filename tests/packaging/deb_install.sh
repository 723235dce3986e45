#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a temporary root as dpkg would
# lay it out, and plays a level with the unpacked game headless: it must find its content beside
# itself, not in the source tree it was built from.
#   deb_install.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/airtime-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb=$(ls "$work"/pkg/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no .deb in $work/pkg"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libbullet libsqlite3 libepoxy fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib (Depends: $depends)"
done
[ "$(dpkg-deb -f "$deb" Package)" = airtime ] || fail "the package is not called airtime"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/airtime usr/bin/airtime-save usr/share/applications/airtime.desktop \
         usr/share/icons/hicolor/256x256/apps/airtime.png usr/share/airtime/content/catalog/cars.json \
         usr/share/airtime/content/levels/SS0_LV0.json usr/share/airtime/content/sounds/GamePlayMusic.wav; do
  [ -e "$root/$f" ] || fail "the package has no $f"
done
grep -q '^Exec=airtime$' "$root/usr/share/applications/airtime.desktop" || fail "the menu entry does not start airtime"

log="$work/game.log"
status=0
env -u AIRTIME_CONTENT -u DISPLAY SDL_AUDIODRIVER=dummy "$root/usr/bin/airtime" --headless --autoplay --levels 1 \
  --data-dir "$work/data" --log-file "$log" --quiet || status=$?
[ "$status" -eq 0 ] || { tail -20 "$log" >&2 || true; fail "the unpacked game exited with $status"; }
grep -q "Reading the game's content from $root/usr/share/airtime/content" "$log" \
  || { grep "\[Content\]" "$log" >&2 || true; fail "the unpacked game did not read its own content"; }
"$root/usr/bin/airtime-save" --help >/dev/null 2>&1 || fail "the unpacked save tool does not start"
echo "the package installs and plays: $(basename "$deb")"
