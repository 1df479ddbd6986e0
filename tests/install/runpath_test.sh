#!/usr/bin/env bash
# Every program and library of the build finds its libraries in the build's
# own lib/ folder or the system's, never in the folder it is run from: no
# RUNPATH entry is empty or relative (other than $ORIGIN), and a library put
# into the current folder is not loaded.
#
#   runpath_test.sh BUILD
set -euo pipefail
build=$(cd "$1" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

checked=0
while IFS= read -r -d '' f; do
  head -c 4 "$f" | grep -q $'\x7fELF' || continue
  runpath=$(readelf -d "$f" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  checked=$((checked + 1))
  [ -z "$runpath" ] && continue
  # An empty entry (leading, trailing or doubled ':') means the current folder.
  [[ $runpath == *: || $runpath == :* || $runpath == *::* ]] &&
    fail "$f has an empty RUNPATH entry: '$runpath'"
  IFS=: read -r -a entries <<<"$runpath"
  for e in "${entries[@]}"; do
    case "$e" in
    /* | '$ORIGIN' | '$ORIGIN'/*) ;;
    *) fail "$f has the relative RUNPATH entry '$e'" ;;
    esac
  done
done < <(find "$build/bin" "$build/lib" -maxdepth 1 -type f -print0)
[ "$checked" -gt 0 ] || fail "no programs found under $build"
echo "  $checked files checked"

# The proof: a copy of a system library in the current folder stays unused.
program=$build/bin/pellimore-convert
if [ -x "$program" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  lib=$(ldd "$program" | sed -n 's/.*libavutil\.so\.[0-9]* => \([^ ]*\).*/\1/p' | head -n1)
  [ -n "$lib" ] || fail "pellimore-convert does not load libavutil"
  cp "$lib" "$work/"
  loaded=$(cd "$work" && LD_DEBUG=libs "$program" --version 2>&1 >/dev/null |
    sed -n 's/.*calling init: \(.*libavutil[^ ]*\).*/\1/p' | head -n1)
  [ "$loaded" = "$lib" ] || [ "$(realpath "$loaded")" = "$(realpath "$lib")" ] ||
    fail "pellimore-convert run in $work loaded '$loaded'"
fi
echo "ok"
