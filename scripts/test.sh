#!/usr/bin/env bash
# Builds and runs every test twice: in build/ with warnings as errors, then in build-asan/ with
# the address and undefined-behaviour sanitizers. Everything printed also goes to
# build/test.log; the last lines say which stage failed. Exits non-zero on any failure.
set -uo pipefail
source "$(dirname "$0")/configure.sh"
source "$(dirname "$0")/packages.sh"
ensure_packages "${LOGVANE_TEST_PACKAGES[@]}" || exit 1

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

# CTest shows nothing of a skipped test but its name: print the first line it wrote, its reason.
skip_reasons() {
    local dir=$1 summary=$2
    grep -oP '^\s*\d+ - \K\S+(?= \(Skipped\))' "$summary" | sort -u >"$dir/skipped-tests"
    awk -v list="$dir/skipped-tests" '
        BEGIN { while ((getline name < list) > 0) skipped[name] = 1 }
        /^"[^"]*" start time:/ { name = $1; gsub(/"/, "", name); out = ""; inside = 0; next }
        /^Output:$/ { inside = 1; getline; next }
        /^<end of output>$/ { inside = 0; if (name in skipped) print "  " name ": " out; next }
        inside && out == "" { out = $0 }
    ' "$dir/Testing/Temporary/LastTest.log"
}

tests() {
    local dir=$1
    ctest --test-dir "$dir" -j "$LOGVANE_JOBS" --output-on-failure --timeout 300 |
        tee "$dir/ctest-summary.log"
    local status=${PIPESTATUS[0]}
    local reasons
    reasons=$(skip_reasons "$dir" "$dir/ctest-summary.log")
    [[ -z $reasons ]] || printf 'Skipped tests and why:\n%s\n' "$reasons"
    return "$status"
}

# One build folder: configure, build, run every test.
suite() {
    local dir=$1
    shift
    local tag=${dir##*/}
    stage "$tag: configure" configure_build "$dir" -DLOGVANE_WERROR=ON "$@" &&
        stage "$tag: build" cmake --build "$dir" -j "$LOGVANE_JOBS" &&
        stage "$tag: tests" tests "$dir"
}

main() {
    suite "$LOGVANE_ROOT/build"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$LOGVANE_ROOT/tests/lsan.supp:print_suppressions=0} \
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
