#!/usr/bin/env bash
# A short contest in a real terminal: set-up, two contacts, the function keys as events (F1,
# F3, F7, F10), the printer log sent where --printer says, and the orderly end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

e2e_start --mute --printer out.prn TEST 6
e2e_station k9op b 55 il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
e2e_expect_row 25 "F1=Check for Dupe   F3=Printer Log  F5=Change Band   F7=Re-Enter Xchg   F10=Quit"

# F7 at the confirmation takes effect with the next key (the confirmation waits for a key
# before events run), dropping the line and starting the entry again.
e2e_answer "1 a w1aw 01 ct"
e2e_wait_for 14 "(Y/N) _"
e2e_keys F7
e2e_type z
e2e_wait_gone 14 "W1AW"
e2e_wait_for 14 "Rcvd: # _"

e2e_answer "123 a k1abc 72 ct"
e2e_wait_for 14 "Rcvd: # 123 A K1ABC 72 CT  (Y/N) _"
e2e_type y
e2e_wait_for 14 "Send: # 0002 B K9OP 55 IL"
[[ $(wc -l <"$E2E_WORK/TEST") == 1 && $(cat "$E2E_WORK/TEST") == *"K1ABC"* ]] ||
    e2e_fail "the first contact is not in the log file: $(cat -A "$E2E_WORK/TEST")"

# F3 switches the printer log on; F1 on a logged call says DUPE.
e2e_wait_for 9 "Printer Log:     OFF"
e2e_keys F3
e2e_wait_for 9 "Printer Log:      ON"
e2e_type k1abc
e2e_keys F1
e2e_wait_for 13 "DUPE"
e2e_keys Escape
e2e_wait_for 14 "Rcvd: # _"

e2e_answer "5 b w1aw 01 ema"
e2e_wait_for 14 "(Y/N) _"
e2e_type y
e2e_wait_for 14 "Send: # 0003 B K9OP 55 IL"
printed=$(cat "$E2E_WORK/out.prn")
[[ $printed == *"0002  0005  B   W1AW"*$'\r' && ${#printed} == 58 ]] ||
    e2e_fail "out.prn does not hold the second contact: $(cat -A "$E2E_WORK/out.prn")"
[[ ! -e $E2E_WORK/TEST.PRN ]] || e2e_fail "printed to TEST.PRN despite --printer"

# F10 and Y: the summary, then a key ends the program.
e2e_quit
[[ $(wc -l <"$E2E_WORK/TEST") == 2 && -s $E2E_WORK/TEST.DAT ]] ||
    e2e_fail "the files after quit: $(ls -l "$E2E_WORK")"
echo "contest: ok"
