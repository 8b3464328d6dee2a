#!/usr/bin/env bash
# Builds logvane and logvane-export, then starts logvane in the current folder, where its log
# files are kept:
#   scripts/run.sh [OPTIONS] [DataFile [offset]]      e.g. scripts/run.sh FIELD 5
# The build's output goes to build/run-build.log and is shown only when the build fails.
set -euo pipefail
source "$(dirname "$0")/configure.sh"
source "$(dirname "$0")/packages.sh"
ensure_packages "${LOGVANE_BUILD_PACKAGES[@]}" >&2 || exit 1

build=$LOGVANE_ROOT/build
mkdir -p "$build"
log=$build/run-build.log
if ! { configure_build "$build" &&
    cmake --build "$build" --target logvane logvane-export -j "$LOGVANE_JOBS"; } >"$log" 2>&1
then
    cat "$log" >&2
    echo "scripts/run.sh: the build failed; its output is above and in $log" >&2
    exit 1
fi
exec "$build/src/logvane" "$@"
