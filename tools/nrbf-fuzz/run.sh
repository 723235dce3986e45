#!/bin/sh
# Fuzzes the save-file reader for a number of seconds (default 120).
#
#   tools/nrbf-fuzz/run.sh [SECONDS]
#
# Configures a separate clang build in build-fuzz/, seeds the corpus with a save written by .NET's
# BinaryFormatter (Mono; skipped when mcs or mono is missing) and runs libFuzzer. The corpus
# grows across runs in build-fuzz/nrbf-fuzz/corpus/; crashes land in build-fuzz/nrbf-fuzz/findings/.
set -eu

seconds=${1:-120}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${NRBF_FUZZ_BUILD:-$root/build-fuzz}
work=$build/nrbf-fuzz

command -v clang++ >/dev/null || { echo "clang++ is required (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAIRTIME_TESTS=OFF -DAIRTIME_BENCH=OFF >/dev/null
cmake --build "$build" -j${FUZZ_BUILD_JOBS:-5} --target nrbf_fuzz

mkdir -p "$work/corpus" "$work/findings" "$work/peer"
if command -v mcs >/dev/null && command -v mono >/dev/null; then
  peer=$root/tests/nrbf/peer/SavePeer.cs
  mcs -nologo -target:library -out:"$work/peer/Assembly-CSharp.dll" "$peer"
  mcs -nologo -define:SAVE_PEER_MAIN -r:"$work/peer/Assembly-CSharp.dll" -out:"$work/peer/SavePeer.exe" "$peer"
  mono "$work/peer/SavePeer.exe" write "$work/corpus/mono-gamedata.gd"
else
  echo "mcs/mono not found: the corpus starts without a Mono-written save" >&2
fi

cd "$work"
"$build/bin/nrbf_fuzz" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus"
