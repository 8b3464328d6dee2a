#!/usr/bin/env bash
# The station config file of the log's folder is read before the screen is touched: a bad one
# stops the start with one line naming the file, the line and the key, and exit status 2; a
# good one sets the rules and fills in the station's set-up answers.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
e2e_setup "$1"

printf 'rules = "current"\nmute = true\n[station]\npowr = "LOW"\n' >"$E2E_WORK/logvane.toml"
e2e_start TEST 6
status=$(e2e_wait_exit)
[[ $status == 2 ]] || e2e_fail "a bad config file gave status $status"
[[ $(e2e_stderr) == 'logvane: ./logvane.toml line 4, key "station.powr": unknown key' ]] ||
    e2e_fail "the refusal does not name the file, line and key"
[[ $(e2e_tmux display-message -p -t e2e '#{alternate_on}') == 0 ]] ||
    e2e_fail "the terminal was left in the program's screen"
[[ -z $(e2e_screen | grep -v '^Pane is dead' | tr -d ' \n') ]] || e2e_fail "the screen was touched"
[[ $(ls -A "$E2E_WORK") == logvane.toml ]] || e2e_fail "a refused start left files behind"

# --no-config starts without it.
e2e_tmux kill-server 2>/dev/null || true
e2e_start --no-config TEST 6
e2e_wait_for 24 "Press any key to continue..."

# A two-line file sets up today's contest: U as the own precedence, U and NNY received.
e2e_tmux kill-server 2>/dev/null || true
printf 'rules = "current"\nmute = true\n' >"$E2E_WORK/logvane.toml"
E2E_TZ=EST5 e2e_start K9OP 5
e2e_station k9op u 55 il
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 U K9OP 55 IL"
e2e_answer "1m w9aaa 60 nny"
e2e_wait_for 14 "Rcvd: # 1M W9AAA 60 NNY  (Y/N) _"
e2e_type y
e2e_wait_for 14 "Send: # 0002 U K9OP 55 IL"
e2e_quit
[[ $(cat "$E2E_WORK/K9OP") == *"0001  M   W9AAA       60  NNY"* ]] ||
    e2e_fail "the contact under today's rules: $(cat -A "$E2E_WORK/K9OP")"
[[ $(cat "$E2E_WORK/K9OP.DAT") == '2,1,1,2,"K9OP","U","55","IL"'$'\r' ]] ||
    e2e_fail "the state file: $(cat -A "$E2E_WORK/K9OP.DAT")"
[[ $(cat "$E2E_WORK/K9OP.RUL") == $'rules=current\r\nsections=current\r\nfirst=2026-11-08 0115\r' ]] ||
    e2e_fail "the rules file: $(cat -A "$E2E_WORK/K9OP.RUL")"

# The log keeps its rules: a config file that names others is refused with both named.
e2e_tmux kill-server 2>/dev/null || true
printf 'rules = "1990"\n' >"$E2E_WORK/logvane.toml"
E2E_TZ=EST5 e2e_start K9OP 5
status=$(e2e_wait_exit)
[[ $status == 2 ]] || e2e_fail "other rules than the log's gave status $status"
[[ $(e2e_stderr) == 'logvane: the log K9OP keeps the rules current (K9OP.RUL), but rules = "1990" in ./logvane.toml names 1990: leave that out to resume the log, or start a new one' ]] ||
    e2e_fail "the refusal does not name both rules: $(e2e_stderr)"

# The station in the file: each set-up question of a new log shows its answer; Enter takes it.
e2e_tmux kill-server 2>/dev/null || true
printf 'rules = "current"\nmute = true\n[station]\ncall = "k9op"\nprecedence = "u"\ncheck = "75"\nsection = "il"\n' \
    >"$E2E_WORK/logvane.toml"
E2E_TZ=EST5 e2e_start W9AA 5
e2e_wait_for 24 "Press any key to continue..."
e2e_type x
e2e_wait_for 18 "What is your Station Call Sign: K9OP_"
e2e_keys Enter
e2e_wait_for 19 "What is your Precedent: U_"
e2e_keys Enter
e2e_wait_for 20 "What is your Check: 75_"
e2e_keys Enter
e2e_wait_for 21 "What is your ARRL Section: IL_"
e2e_keys Enter
e2e_wait_for 22 "Initial Band Selection (Ex: 80M)  » "
e2e_answer 80m
e2e_wait_for 14 "Send: # 0001 U K9OP 75 IL"
e2e_quit
echo "config: ok"
