#!/bin/sh
# morvane-register [-u]: the step after `cmake --install`. Registers the two
# components of this installation and names the burner program the converter
# starts (AppPaths "Torvesk"); -u undoes both. Run as the user who will run
# the programs, or as root (who may write P/share/morvane/registry) for
# everyone.
set -eu

bin=$(CDPATH= cd -- "$(dirname -- "$0")" && pwd)
lib=$(CDPATH= cd -- "$bin/../lib" && pwd)
appPaths='HKLM\SOFTWARE\Morvane\AppPaths'

if [ "${1:-}" = "-u" ]; then
    for l in libvobrix.so libpellimore.so; do
        "$bin/morvane-regsvr" -u "$lib/$l"
    done
    "$bin/morvane-reg" delete "$appPaths" Torvesk 2>/dev/null || true
    exit 0
fi
if [ $# -gt 0 ]; then
    echo "usage: morvane-register [-u]" >&2
    exit 2
fi

for l in libpellimore.so libvobrix.so; do
    "$bin/morvane-regsvr" "$lib/$l"
done
# The burner window where it is installed, else its command-line form.
for burner in torvesk torvesk-cli; do
    if [ -x "$bin/$burner" ]; then
        "$bin/morvane-reg" set "$appPaths" Torvesk sz "$bin/$burner"
        break
    fi
done
