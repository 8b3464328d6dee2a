#!/usr/bin/env bash
# Times every command of logvane-export on a log of 1,000,000 contacts (1,000,000 distinct calls)
# against its floor, a one-pass streaming export made of the program's own pieces
# (bench/export_floor.cpp):
# wall time and peak memory (VmHWM as /usr/bin/time gives it), the best of N runs each.
#   scripts/measure_export.sh [N] [EXPORT]   (EXPORT: another logvane-export to time, for a before)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LOGVANE_MEASURE_BUILD:-$root/build-measure}
runs=${1:-5}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target logvane-export logvane_export_floor >/dev/null
export_bin=${2:-$build/src/logvane-export}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bench/logvane_export_floor" make "$folder" 1000000

# The best wall time and the lowest peak of `runs` runs of a command, output to /dev/null.
best() {
    local wall=999999 peak=999999999
    for _ in $(seq "$runs"); do
        read -r w m < <(/usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -1)
        wall=$(echo "$w $wall" | awk '{print ($1 < $2) ? $1 : $2}')
        peak=$((m < peak ? m : peak))
    done
    echo "$wall $peak"
}

read -r floor_s floor_kb < <(best "$build/bench/logvane_export_floor" cabrillo "$folder/TEST")
printf "%-10s %9s %9s   %s\n" what "wall s" "peak MiB" "against the floor"
printf "%-10s %9s %9.1f\n" floor "$floor_s" "$(echo "$floor_kb/1024" | bc -l)"
for command in cabrillo adif summary check report history; do
    args=(--start 2026-11-07 --mode CW "$folder/TEST")
    case $command in
        summary | check) args=(--start 2026-11-07 "$folder/TEST") ;;
        report) args=(--start 2026-11-07 "$folder/TEST" -o "$folder/report.html") ;;
        history) args=("$folder/TEST") ;;
    esac
    read -r s kb < <(best "$export_bin" "$command" "${args[@]}")
    printf "%-10s %9s %9.1f   time %.2fx, memory %.2fx\n" "$command" "$s" \
        "$(echo "$kb/1024" | bc -l)" "$(echo "$s/$floor_s" | bc -l)" "$(echo "$kb/$floor_kb" | bc -l)"
done
