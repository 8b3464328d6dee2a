#!/usr/bin/env bash
# Corrections in a real terminal: the earlier contact on row 15 while a call is typed, the
# browse opened by Up with its contact in reverse, an edit named on row 14 and confirmed on
# row 15, and the deletion of the last contact with its serial sent again.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

e2e_start --mute TEST 6
e2e_station k9op b 55 il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)"
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
for contact in "123 a k1abc 72 ct" "5 b w1aw 55 ema"; do
    e2e_answer "$contact"
    e2e_wait_for 14 "(Y/N) _"
    e2e_type y
    e2e_wait_gone 14 "(Y/N)"
done
e2e_wait_for 14 "Send: # 0003 B K9OP 55 IL"

e2e_type "k1abc"
e2e_wait_for 15 "Worked before as 0001: 0123 A K1ABC 72 CT  80M"
[[ $(e2e_colour_at 15 "Worked before") == 91 ]] || e2e_fail "worked before is not bright red"
e2e_keys Escape
e2e_wait_gone 15 "Worked before"

e2e_keys Up
e2e_wait_for 11 "Enter edit  Del delete last  Esc back"
e2e_row_colours 10 | grep -q $'\e\\[7m\|\e\\[30m\|\e\\[47m' ||
    e2e_fail "the chosen contact is not shown in reverse: $(e2e_row_colours 10 | cat -v)"
e2e_keys Up Enter
e2e_wait_for 14 "Rcvd: # 0123 A K1ABC 72 CT_"
e2e_wait_for 14 "Edit: # 0001 B K9OP 55 IL"
e2e_keys BSpace BSpace
e2e_answer me
e2e_wait_for 15 "Replace 0001 by 0123 A K1ABC 72 ME? (Y/N) _"
e2e_type y
e2e_wait_gone 11 "Esc back"
e2e_wait_for 14 "Rcvd: # _"
e2e_wait_for 14 "Send: # 0003 B K9OP 55 IL"
[[ $(head -c 51 "$E2E_WORK/TEST") == *"K1ABC       72  ME"* ]] ||
    e2e_fail "the edit is not in the log file: $(cat -A "$E2E_WORK/TEST")"

e2e_keys Up DC
e2e_wait_for 15 "Delete contact 0002? (Y/N) _"
e2e_type y
e2e_wait_for 14 "Send: # 0002 B K9OP 55 IL"
[[ $(wc -l <"$E2E_WORK/TEST") == 1 ]] || e2e_fail "the deletion left $(wc -l <"$E2E_WORK/TEST") lines"
[[ $(cat "$E2E_WORK/TEST.DAT") == 2,1,1,2,* ]] ||
    e2e_fail "the state file is not the recount: $(cat "$E2E_WORK/TEST.DAT")"
e2e_quit
echo "corrections: ok"
