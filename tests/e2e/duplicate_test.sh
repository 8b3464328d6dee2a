#!/usr/bin/env bash
# A duplicate in a real terminal: the worked-before line stays on row 15 while the (Y/N) is
# asked, the duplicate's section is asked for like any contact's, and its line in the last-five
# window and in the browse has a colour of its own: bright red, or bold on a terminal without
# colours.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# The SGR parameters in force at TEXT on ROW since the last reset, joined by ";".
sgr_at() {
    local row before
    row=$(e2e_row_colours "$1")
    [[ $row == *"$2"* ]] || return 0
    before=${row%%"$2"*}
    before=${before##*$'\e[0m'}
    grep -oE $'\e\\[[0-9;]*m' <<<"$before" | sed 's/^.\[//; s/m$//' | tr '\n' ';'
}

# Waits until the SGR parameters at TEXT on ROW hold one of WANT ("91", or "7|47").
wait_mark() {
    local row=$1 text=$2 want=$3 what=$4 deadline=$((SECONDS + E2E_TIMEOUT)) found one
    while ((SECONDS < deadline)); do
        found=";$(sgr_at "$row" "$text")"
        for one in ${want//|/ }; do
            [[ $found == *";$one;"* ]] && return 0
        done
        sleep 0.05
    done
    e2e_fail "$what (SGR at \"$text\": ${found#;})"
}

contest() {
    local mark=$1 first
    e2e_start --mute TEST 6
    e2e_station k9op b 55 il
    e2e_wait_for 22 "Initial Band Selection (Ex: 80M)"
    e2e_answer 80m
    e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
    e2e_answer "123 a k1abc 72 ct"
    e2e_wait_for 14 "(Y/N) _"
    e2e_type y
    e2e_wait_for 14 "Send: # 0002 B K9OP 55 IL"

    # The dupe, typed without its section: row 15 tells it at the (Y/N), the section is asked.
    e2e_answer "5 b k1abc 55"
    e2e_wait_for 14 "Rcvd: # 5 B K1ABC 55  (Y/N) _"
    e2e_wait_for 15 "Worked before as 0001: 0123 A K1ABC 72 CT  80M"
    e2e_type y
    e2e_wait_for 15 "Invalid Data! Please enter ARRL Section: _"
    e2e_answer ema
    e2e_wait_for 14 "Send: # 0003 B K9OP 55 IL"
    [[ $(tail -c 53 "$E2E_WORK/TEST") == *"K1ABC       55  EMA"* ]] ||
        e2e_fail "the duplicate's section is not in the log: $(cat -A "$E2E_WORK/TEST")"

    wait_mark 10 "0002  0005" "$mark" "the duplicate's line has no mark of its own"
    first=";$(sgr_at 9 "0001  0123")"
    [[ $first != *";$mark;"* ]] || e2e_fail "the first contact's line is marked: $first"

    # The browse: the same mark on the dupe, chosen and not.
    e2e_keys Up
    e2e_wait_for 11 "Enter edit  Del delete last  Esc back"
    wait_mark 10 "0002  0005" "$mark" "the chosen duplicate has no mark of its own"
    e2e_keys Up
    wait_mark 9 "0001  0123" "7|47" "the first contact is not chosen"
    wait_mark 10 "0002  0005" "$mark" "in the browse the duplicate has no mark of its own"
    e2e_keys Escape
    e2e_wait_gone 11 "Esc back"
    e2e_quit
}

contest 91
# A terminal without colours: the same run, the duplicate in bold.
e2e_cleanup
e2e_setup "$1"
E2E_ENV="TERM=xterm-mono" contest 1
echo "duplicate: ok"
