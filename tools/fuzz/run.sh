#!/bin/sh
# Fuzzes one of the game's readers for a number of seconds (default 120).
#
#   tools/fuzz/run.sh nrbf|level|progress|services [SECONDS]
#
#   nrbf      the save-file reader, round trip through the writer (seeded with a save written by
#             .NET's BinaryFormatter under Mono when mcs and mono are there)
#   level     the level files (seeded with the shipped ones)
#   progress  the progress record (seeded with a new and a played record)
#   services  the services settings (seeded with content/services.json and tools/services-fuzz/seeds,
#             with a dictionary of the settings' names)
#
# Every target shares one clang build in build-fuzz/ (FUZZ_BUILD_JOBS sets its parallelism,
# default 5). The corpus grows across runs in build-fuzz/TARGET-fuzz/corpus/; crashing inputs land
# in build-fuzz/TARGET-fuzz/findings/.
set -eu

usage="usage: run.sh nrbf|level|progress|services [SECONDS]"
target=${1:?$usage}
seconds=${2:-120}
case $target in nrbf|level|progress|services) ;; *) echo "unknown target $target; $usage" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
work=$build/$target-fuzz

command -v clang++ >/dev/null || { echo "clang++ is required (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAIRTIME_TESTS=OFF -DAIRTIME_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-5}" --target "${target}_fuzz"

mkdir -p "$work/corpus" "$work/findings"
extra=""
max_len=16384
case $target in
nrbf)
  if command -v mcs >/dev/null && command -v mono >/dev/null; then
    peer=$root/tests/nrbf/peer/SavePeer.cs
    mkdir -p "$work/peer"
    mcs -nologo -target:library -out:"$work/peer/Assembly-CSharp.dll" "$peer"
    mcs -nologo -define:SAVE_PEER_MAIN -r:"$work/peer/Assembly-CSharp.dll" -out:"$work/peer/SavePeer.exe" "$peer"
    mono "$work/peer/SavePeer.exe" write "$work/corpus/mono-gamedata.gd"
  else
    echo "mcs/mono not found: the corpus starts without a Mono-written save" >&2
  fi
  ;;
level)
  cp "$root"/content/levels/*.json "$work/corpus/"
  ;;
progress)
  printf '%s' '{"coin":0,"highestLevel":0,"currentLevel":0,"currentCar":0,"currentCharacter":0,"currentRampSeason":0,"cars":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true,"carColor":"","wheelID":0,"wheels":[]}],"characters":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true}],"modes":[{"id":1,"currentUnlockAmount":0,"isUnlocked":true}],"rampSeason":[{"id":0,"currentUnlockAmount":0,"isUnlocked":true,"totalStar":0,"highestLevel":0,"currentLevel":0,"levels":[]}],"jumpMode":{"highestLevel":0,"currentLevel":0}}' >"$work/corpus/new.json"
  printf '%s' '{"coin":4630,"highestLevel":3,"currentCar":2,"cars":[{"id":2,"currentUnlockAmount":-1500,"isUnlocked":true,"carColor":"#FF8800","wheelID":1,"wheels":[{"id":1,"currentUnlockAmount":0,"isUnlocked":true}]}],"rampSeason":[{"id":0,"isUnlocked":true,"totalStar":7,"highestLevel":3,"currentLevel":2,"levels":[{"levelID":1,"mainMission":{"missionType":1,"missionStar":3},"subMissions":[{"missionType":4,"missionStar":1}]}]}],"jumpMode":{"highestLevel":5,"currentLevel":4}}' >"$work/corpus/played.json"
  ;;
services)
  cp "$root/content/services.json" "$work/corpus/shipped-services.json"
  cp "$root"/tools/services-fuzz/seeds/*.json "$work/corpus/" 2>/dev/null || true
  extra="-dict=$root/tools/services-fuzz/settings.dict"
  max_len=8192
  ;;
esac

cd "$work"
# shellcheck disable=SC2086  # $extra is one option or none
"$build/bin/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
  $extra -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus"
