#!/usr/bin/env bash
# The UTC offset against the system's real time zone (TZ): an offset that differs is
# questioned before the set-up, Y takes the zone's and another key keeps the one given;
# --utc-offset system takes the zone's, summer time included, without a question.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

# US Central in winter is UTC = local + 6; the clock reads 20:15 local.
E2E_TZ=CST6CDT,M3.2.0,M11.1.0 e2e_start --mute TEST 0
e2e_wait_for 24 "Press any key to continue..."
e2e_type x
e2e_wait_for 23 "System clock: UTC 02:15 = local + 6, but +0 gives 20:15. Use +6? (Y/N)"
e2e_type y
e2e_wait_gone 23 "System clock:"
e2e_wait_for 18 "What is your Station Call Sign: _"
e2e_answer k9op
e2e_answer b
e2e_answer 55
e2e_answer il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
e2e_expect_at 1 59 " 8:15 PM    02:15 UTC"
e2e_quit

# Any other key keeps the offset given; the resumed log is asked before its band question.
e2e_tmux kill-server 2>/dev/null || true
E2E_TZ=CST6CDT,M3.2.0,M11.1.0 e2e_start --mute TEST 0
e2e_wait_for 24 "Press any key to continue..."
e2e_type x
e2e_wait_for 23 "Use +6? (Y/N)"
e2e_type n
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
e2e_expect_at 1 59 " 8:15 PM    20:15 UTC"
e2e_quit

# In summer the zone gives + 5, and --utc-offset system takes it: only the log name is given.
e2e_tmux kill-server 2>/dev/null || true
E2E_CLOCK="2026-07-04 20:15:00" E2E_TZ=CST6CDT,M3.2.0,M11.1.0 e2e_start --mute --utc-offset system SUMMER
e2e_station k9op b 55 il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 B K9OP 55 IL"
e2e_expect_at 1 59 " 8:15 PM    01:15 UTC"
[[ $(e2e_row 23) != *"System clock"* ]] || e2e_fail "the offset from the system was questioned"
e2e_quit
echo "utc_offset: ok"
