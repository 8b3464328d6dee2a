#!/usr/bin/env bash
# The terminal around the program: a too small terminal gets a notice and the screen comes back
# intact, every way out restores the terminal with its own exit status, and a bad option is
# refused before the screen is touched.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

restart() {
    e2e_tmux kill-server 2>/dev/null || true
    e2e_start "$@"
}

expect_restored() {
    [[ $(e2e_tmux display-message -p -t e2e '#{alternate_on}') == 0 ]] ||
        e2e_fail "the terminal was left in the program's screen"
}

# Too small, then big enough again.
e2e_start TEST 6
e2e_wait_for 24 "Press any key to continue..."
e2e_tmux resize-window -t e2e -x 70 -y 20
e2e_wait_for 1 "Logvane needs a terminal of at least 80 x 24; this one is 70 x 20"
e2e_tmux resize-window -t e2e -x 79 -y 30
e2e_wait_for 1 "Logvane needs a terminal of at least 80 x 24; this one is 79 x 30"
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait_for 3 "L o g v a n e"
e2e_expect_at 1 6 "┌"
e2e_expect_at 23 75 "┘"
e2e_expect_at 12 34 "Version 2.0"
e2e_expect_at 24 1 "Press any key to continue..."

# An ending signal restores the terminal and ends with 128 + its number.
for signal in TERM:143 HUP:129 INT:130; do
    restart TEST 6
    e2e_wait_for 24 "Press any key to continue..."
    kill -s "${signal%%:*}" "$(e2e_pid)"
    status=$(e2e_wait_exit)
    [[ $status == "${signal##*:}" ]] || e2e_fail "SIG${signal%%:*} gave exit status $status"
    expect_restored
    [[ $(e2e_stderr) == "logvane: ended by SIG${signal%%:*}"* ]] || e2e_fail "no reason given"
done

# The refusal is an orderly end after a failure: status 1, nothing written.
printf 'old contacts\r\n' >"$E2E_WORK/TEST"
restart TEST 6
e2e_wait_for 24 "Press any key to continue..."
e2e_type " "
e2e_wait_for 23 "The file TEST.DAT cannot be found. Returning to DOS."
e2e_wait_for 24 "Press any key to return to DOS... █"
e2e_type " "
status=$(e2e_wait_exit)
[[ $status == 1 ]] || e2e_fail "the refusal ended with status $status"
expect_restored
[[ ! -e $E2E_WORK/TEST.DAT && $(cat "$E2E_WORK/TEST") == $'old contacts\r' ]] ||
    e2e_fail "the refusal changed the files"
rm "$E2E_WORK/TEST"

# A bad option: status 2 and one line, the screen never taken over.
restart --bogus TEST 6
status=$(e2e_wait_exit)
[[ $status == 2 ]] || e2e_fail "an unknown option gave status $status"
[[ $(e2e_stderr) == "logvane: unknown option --bogus"* ]] || e2e_fail "no reason given"
[[ $(e2e_stderr | wc -l) == 1 ]] || e2e_fail "more than one line for an unknown option"
[[ -z $(ls -A "$E2E_WORK") ]] || e2e_fail "an unknown option left files behind"
# A log folder that cannot be written: one line naming it, before the screen is taken over.
restart missing/test 6
status=$(e2e_wait_exit)
[[ $status == 1 ]] || e2e_fail "a missing log folder gave status $status"
[[ $(e2e_stderr) == "logvane: cannot write the log in the folder MISSING: No such file or directory" ]] ||
    e2e_fail "the missing folder was not named: $(e2e_stderr)"
expect_restored
[[ -z $(ls -A "$E2E_WORK") ]] || e2e_fail "a missing log folder left files behind"

# Ctrl-C before the main screen ends the program at once, nothing written, status 130.
restart
e2e_wait_for 24 "Press any key to continue..."
e2e_type " "
e2e_wait_for 18 "Enter filename for log (no extension!):"
e2e_type "field"
e2e_keys C-c
status=$(e2e_wait_exit)
[[ $status == 130 ]] || e2e_fail "Ctrl-C at the log name prompt gave status $status"
expect_restored
[[ -z $(ls -A "$E2E_WORK") ]] || e2e_fail "Ctrl-C at the prompt left files behind"

# Short options: -h is the help, -v the version; another dash and letter is refused.
restart -h
[[ $(e2e_wait_exit) == 0 && $(e2e_stderr) == "" ]] || e2e_fail "-h did not end at once"
restart -H
[[ $(e2e_wait_exit) == 2 && $(e2e_stderr) == "logvane: unknown option -H"* ]] ||
    e2e_fail "-H was not refused: $(e2e_stderr)"
[[ -z $(ls -A "$E2E_WORK") ]] || e2e_fail "-H started a log"
echo "terminal: ok"
