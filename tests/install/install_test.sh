#!/usr/bin/env bash
# Installs the build into a temporary prefix: both programs run from there, each has a man
# page that renders without warnings and names every option its --help lists, and the config
# file's page is installed in section 5.
set -euo pipefail
build=$1 pages=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in logvane logvane-export; do
    [[ -x $prefix/bin/$program ]] || fail "no $program in $prefix/bin"
    "$prefix/bin/$program" --version | grep -q '^'"$program"' ' ||
        fail "$program --version from the prefix"
    page=$(find "$prefix" -path "*/man1/$program.1" | head -n 1)
    [[ -n $page ]] || fail "no man page for $program (man/$program.1)"
    cmp -s "$page" "$pages/$program.1" || fail "$page differs from the source tree's"
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
    [[ -z $warnings ]] || fail "$program.1: $warnings"
    text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    # Every long option of --help is described in the page.
    for option in $("$prefix/bin/$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "$option" <<<"$text" || fail "man/$program.1 does not describe $option, which --help lists"
    done
done
page=$(find "$prefix" -path "*/man5/logvane.toml.5" | head -n 1)
[[ -n $page ]] || fail "no man page for logvane.toml (man/logvane.toml.5)"
cmp -s "$page" "$pages/logvane.toml.5" || fail "$page differs from the source tree's"
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1 || true)
[[ -z $warnings ]] || fail "logvane.toml.5: $warnings"
# Every table and top-level key of the example config is described in the page.
text=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
while read -r key; do
    grep -qF -- "$key" <<<"$text" || fail "man/logvane.toml.5 does not describe $key of logvane.toml.example"
done < <(grep -oE '^(# ?)?(\[[a-z]+\]|[a-z_]+ =)' "$pages/../logvane.toml.example" |
    sed -E 's/^# ?//; s/ =$//' | sort -u)
echo "install: ok"
