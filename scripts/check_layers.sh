#!/usr/bin/env bash
# Fails when a source file includes a header from a layer above its own, naming both.
# The layers, lowest first: console <- contest <- storage, screen, config <- session, export.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
    [console]="console"
    [contest]="console contest"
    [storage]="console contest storage"
    [screen]="console contest screen"
    [config]="console contest config"
    [session]="console contest storage screen config session"
    [export]="console contest storage config export"
)

status=0
while IFS= read -r file; do
    layer=${file%%/*}
    [[ -n ${allowed[$layer]:-} ]] || continue
    while IFS=: read -r line include; do
        target=${include%%/*}
        [[ " ${allowed[$layer]} " == *" $target "* ]] && continue
        echo "src/$file:$line: a $layer file includes \"$include\" from the $target layer" >&2
        status=1
    done < <(grep -n '^#include "[a-z_]*/' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
done < <(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort)
exit "$status"
