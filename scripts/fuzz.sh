#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz-clang/ and runs each for a bounded time:
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Every library the targets link is instrumented too. The seeds in tests/fuzz/corpus/ are copied
# into the build folder, so the runs never write into the sources. Exits non-zero when a build
# fails or any target finds a crash, a leak, undefined behaviour or a broken property; the input
# that did it is left in build-fuzz-clang/fuzz-artifacts/.
set -uo pipefail
source "$(dirname "$0")/configure.sh"

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "usage: $0 [SECONDS_PER_TARGET]" >&2
    exit 2
fi
dir=$LOGVANE_ROOT/build-fuzz-clang
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

configure_build "$dir" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitizers -fno-omit-frame-pointer" \
    -DLOGVANE_FUZZ=ON -DLOGVANE_TESTS=ON -DLOGVANE_BENCH=OFF -DLOGVANE_WERROR=ON || exit 1
cmake --build "$dir" -j "$LOGVANE_JOBS" --target fuzz_targets || exit 1

rm -rf "$dir/fuzz-artifacts"
mkdir -p "$dir/fuzz-artifacts"
failed=()
for seeds in "$LOGVANE_ROOT"/tests/fuzz/corpus/*/; do
    name=$(basename "$seeds")
    if [[ ! -x $dir/tests/fuzz/$name ]]; then
        echo "==== $name: no such target" >&2
        failed+=("$name")
        continue
    fi
    corpus=$dir/fuzz-corpus/$name
    mkdir -p "$corpus"
    cp -n "$seeds"/* "$corpus"/ 2>/dev/null
    echo "==== $name (${seconds}s)"
    if UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
        "$dir/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/fuzz-artifacts/$name-" "$corpus" \
        >"$dir/fuzz-artifacts/$name.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^Done' "$dir/fuzz-artifacts/$name.log"
        echo "==== $name: passed"
    else
        tail -n 40 "$dir/fuzz-artifacts/$name.log"
        echo "==== $name: FAILED (input in $dir/fuzz-artifacts/$name-*)"
        failed+=("$name")
    fi
done

if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All fuzz targets ran ${seconds}s each without a fault."
