#!/usr/bin/env bash
# Both programs, run for real, on config and voice files that are not what they should be: each
# is refused at once with one line naming it and the reason, exit status 2, and nothing hangs,
# is read whole, or falls back to another file.
#   odd_files_test.sh LOGVANE LOGVANE-EXPORT
set -uo pipefail
logvane=$(realpath "$1")
export_program=$(realpath "$2")
dir=$(mktemp -d "${TMPDIR:-/tmp}/logvane-odd-files.XXXXXX")
trap 'rm -rf -- "$dir"' EXIT
# Other users must reach the folder: the unreadable file is tried as one.
chmod 755 "$dir"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect NAME STATUS STDERR COMMAND...: runs COMMAND in $dir/work with a 10 s bound.
expect() {
    local name=$1 status=$2 message=$3
    shift 3
    local got err
    err=$(cd "$dir/work" && timeout 10 env -u XDG_CONFIG_HOME HOME="$dir/home" "$@" \
        </dev/null 2>&1 >/dev/null)
    got=$?
    if ((got == 124)); then
        fail "$name: still running after 10 s"
    elif [[ $got != "$status" ]]; then
        fail "$name: exit status $got, not $status (${err:0:300})"
    elif [[ $err != "$message" ]]; then
        fail "$name: said '${err:0:300}', not '${message:0:300}'"
    fi
}

# both NAME MESSAGE [OPTIONS...]: each program with OPTIONS refuses the start with MESSAGE
# (written after the program's name).
both() {
    local name=$1 message=$2
    shift 2
    expect "logvane $name" 2 "logvane: $message" "$logvane" "$@" TEST 6
    expect "logvane-export $name" 2 "logvane-export: $message" \
        "$export_program" summary TEST --start 2026-11-07 "$@"
}

mkdir -p "$dir/work" "$dir/home/.config/logvane" "$dir/odd"
# A good file under ~/.config that must never stand in for a bad one in the log's folder.
printf 'mute = true\n' >"$dir/home/.config/logvane/logvane.toml"
cd "$dir/odd" || exit 1
mkfifo fifo
truncate -s 3G huge.toml
ln -s nowhere dangling
ln -s loop-b loop-a
ln -s loop-a loop-b
printf 'mute = true\n' >unreadable.toml
chmod 0 unreadable.toml
# A key of 900 kB, under the size limit.
{
    printf '[keyer]\n'
    head -c 900000 /dev/zero | tr '\0' k
    printf ' = 1\n'
} >long-key.toml
cd "$dir/work" || exit 1

# Named with --config.
both "--config FIFO" "$dir/odd/fifo: is a FIFO (named pipe), not a regular file" \
    --config "$dir/odd/fifo"
both "--config /dev/zero" "/dev/zero: is a device, not a regular file" --config /dev/zero
both "--config of 3 GB" \
    "$dir/odd/huge.toml: is too large: 3221225472 bytes, where a config file has at most 1048576 (1 MB)" \
    --config "$dir/odd/huge.toml"
both "--config dangling link" "$dir/odd/dangling: is a link to nowhere, which does not exist" \
    --config "$dir/odd/dangling"
both "--config link loop" "$dir/odd/loop-a: is a link in a loop of links" \
    --config "$dir/odd/loop-a"
k60=$(printf 'k%.0s' {1..60})
both "--config with a 900 kB key" "$dir/odd/long-key.toml line 2, key \"keyer.${k60:0:54}...\": unknown key" \
    --config "$dir/odd/long-key.toml"

# Found in the log's folder: used or refused, never passed over for ~/.config.
for odd in fifo dangling loop-a huge.toml; do
    case $odd in
    fifo) reason="is a FIFO (named pipe), not a regular file" ;;
    dangling) reason="is a link to $dir/odd/dangling, which does not exist" ;;
    loop-a) reason="is a link in a loop of links" ;;
    huge.toml) reason="is too large: 3221225472 bytes, where a config file has at most 1048576 (1 MB)" ;;
    esac
    ln -sfn "$dir/odd/$odd" logvane.toml
    both "logvane.toml -> $odd" "./logvane.toml: $reason"
done
rm -f logvane.toml
mkfifo logvane.toml
both "logvane.toml a FIFO" "./logvane.toml: is a FIFO (named pipe), not a regular file"
rm -f logvane.toml

# Unreadable for the user who runs the program: root reads anything, so another user is taken.
cp -p "$dir/odd/unreadable.toml" logvane.toml
chmod 0 logvane.toml
chmod 777 "$dir/work"
if ((EUID != 0)); then
    both "unreadable logvane.toml" "./logvane.toml: cannot read it: Permission denied"
elif command -v setpriv >/dev/null; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    expect "logvane unreadable logvane.toml" 2 "logvane: ./logvane.toml: cannot read it: Permission denied" \
        "${as_nobody[@]}" "$logvane" TEST 6
    expect "logvane-export unreadable logvane.toml" 2 \
        "logvane-export: ./logvane.toml: cannot read it: Permission denied" \
        "${as_nobody[@]}" "$export_program" summary TEST --start 2026-11-07
else
    echo "setpriv is missing: the unreadable file is not tried as another user" >&2
fi
rm -f logvane.toml

# Voice files: refused at the start, before the screen, with the key and the file.
# A WAV of 37 hours at 8000 Hz, sparse on disk: RIFF size, fmt chunk, data size 0x7FFFFFC0.
printf 'RIFF\xE4\xFF\xFF\x7FWAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x80\x3E\0\0\x02\0\x10\0data\xC0\xFF\xFF\x7F' \
    >"$dir/odd/long.wav"
truncate -s $((44 + 0x7FFFFFC0)) "$dir/odd/long.wav"
printf '[keyer]\nkind = "voice"\n[voice]\nF2 = "%s"\n' "$dir/odd/fifo" >voice-fifo.toml
expect "voice file a FIFO" 2 \
    "logvane: cannot read the voice message for F2, $dir/odd/fifo: is a FIFO (named pipe), not a regular file" \
    "$logvane" --config voice-fifo.toml TEST 6
printf '[keyer]\nkind = "voice"\n[voice]\nF4 = "%s"\n' "$dir/odd/long.wav" >voice-long.toml
start=$(date +%s%N)
expect "voice file of 37 hours" 2 \
    "logvane: cannot read the voice message for F4, $dir/odd/long.wav: is 2236 min 58 s of sound; a voice message is at most 5 minutes" \
    "$logvane" --config voice-long.toml TEST 6
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
# Read whole, 2 GB take seconds; the header alone takes milliseconds.
((elapsed_ms < 2000)) || fail "the long voice file took $elapsed_ms ms to refuse"

[[ -z $(ls -A "$dir/work" | grep -v '^voice-') ]] || fail "a refused start left files: $(ls -A "$dir/work")"
if ((failures)); then
    echo "$failures failed" >&2
    exit 1
fi
echo "odd config and voice files: ok"
