#!/usr/bin/env bash
# Times logvane-export report on a generated 100,000-contact log from outside the program and
# prints the time and the page's size against their goals (under 1 s and under 1 MB).
#   scripts/time_report.sh [BUILD_DIR] [CONTACTS]
set -euo pipefail
build=${1:-build}
contacts=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tests/logvane_sample_contest" "$work/BIG" "$contacts" current
best=
for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$build/src/logvane-export" report "$work/BIG" --start 2026-11-07 --rules current \
        --no-config -o "$work/big.html"
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
done
bytes=$(stat -c %s "$work/big.html")
echo "report of $contacts contacts: best of 5 runs ${best} ms (goal under 1000 ms), page $bytes bytes (goal under 1048576)"
((best < 1000 && bytes < 1048576))
