#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and UBSan) and runs each
# for a given time, growing the corpora under tests/fuzz/corpus. Without clang it says so and
# stops; the replay of the stored corpora runs in every ordinary build anyway.
#   tests/fuzz/run.sh [seconds per target, default 300] [target ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(namemapping inifile drivemap masks pcx tga pnm ani iconframe)
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: the fuzz targets are not built (corpus replay runs in CTest)."
  exit 0
fi
scripts/install-deps.sh
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DNORVANE_LIBFUZZER=ON >/dev/null
for t in "${targets[@]}"; do
  cmake --build build/fuzz --target "fuzz_$t"
done
export ASAN_OPTIONS=detect_leaks=0
for t in "${targets[@]}"; do
  corpus=tests/fuzz/corpus/$t
  mkdir -p "$corpus" "build/fuzz/findings/$t"
  echo "== $t for ${seconds}s"
  build/fuzz/tests/fuzz/"fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -artifact_prefix="build/fuzz/findings/$t/" "$corpus"
done
