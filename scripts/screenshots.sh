#!/bin/sh
# scripts/screenshots.sh [BUILD] [FOLDER]: shows every window of the shell, of
# the download windows and of the burner (torvesk) in every language of the
# translation file on a virtual X display (Xvfb) and writes one PNG per window
# and language into FOLDER (default: a new folder under /tmp), then prints the
# folder. Needs a build with the windows
#   cmake --build BUILD --target morvane-shell-preview morvane-download-preview torvesk-preview
# and xvfb-run (Debian package xvfb); the burner's pictures with a DVD folder
# also need ffmpeg and dvdauthor, which make a small one. When the
# converter's preview is built too (--target ambrel-preview), its windows
# follow: the main window empty and with five titles, the launch dialog and
# the progress window of a run (files named ambrel-WINDOW-N-LANGUAGE.png);
# it needs ffmpeg for the titles.
set -eu

build=${1:-build}
out=${2:-}
preview="$build/bin/morvane-shell-preview"
download_preview="$build/bin/morvane-download-preview"
burner="$build/bin/torvesk-preview"
translations="$build/share/morvane/Translate.sib"

for program in "$preview" "$download_preview" "$burner"; do
    if [ ! -x "$program" ]; then
        echo "screenshots: $program is missing; build it first:" >&2
        echo "  cmake --build $build --target morvane-shell-preview morvane-download-preview torvesk-preview" >&2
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
dvd=$(mktemp -d /tmp/morvane-screenshots-dvd-XXXXXX)
trap 'rm -rf "$registry" "$dvd"' EXIT INT TERM

# A small DVD-Video folder for the burner's main window.
folder="$dvd/My Holiday"
if command -v ffmpeg >/dev/null 2>&1 && command -v dvdauthor >/dev/null 2>&1; then
    ffmpeg -hide_banner -loglevel error -nostdin -f lavfi \
           -i testsrc2=size=720x480:rate=30000/1001:d=1 -f lavfi -i sine=d=1 \
           -target ntsc-dvd -y "$dvd/title.mpg" &&
        VIDEO_FORMAT=NTSC dvdauthor -o "$folder" -t "$dvd/title.mpg" >/dev/null 2>&1 &&
        VIDEO_FORMAT=NTSC dvdauthor -o "$folder" -T >/dev/null 2>&1 ||
        echo "screenshots: no DVD folder could be made; the burner shows none" >&2
fi

burnerWindows="frmMain frmMain.Folder frmBurningOptions frmProcess"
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
       DOWNLOAD_WINDOWS="$download_windows" BURNER="$burner" \
       BURNER_WINDOWS="$burnerWindows" FOLDER="$folder"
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
        for window in $BURNER_WINDOWS; do
            file="$OUT/torvesk-$window-$number-$name.png"
            "$BURNER" "$window" "$number" "$file" "$TRANSLATIONS" "$FOLDER" >/dev/null 2>&1 || {
                echo "screenshots: torvesk $window in language $number failed" >&2
                status=1
            }
        done
    done
    exit $status'

# The converter's windows: five titles made by ffmpeg (long, but one frame a
# second and no sound, so they are made at once), with the components
# registered in the private registry.
ambrel_preview="$build/bin/ambrel-preview"
if [ -x "$ambrel_preview" ]; then
    clips=$(mktemp -d /tmp/morvane-screenshots-clips-XXXXXX)
    trap 'rm -rf "$registry" "$dvd" "$clips"' EXIT INT TERM
    minutes=0
    for name in "Summer holiday" "Birthday party" "School concert" "Garden 2024" "Wedding"; do
        minutes=$((minutes + 7))
        ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc=size=320x240:rate=1" \
            -t $((minutes * 60)) -c:v mpeg4 -an "$clips/$name.mp4" || {
            echo "screenshots: ffmpeg could not make the titles" >&2
            exit 1
        }
    done
    # A home of its own too: the output folder shown is made there.
    mkdir -p "$clips/home/Documents"
    export AMBREL_PREVIEW="$ambrel_preview" CLIPS="$clips" HOME="$clips/home" \
           XDG_CONFIG_HOME="$clips/home/.config" XDG_DOCUMENTS_DIR="$clips/home/Documents"
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -c '
        status=0
        number=0
        for name in $NAMES; do
            number=$((number + 1))
            for shot in frmMain.Empty frmMain.Titles frmLaunchBurner frmProcess; do
                window=${shot%%.*}
                set --
                case $shot in
                    *.Titles|frmProcess) set -- "$CLIPS"/*.mp4 ;;
                esac
                "$AMBREL_PREVIEW" "$window" "$number" "$OUT/ambrel-$shot-$number-$name.png" \
                    "$TRANSLATIONS" "$@" 2>/dev/null || {
                    echo "screenshots: ambrel $shot in language $number failed" >&2
                    status=1
                }
            done
        done
        exit $status'
fi
echo "$out"
