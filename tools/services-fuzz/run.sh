#!/bin/sh
# Fuzzes the services settings reader for a number of seconds (default 120).
#
#   tools/services-fuzz/run.sh [SECONDS]
#
# Configures a separate clang build in build-fuzz/ (shared with the other fuzz targets), seeds the
# corpus with the shipped content/services.json and runs libFuzzer with a dictionary of the
# settings' names. The corpus grows across runs in build-fuzz/services-fuzz/corpus/; findings land
# in build-fuzz/services-fuzz/findings/.
set -eu

seconds=${1:-120}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${SERVICES_FUZZ_BUILD:-$root/build-fuzz}
work=$build/services-fuzz

command -v clang++ >/dev/null || { echo "clang++ is required (apt-get install clang libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAIRTIME_TESTS=OFF -DAIRTIME_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-4}" --target services_fuzz

mkdir -p "$work/corpus" "$work/findings"
cp "$root/content/services.json" "$work/corpus/shipped-services.json"
cp "$root"/tools/services-fuzz/seeds/*.json "$work/corpus/" 2>/dev/null || true

cd "$work"
"$build/bin/services_fuzz" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 -timeout=10 \
  -dict="$root/tools/services-fuzz/settings.dict" -artifact_prefix="$work/findings/" -print_final_stats=1 \
  "$work/corpus"
