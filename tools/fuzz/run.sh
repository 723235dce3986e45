#!/bin/sh
# Fuzzes one of the game's text parsers for a number of seconds (default 120).
#
#   tools/fuzz/run.sh level|progress [SECONDS]
#
# Configures a separate clang build in build-fuzz/ (shared with tools/nrbf-fuzz), seeds the
# corpus (the shipped level files; a new and a played progress record) and runs libFuzzer. The
# corpus grows across runs in build-fuzz/TARGET-fuzz/corpus/; crashes land in
# build-fuzz/TARGET-fuzz/findings/.
set -eu

target=${1:?usage: run.sh level|progress [SECONDS]}
seconds=${2:-120}
case $target in level|progress) ;; *) echo "unknown target $target (level or progress)" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${NRBF_FUZZ_BUILD:-$root/build-fuzz}
work=$build/$target-fuzz

command -v clang++ >/dev/null || { echo "clang++ is required (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAIRTIME_TESTS=OFF -DAIRTIME_BENCH=OFF >/dev/null
cmake --build "$build" -j${FUZZ_BUILD_JOBS:-5} --target "${target}_fuzz"

mkdir -p "$work/corpus" "$work/findings"
if [ "$target" = level ]; then
  cp "$root"/content/levels/*.json "$work/corpus/"
else
  printf '%s' '{"coin":0,"highestLevel":0,"currentLevel":0,"currentCar":0,"currentCharacter":0,"currentRampSeason":0,"cars":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true,"carColor":"","wheelID":0,"wheels":[]}],"characters":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true}],"modes":[{"id":1,"currentUnlockAmount":0,"isUnlocked":true}],"rampSeason":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true,"totalStar":0,"highestLevel":0,"currentLevel":0,"levels":[]}],"jumpMode":{"highestLevel":0,"currentLevel":0}}' >"$work/corpus/new.json"
  printf '%s' '{"coin":4630,"highestLevel":3,"currentCar":2,"cars":[{"id":2,"currentUnlockAmount":-1500,"isUnlocked":true,"carColor":"#FF8800","wheelID":1,"wheels":[{"id":1,"currentUnlockAmount":0,"isUnlocked":true}]}],"rampSeason":[{"id":0,"isUnlocked":true,"totalStar":7,"highestLevel":3,"currentLevel":2,"levels":[{"levelID":1,"mainMission":{"missionType":1,"missionStar":3},"subMissions":[{"missionType":4,"missionStar":1}]}]}],"jumpMode":{"highestLevel":5,"currentLevel":4}}' >"$work/corpus/played.json"
fi

cd "$work"
"$build/bin/${target}_fuzz" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus"
