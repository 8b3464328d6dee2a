#!/usr/bin/env bash
# Builds and runs every test twice: in build/ with warnings as errors, then in build-asan/ with
# the address and undefined-behaviour sanitizers. Everything printed also goes to
# build/test.log; the last lines say which stage failed. Exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/configure.sh"

failed=()
stage() {
    local name=$1
    shift
    echo
    echo "==== $name ($(date '+%H:%M:%S'))"
    if "$@"; then
        echo "==== $name: passed"
    else
        echo "==== $name: FAILED"
        failed+=("$name")
        return 1
    fi
}

# One build folder: configure, build, run every test.
suite() {
    local dir=$1
    shift
    local tag=${dir##*/}
    stage "$tag: configure" configure_build "$dir" -DLOGVANE_WERROR=ON "$@" &&
        stage "$tag: build" cmake --build "$dir" -j "$LOGVANE_JOBS" &&
        stage "$tag: tests" ctest --test-dir "$dir" -j "$LOGVANE_JOBS" --output-on-failure \
            --timeout 300
}

main() {
    suite "$LOGVANE_ROOT/build"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        suite "$LOGVANE_ROOT/build-asan" -DLOGVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

    echo
    if ((${#failed[@]})); then
        echo "FAILED: ${failed[*]} (the whole log is in $log)"
        return 1
    fi
    echo "All tests passed in the normal and the sanitizer build (log: $log)."
}

mkdir -p "$LOGVANE_ROOT/build"
log=$LOGVANE_ROOT/build/test.log
main 2>&1 | tee "$log"
exit "${PIPESTATUS[0]}"
