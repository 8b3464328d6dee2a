# Sourced by run.sh and test.sh: installs the Debian packages a build needs when some are
# missing, so that the two commands work on a fresh machine. Nothing is done when all are there.
LOGVANE_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libncurses-dev libtomlplusplus-dev
    libasound2-dev libhamlib-dev libsndfile1-dev libnats-dev libcurl4-openssl-dev)
LOGVANE_TEST_PACKAGES=("${LOGVANE_BUILD_PACKAGES[@]}" libgtest-dev libgmock-dev
    libbenchmark-dev tmux libvterm-dev libhamlib-utils cwdaemon groff-base faketime nats-server
    python3 chromium)

# ensure_packages NAME...: installs those of NAME that are not installed, as root or through
# sudo; says what to run and fails when neither is possible.
ensure_packages() {
    local missing=() name
    command -v dpkg-query >/dev/null || return 0  # not a Debian system: the build says what it lacks
    for name in "$@"; do
        dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed' ||
            missing+=("$name")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    if [[ $(id -u) != 0 ]]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages; install them with: apt-get install ${missing[*]}" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    echo "Installing the missing packages: ${missing[*]}" >&2
    "${sudo[@]}" apt-get update &&
        DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
            "${missing[@]}" || {
        echo "Could not install: ${missing[*]}" >&2
        return 1
    }
}
