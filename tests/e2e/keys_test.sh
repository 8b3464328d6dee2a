#!/usr/bin/env bash
# Keys from a real keyboard arrive as the program expects: function keys as one key without a
# character, both Backspace codes erase, Delete and arrows are refused, Enter and Esc end a
# field. Seen through the start-up prompts, which echo what the editor accepted.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

e2e_start
e2e_wait_for 24 "Press any key to continue..."
# A function key is "any key" too.
e2e_keys F1
e2e_wait_for 18 "Enter filename for log (no extension!): _"

# Letters are capitals; BSpace sends 127 and C-h sends 8, both are Backspace. Delete, function
# and cursor keys are refused whole: none of their escape sequence may turn into typed text.
e2e_type "fielx"
e2e_keys BSpace
e2e_type "d"
e2e_keys F1 F3 F5 F7 F10 F12 Up Down Left Right Home End PPage NPage IC DC
e2e_type ".lqx"
e2e_keys C-h C-h
e2e_type "og"
e2e_wait_for 18 "Enter filename for log (no extension!): FIELD.LOG_"
e2e_expect_row 18 "$(printf '%-80s' "Enter filename for log (no extension!): FIELD.LOG_")"

e2e_keys Enter
e2e_wait_for 19 "Enter number of hours offset from UTC: _"
e2e_type "5"
e2e_wait_for 19 "Enter number of hours offset from UTC: 5_"
# Esc ends the field at once; start-up then blanks both prompt rows.
e2e_keys Escape
e2e_wait_gone 19 "Enter number of hours"
e2e_wait_gone 18 "Enter filename"
echo "keys: ok"
