#!/usr/bin/env bash
# Builds and runs every test in build/ with warnings as errors, runs them there once more on a
# clock set to an awkward instant, then builds and runs them in build-asan/ with the address and
# undefined-behaviour sanitizers. Everything printed also goes to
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

# The whole suite again with every process's clock starting 30 seconds before local midnight at
# the end of a month, in a zone on daylight saving time whose date is already a day on in UTC,
# a week before the contest: a test that reads the machine's clock instead of a fixed one
# fails here at once rather than at some hour of some day. Each process starts at that instant
# and its clock runs on; the monotonic clock is left alone, so timeouts keep working.
awkward_clock_tests() {
    local dir=$1 library
    library=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1)
    if [[ -z $library ]]; then
        echo "libfaketime is not installed (Debian package faketime)"
        return 1
    fi
    echo "The clock of every test starts at 2026-10-31 23:59:30 CDT (2026-11-01 04:59:30 UTC)."
    LD_PRELOAD=$library FAKETIME="@2026-10-31 23:59:30" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        TZ=CST6CDT,M3.2.0,M11.1.0 tests "$dir"
}

# One build folder: configure, build, run every test (with `awkward`, twice).
suite() {
    local dir=$1 awkward=$2
    shift 2
    local tag=${dir##*/}
    stage "$tag: configure" configure_build "$dir" -DLOGVANE_WERROR=ON "$@" &&
        stage "$tag: build" cmake --build "$dir" -j "$LOGVANE_JOBS" || return 1
    stage "$tag: tests" tests "$dir"
    [[ -z $awkward ]] || stage "$tag: tests on an awkward clock" awkward_clock_tests "$dir"
}

main() {
    suite "$LOGVANE_ROOT/build" awkward
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$LOGVANE_ROOT/tests/lsan.supp:print_suppressions=0} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        suite "$LOGVANE_ROOT/build-asan" "" -DLOGVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

    echo
    if ((${#failed[@]})); then
        echo "FAILED: ${failed[*]} (the whole log is in $log)"
        return 1
    fi
    echo "All tests passed in the normal build, on the awkward clock and in the sanitizer build (log: $log)."
}

mkdir -p "$LOGVANE_ROOT/build"
log=$LOGVANE_ROOT/build/test.log
main 2>&1 | tee "$log"
exit "${PIPESTATUS[0]}"
