# Drives the real logvane binary in a private tmux server at 80 x 25: start it, send keys, read
# the screen. Source it from a test script; call e2e_setup with the binary first.
#
#   e2e_setup /path/to/logvane      fresh temporary folder and tmux server; skips without tmux
#   e2e_start ARGS...               runs logvane ARGS in the folder, in an 80 x 25 pane (the
#                                   user's own logvane.toml is out of its reach)
#   e2e_keys KEY...                 tmux send-keys names: F1, BSpace, Enter, Escape, C-a, "text"
#   e2e_type TEXT / e2e_answer TEXT literal text / literal text then Enter
#   e2e_wait_for ROW TEXT           waits until row ROW (1..25) contains TEXT
#   e2e_row ROW / e2e_screen        the text of a row / of the whole pane
#   e2e_expect_at ROW COL TEXT      TEXT starts at column COL of row ROW
#   e2e_wait_exit                   waits for the program to end; prints its exit status
#   e2e_quit                        F10, Y, the summary, a key; fails unless the status is 0
#   e2e_stderr                      what the program wrote on standard error
#   e2e_colour_at ROW TEXT          the SGR foreground code (37, 97, ...) in force at TEXT
# Every failed expectation prints the screen and exits 1.

E2E_TIMEOUT=${E2E_TIMEOUT:-10}

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    e2e_screen >&2 || true
    echo "---- stderr ----" >&2
    e2e_stderr >&2 || true
    echo "----------------" >&2
    exit 1
}

e2e_cleanup() {
    if [[ -n ${E2E_SOCKET:-} ]]; then
        tmux -S "$E2E_SOCKET" kill-server 2>/dev/null || true
    fi
    if [[ -n ${E2E_DIR:-} && -d $E2E_DIR ]]; then
        rm -rf -- "$E2E_DIR"
    fi
}

e2e_setup() {
    E2E_BINARY=$(realpath "$1")
    if ! command -v tmux >/dev/null; then
        echo "tmux is not installed; skipping" >&2
        exit 77
    fi
    [[ -x $E2E_BINARY ]] || { echo "no program at $1" >&2; exit 1; }
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/logvane-e2e.XXXXXX")
    E2E_SOCKET=$E2E_DIR/tmux.sock
    E2E_WORK=$E2E_DIR/work
    mkdir -p "$E2E_WORK"
    trap e2e_cleanup EXIT
    # No status line (it would take a row), the pane stays after the program ends, and the
    # terminal type is one whose function keys ncurses knows.
    cat >"$E2E_DIR/tmux.conf" <<'CONF'
set -g status off
set -g remain-on-exit on
set -g default-terminal tmux-256color
CONF
}

# Quotes arguments for the shell that the pane runs.
e2e_quote() {
    local out="" a
    for a in "$@"; do out+=" $(printf '%q' "$a")"; done
    printf '%s' "$out"
}

e2e_start() {
    local command
    # The program runs on a fixed clock that then ticks on, so no figure depends on the hour
    # the test happens to run at: 20:15 local, in US Central standard time (CST6, without
    # summer time; the zone every pane gets, which the offset 6 of the tests agrees with)
    # unless E2E_CLOCK and E2E_TZ say otherwise.
    # The library is preloaded by env, so the pane's process is the program itself. The
    # monotonic clock stays the kernel's: the program's timed waits on it are not faked.
    local faketime_lib
    faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n 1)
    [[ -n $faketime_lib ]] || e2e_fail "libfaketime is not installed (Debian package faketime)"
    command="cd $(printf '%q' "$E2E_WORK") && env LD_PRELOAD=$(printf '%q' "$faketime_lib")"
    command+=" FAKETIME=$(printf '%q' "@${E2E_CLOCK:-2026-11-07 20:15:00}") FAKETIME_DONT_FAKE_MONOTONIC=1"
    command+=" ASAN_OPTIONS=$(printf '%q' "${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")"
    command+=" $(printf '%q' "$E2E_BINARY")$(e2e_quote "$@")"
    command+=" 2> $(printf '%q' "$E2E_DIR/stderr"); echo \$? > $(printf '%q' "$E2E_DIR/status")"
    rm -f "$E2E_DIR/status" "$E2E_DIR/stderr"
    LC_ALL=C.UTF-8 LANG=C.UTF-8 tmux -u -S "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" \
        new-session -d -s e2e -x 80 -y 25 \
        "env LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=$(printf '%q' "${E2E_TZ:-CST6}") XDG_CONFIG_HOME=$(printf '%q' "$E2E_DIR/xdg") ${E2E_ENV:-} sh -c $(printf '%q' "$command")"
}

e2e_tmux() { tmux -S "$E2E_SOCKET" "$@"; }

e2e_keys() {
    local key
    for key in "$@"; do
        e2e_tmux send-keys -t e2e "$key"
    done
}

# Literal text, no key names.
e2e_type() { e2e_tmux send-keys -t e2e -l "$1"; }

# Literal text, then Enter: one answer to a question.
e2e_answer() {
    e2e_type "$1"
    e2e_keys Enter
}

e2e_screen() { e2e_tmux capture-pane -p -t e2e; }

# From the title screen through the four set-up questions, each awaited before it is answered:
# e2e_station CALL PRECEDENCE CHECK SECTION.
e2e_station() {
    e2e_wait_for 24 "Press any key to continue..."
    e2e_type x
    e2e_wait_for 18 "What is your Station Call Sign: _"
    e2e_answer "$1"
    e2e_wait_for 19 "What is your Precedent: _"
    e2e_answer "$2"
    e2e_wait_for 20 "What is your Check: _"
    e2e_answer "$3"
    e2e_wait_for 21 "What is your ARRL Section: _"
    e2e_answer "$4"
}

# The pane with colour escapes.
e2e_screen_colours() { e2e_tmux capture-pane -p -e -t e2e; }

e2e_row() {
    # capture-pane drops trailing blanks; pad to 80 so columns can be cut.
    e2e_tmux capture-pane -p -t e2e -S $(($1 - 1)) -E $(($1 - 1)) | awk '{ printf "%-80s\n", $0 }'
}

e2e_row_colours() { e2e_tmux capture-pane -p -e -t e2e -S $(($1 - 1)) -E $(($1 - 1)); }

# Characters COL..COL+LEN-1 of row ROW (multi-byte characters count as one).
e2e_cut() {
    local row
    row=$(e2e_row "$1")
    printf '%s' "${row:$(($2 - 1)):$3}"
}

e2e_wait_for() {
    local row=$1 text=$2 deadline=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < deadline)); do
        if [[ $(e2e_row "$row") == *"$text"* ]]; then return 0; fi
        sleep 0.05
    done
    e2e_fail "row $row never showed \"$text\""
}

e2e_wait_gone() {
    local row=$1 text=$2 deadline=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < deadline)); do
        if [[ $(e2e_row "$row") != *"$text"* ]]; then return 0; fi
        sleep 0.05
    done
    e2e_fail "row $row still shows \"$text\""
}

e2e_expect_at() {
    local actual
    actual=$(e2e_cut "$1" "$2" "${#3}")
    [[ $actual == "$3" ]] || e2e_fail "row $1 column $2: expected \"$3\", found \"$actual\""
}

e2e_expect_row() {
    local actual
    actual=$(e2e_row "$1")
    [[ $actual == "$2" ]] || e2e_fail "row $1: expected \"$2\", found \"$actual\""
}

e2e_wait_exit() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while ((SECONDS < deadline)); do
        if [[ -s $E2E_DIR/status ]]; then
            cat "$E2E_DIR/status"
            return 0
        fi
        sleep 0.05
    done
    e2e_fail "the program did not end"
}

e2e_stderr() { cat "$E2E_DIR/stderr" 2>/dev/null || true; }

# The orderly end: F10, Y at the question, the summary, a key; the program must end with 0.
e2e_quit() {
    local status
    e2e_keys F10
    e2e_wait_for 13 "Are you SURE???"
    e2e_answer y
    e2e_wait_for 15 "Data saved in file:"
    e2e_type q
    status=$(e2e_wait_exit)
    [[ $status == 0 ]] || e2e_fail "the quit ended with status $status"
}

e2e_colour_at() {
    local row before
    row=$(e2e_row_colours "$1")
    [[ $row == *"$2"* ]] || e2e_fail "row $1 does not show \"$2\""
    before=${row%%"$2"*}
    grep -oE $'\e\\[(3[0-7]|9[0-7])m' <<<"$before" | tail -n 1 | tr -dc '0-9'
}

# The process id of the running logvane (the pane's shell runs it as its child).
e2e_pid() {
    local shell
    shell=$(e2e_tmux display-message -p -t e2e '#{pane_pid}')
    ps -o pid= --ppid "$shell" | tr -d ' ' | head -n 1
}

# A horizontal run of the same character.
e2e_repeat() { printf "%.0s$1" $(seq 1 "$2"); }
