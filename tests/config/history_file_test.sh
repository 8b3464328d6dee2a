#!/usr/bin/env bash
# A call history that cannot be used stops the start with status 2 and its reason on stderr,
# before the terminal is touched (nothing at all on stdout), from the option and from the file.
set -uo pipefail
logvane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0

expect_refusal() {  # WHAT EXPECTED-STDERR ARGS...
    local what=$1 expected=$2
    shift 2
    "$logvane" "$@" LOG </dev/null >out 2>err
    local status=$?
    if ((status != 2)) || [[ -s out ]] || [[ $(cat err) != "$expected" ]]; then
        echo "FAIL $what: status $status, stdout $(wc -c <out) bytes, stderr: $(cat err)" >&2
        failed=1
    fi
    [[ ! -e LOG && ! -e LOG.DAT ]] || { echo "FAIL $what: a log was made" >&2; failed=1; }
}

printf 'W1AW,72,CT\n' >no-order.txt
printf '!!Order!!,CK,Sect\n72,CT\n' >no-call.txt
mkfifo fifo
expect_refusal "missing file" \
    "logvane: cannot read the call history missing.txt: No such file or directory" \
    --no-config --history missing.txt
expect_refusal "no order line" \
    "logvane: the call history no-order.txt has no !!Order!! line naming Call" \
    --no-config --history no-order.txt
expect_refusal "order without Call" \
    "logvane: the call history no-call.txt has no !!Order!! line naming Call" \
    --no-config --history=no-call.txt
expect_refusal "a FIFO" "logvane: cannot read the call history fifo: is a named pipe (FIFO), not a regular file" \
    --no-config --history fifo
printf 'history = "no-order.txt"\n' >logvane.toml
expect_refusal "from the config file" \
    "logvane: the call history no-order.txt has no !!Order!! line naming Call" \
    --config logvane.toml
printf 'history = ""\n' >empty.toml
"$logvane" --config empty.toml LOG </dev/null >out 2>err
if (($? != 2)) || ! grep -q 'history' err; then
    echo "FAIL an empty history key is not refused: $(cat err)" >&2
    failed=1
fi
((failed == 0)) && echo "history file refusals: 6 passed, 0 failed"
exit "$failed"
