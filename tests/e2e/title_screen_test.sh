#!/usr/bin/env bash
# The title screen in a real terminal: frame, texts and colours where the program draws them,
# in a UTF-8 terminal with 16 colours and in a plain one with 8; a key moves on.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

top="     ┌$(e2e_repeat ─ 68)┐"
side="     │$(e2e_repeat ' ' 68)│"
bottom="     └$(e2e_repeat ─ 68)┘"

e2e_start TEST 6
e2e_wait_for 24 "Press any key to continue..."
e2e_expect_row 1 "$(printf '%-80s' "$top")"
for row in 2 4 7 9 10 11 13 14 15 16 17 18 19 20 21 22; do
    e2e_expect_row "$row" "$(printf '%-80s' "$side")"
done
e2e_expect_row 23 "$(printf '%-80s' "$bottom")"
for row in 3 5 6 8 12; do
    e2e_expect_at "$row" 6 "│"
    e2e_expect_at "$row" 75 "│"
done
e2e_expect_at 3 34 "L o g v a n e"
e2e_expect_at 5 26 "A REAL TIME CONTEST LOGGING"
e2e_expect_at 6 21 "PROGRAM FOR THE IBM PC AND COMPATIBLES"
e2e_expect_at 8 32 "ARRL Sweepstakes"
e2e_expect_at 12 34 "Version 2.0"
e2e_expect_row 24 "$(printf '%-80s' "Press any key to continue...")"

# Colour 15 is bright white (SGR 97), colour 7 white (SGR 37): the frame and "ARRL
# Sweepstakes" bright, the other texts white.
for check in "1:┌:97" "3:L o g v a n e:37" "5:A REAL TIME:37" "6:PROGRAM FOR:37" \
    "8:ARRL Sweepstakes:97" "12:Version 2.0:37" "24:Press any key:37" "23:┘:97"; do
    IFS=: read -r row text want <<<"$check"
    got=$(e2e_colour_at "$row" "$text")
    [[ $got == "$want" ]] || e2e_fail "\"$text\" on row $row has colour $got, not $want"
done

# Any key ends the title screen.
e2e_type x
e2e_wait_gone 24 "Press any key to continue..."
e2e_wait_gone 3 "L o g v a n e"
e2e_tmux kill-server

# A terminal with 8 colours and no UTF-8: the frame in the line-drawing set, bright white as
# bold white.
E2E_ENV="TERM=screen LC_ALL=C LANG=C" e2e_start TEST 6
e2e_wait_for 24 "Press any key to continue..."
e2e_expect_row 1 "$(printf '%-80s' "     l$(e2e_repeat q 68)k")"
e2e_expect_at 12 6 "x"
e2e_expect_at 12 75 "x"
e2e_expect_at 8 32 "ARRL Sweepstakes"
esc=$'\e'
[[ $(e2e_row_colours 8) == *"${esc}[1m"*"ARRL Sweepstakes"* ]] ||
    e2e_fail "row 8 is not bold: $(e2e_row_colours 8 | cat -v)"
[[ $(e2e_row_colours 3) == *"${esc}[0m${esc}[37m${esc}[40mL o g v a n e"* ]] ||
    e2e_fail "row 3 is not plain white: $(e2e_row_colours 3 | cat -v)"
echo "title screen: ok"
