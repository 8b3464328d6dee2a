# Sourced by run.sh and test.sh: configure_build DIR [CMAKE OPTIONS...] sets up a build folder
# with Ninja when it is installed (and the folder is new), else with make.
configure_build() {
    local dir=$1
    shift
    local generator=()
    if [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null; then
        generator=(-G Ninja)
    fi
    cmake -S "$LOGVANE_ROOT" -B "$dir" "${generator[@]}" "$@"
}

LOGVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
LOGVANE_JOBS=$(nproc 2>/dev/null || echo 2)
