#!/usr/bin/env bash
# The main screen in a real terminal: grid colours (areas magenta, needed green, worked white),
# F5 changing band with its message and panel value, F3 toggling the printer value.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

e2e_start --mute TEST 6
e2e_wait_for 24 "Press any key to continue..."
e2e_type x
e2e_wait_for 18 "What is your Station Call Sign: _"
e2e_answer k9op
e2e_answer b
e2e_answer 55
e2e_answer il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"

# Areas in bright magenta, needed sections in bright green.
[[ $(e2e_colour_at 16 "1 ") == 95 ]] || e2e_fail "area heading 1 is not bright magenta"
[[ $(e2e_colour_at 17 "EMA") == 92 ]] || e2e_fail "EMA is not bright green while needed"
[[ $(e2e_colour_at 21 "VE") == 95 ]] || e2e_fail "area heading VE is not bright magenta"
e2e_expect_at 20 67 "YU/NWT"

# F5 while a line is half typed: message, panel value, line intact.
e2e_type "12 a k1"
e2e_keys F5
e2e_wait_for 13 "Active Band is now 40M"
e2e_expect_at 13 23 "Active Band is now 40M"
e2e_wait_gone 13 "Active Band"
e2e_wait_for 11 "Active Band:     40M"
e2e_type "abc 72 ema"
e2e_keys Enter
e2e_wait_for 14 "Rcvd: # 12 A K1ABC 72 EMA  (Y/N) _"
e2e_type y
e2e_wait_for 14 "Send: # 0002 B K9OP 55 IL"
[[ $(head -c 4 "$E2E_WORK/TEST") == "*7  " ]] || e2e_fail "no 40 m band mark: $(cat -A "$E2E_WORK/TEST")"

# The worked section turns white; its neighbours stay green.
[[ $(e2e_colour_at 17 "EMA") == 37 ]] || e2e_fail "EMA is not white once worked"
[[ $(e2e_colour_at 18 "SNJ") == 92 ]] || e2e_fail "SNJ changed colour"
e2e_expect_at 10 3 "*7    0"

# F3 twice: ON then OFF, no stray letter.
e2e_keys F3
e2e_wait_for 9 "Printer Log:      ON"
e2e_keys F3
e2e_wait_for 9 "Printer Log:     OFF"

e2e_quit
echo "main screen: ok"
