#!/bin/sh
# scripts/screenshots.sh [BUILD] [FOLDER]: shows every window of the shell in
# every language of the translation file on a virtual X display (Xvfb) and
# writes one PNG per window and language into FOLDER (default: a new folder
# under /tmp), then prints the folder. Needs a build with the windows
#   cmake --build BUILD --target morvane-shell-preview morvane-download-preview
# and xvfb-run (Debian package xvfb).
set -eu

build=${1:-build}
out=${2:-}
preview="$build/bin/morvane-shell-preview"
download_preview="$build/bin/morvane-download-preview"
translations="$build/share/morvane/Translate.sib"

for program in "$preview" "$download_preview"; do
    if [ ! -x "$program" ]; then
        echo "screenshots: $program is missing; build it first:" >&2
        echo "  cmake --build $build --target morvane-shell-preview morvane-download-preview" >&2
        exit 2
    fi
done
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "screenshots: xvfb-run is not installed (Debian package xvfb)" >&2
    exit 2
fi
if [ -z "$out" ]; then
    out=$(mktemp -d /tmp/morvane-screenshots-XXXXXX)
fi
mkdir -p "$out"

# A registry of its own, so no stored language or setting of the user counts.
registry=$(mktemp -d /tmp/morvane-screenshots-registry-XXXXXX)
trap 'rm -rf "$registry"' EXIT INT TERM

windows="frmPreferences.Language frmPreferences.Subscription frmPreferences.About \
frToolBar frToolBar.pmPrograms frToolBar.pmHowTo frmWelcome MessageDialog HrCheck"
# Shown by the download preview.
download_windows="frmDownload frmDownload.Progress frmFinishDownload"

# The languages' names in file order, as plain ASCII for the file names.
names=$(awk '/^[[:space:]]*\[[Ll][Aa][Nn][Gg][Uu][Aa][Gg][Ee]\]/ { n++; name[n] = "Language" n; inlang = 1; next }
             /^[[:space:]]*\[/ { inlang = 0 }
             inlang && /^[[:space:]]*Name[[:space:]]*=/ { sub(/^[^=]*=[[:space:]]*/, ""); name[n] = $0 }
             END { for (i = 1; i <= n; i++) print name[i] }' "$translations" |
        iconv -f UTF-8 -t ASCII//TRANSLIT | tr -c 'A-Za-z0-9\n' '_')

export MORVANE_REGISTRY_DIR="$registry" PREVIEW="$preview" OUT="$out" WINDOWS="$windows" \
       NAMES="$names" TRANSLATIONS="$translations" DOWNLOAD_PREVIEW="$download_preview" \
       DOWNLOAD_WINDOWS="$download_windows"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -c '
    status=0
    number=0
    for name in $NAMES; do
        number=$((number + 1))
        for window in $WINDOWS; do
            file="$OUT/$window-$number-$name.png"
            "$PREVIEW" "$window" "$number" "$file" "$TRANSLATIONS" 2>/dev/null || {
                echo "screenshots: $window in language $number failed" >&2
                status=1
            }
        done
        for window in $DOWNLOAD_WINDOWS; do
            file="$OUT/$window-$number-$name.png"
            "$DOWNLOAD_PREVIEW" "$window" "$number" "$file" "$TRANSLATIONS" 2>/dev/null || {
                echo "screenshots: $window in language $number failed" >&2
                status=1
            }
        done
    done
    exit $status'
echo "$out"
