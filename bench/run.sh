#!/usr/bin/env bash
# Builds every benchmark in Release mode into build-rel and runs each of them. Each
# benchmark prints one line per case: "<case> ours=<s> ref=<s> ratio=<ours/ref>".
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Its own tree: build/bench is already the bench folder of the Debug tree in build/.
out="$root/build-rel"
"$root/scripts/install-deps.sh"
# The thumbnail benchmark compares with djpeg.
if ! command -v djpeg >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libjpeg-turbo-progs
fi

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
for src in "$root"/bench/bench_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
done
cmake --build "$out" -j2 --target "${targets[@]}" >/dev/null

for exe in "$out"/bench/bench_*; do
    [[ -x "$exe" && -f "$exe" ]] || continue
    "$exe"
done
