#!/usr/bin/env bash
# A contest with a call history in a real terminal: the count of lines it could not read on
# row 13 at the start, the entry on row 15 while the call is typed, the filled check and
# section on the (Y/N) line in the history's colour, the log holding them after Y, and a
# miscopied call's neighbours on row 3.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

cat >"$E2E_WORK/SS.txt" <<'HISTORY'
# Sweepstakes CW
!!Order!!,Call,CK,Sect,UserText
W1AW,72,CT,Hiram
K1ZZ,61,EMA
this line has no call's characters
HISTORY

e2e_start --mute --history SS.txt TEST 6
e2e_station k9op b 55 il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)"
e2e_answer 80m
e2e_wait_for 13 "Call history: 1 line could not be read"
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"

e2e_type "5 a w1aw"
e2e_wait_for 15 "History: 72 CT  Hiram"
e2e_expect_at 14 32 "Rcvd: # 5 A W1AW"
e2e_keys Enter
e2e_wait_for 14 "Rcvd: # 5 A W1AW  72 CT (Y/N) _"
colour=$(e2e_colour_at 14 "72 CT")
[[ $colour == 96 || $colour == 36 ]] || e2e_fail "the filled fields are not in the history's colour ($colour)"
e2e_type y
e2e_wait_for 14 "Send: # 0002 B K9OP 55 IL"
[[ $(cat "$E2E_WORK/TEST") == *"0005  A   W1AW        72  CT"* ]] ||
    e2e_fail "the log does not hold the filled fields: $(cat -A "$E2E_WORK/TEST")"

# One character off: the history's K1ZZ and the log's W1AW are its neighbours on row 3.
e2e_type "6 b k1zq"
e2e_wait_for 3 "K1ZZ"
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type "w1ax"
e2e_wait_for 3 "W1AW"
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_quit
