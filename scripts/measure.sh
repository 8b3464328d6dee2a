#!/usr/bin/env bash
# Builds an optimised tree in build-measure/ and prints the performance figures, each against
# its floor: the real program under a pseudo-terminal (resume, memory per contact and peak,
# wake-ups and CPU while idle, commit latency, system calls and writes to the terminal per key
# and per commit), then the sending figures and the benchmarks of resume, commit and an edit.
#   scripts/measure.sh [--runs N] [--idle-seconds S]
#     N: starts per resume figure, best one kept (default 5); S: the idle watch (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LOGVANE_MEASURE_BUILD:-$root/build-measure}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target logvane logvane_measure logvane_measure_sending logvane_resume_bench \
    logvane_commit_bench logvane_edit_bench logvane_edit_floor >/dev/null

echo "== the real program under a pseudo-terminal"
"$build/tests/reliability/logvane_measure" "$build/src/logvane" "$@"
echo
echo "== sending: message key to first datagram, key to screen while a message goes out"
"$build/tests/reliability/logvane_measure_sending" "$build/src/logvane"
echo
echo "== resume: loader against reading and parsing the file"
"$build/bench/logvane_resume_bench" --benchmark_min_time=0.5 2>/dev/null | grep -vE "^-|^Run|^\*\*\*"
echo
echo "== commit: its durable writes against the bare fsyncs"
"$build/bench/logvane_commit_bench" --benchmark_min_time=0.5 2>/dev/null | grep -vE "^-|^Run|^\*\*\*"
echo
echo "== edit of a 100,000-contact log against writing it once; a move of the browse"
"$build/bench/logvane_edit_bench" 2>/dev/null | grep -vE "^-|^Run|^\*\*\*"
