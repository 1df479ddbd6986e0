#!/usr/bin/env bash
# Converter benchmark: pellimore-convert against `ffmpeg -target ntsc-dvd` at
# the same bitrates, on a 30-second 1080p H.264/AAC clip and a ten-minute
# 480p clip. Runs alternate (ours, reference, reference, ours, ...) and the
# figures are the medians of three pairs: wall-time ratio ours/ffmpeg, CPU
# seconds, peak resident memory, and the PSNR of each output against the
# source scaled the same way.
#
# usage: bench/transcode.sh [BUILD_DIR]    (default: build next to this script's repo)
# Needs: ffmpeg, python3, and a build with pellimore-convert, libpellimore.so
# and morvane-regsvr.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
build=$(cd "$build" && pwd)
convert=$build/bin/pellimore-convert
regsvr=$build/bin/morvane-regsvr
library=$build/lib/libpellimore.so
for f in "$convert" "$regsvr" "$library"; do
    [[ -e $f ]] || { echo "transcode.sh: $f is missing; build first" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "transcode.sh: ffmpeg is needed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/transcode-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A registry of its own: the benchmark registers the component there.
export MORVANE_REGISTRY_DIR=$work/registry
mkdir -p "$MORVANE_REGISTRY_DIR"
"$regsvr" "$library" >/dev/null

VIDEO_BPS=6000000
AUDIO_BPS=192000

# Runs a command; prints "wall cpu maxrss_kb" of it and its children.
measure() {
    python3 - "$@" <<'PY'
import os, sys, time, subprocess
start = time.monotonic()
proc = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
_, err = proc.communicate()
wall = time.monotonic() - start
import resource
ru = resource.getrusage(resource.RUSAGE_CHILDREN)
if proc.returncode != 0:
    sys.stderr.write(err.decode(errors="replace"))
    sys.exit(proc.returncode)
print(f"{wall:.3f} {ru.ru_utime + ru.ru_stime:.3f} {ru.ru_maxrss}")
PY
}

# PSNR (average of the frames' averages over all planes) of a DVD output
# against the source scaled to 720x480 by the same method; $3 is what follows
# the scaling (the colour conversion where the output has one).
psnr() {
    ffmpeg -nostdin -v error -i "$1" -i "$2" -lavfi \
        "[1:v]scale=720:480:flags=bicubic$3,setsar=1,setpts=PTS-STARTPTS[ref];[0:v]setsar=1,setpts=PTS-STARTPTS[out];[out][ref]psnr=stats_file=-" \
        -f null - 2>/dev/null |
        awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^psnr_avg:/) { split($i, a, ":"); if (a[2] != "inf") { s += a[2]; n++ } } }
             END { if (n) printf "%.2f", s / n; else print "n/a" }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "Generating inputs in $work ..." >&2
# Noise on the test pattern gives the encoders texture to work on, as a
# camera picture would.
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=1920x1080:r=30000/1001:d=30" \
    -f lavfi -i "sine=f=440:sample_rate=48000:d=30" -vf "noise=alls=3:allf=t" \
    -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 192k \
    "$work/hd1080.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=s=854x480:r=30000/1001:d=600" \
    -f lavfi -i "sine=f=440:sample_rate=44100:d=600" -vf "noise=alls=3:allf=t" \
    -c:v libx264 -preset ultrafast -crf 23 -pix_fmt yuv420p -c:a aac -b:a 128k \
    "$work/sd480.mp4"

printf '%-10s %8s %8s %7s %9s %9s %9s %9s %8s %8s\n' clip ours_s ffmpeg_s ratio ours_cpu ffm_cpu ours_MB ffm_MB ours_dB ffm_dB
for clip in hd1080 sd480; do
    src=$work/$clip.mp4
    ours=$work/$clip.ours.mpg
    ref=$work/$clip.ffmpeg.mpg
    : >"$work/ours.txt"
    : >"$work/ref.txt"
    run_ours() {
        measure "$convert" --ntsc --video-bitrate $VIDEO_BPS --audio-bitrate $AUDIO_BPS "$src" "$ours" >>"$work/ours.txt"
    }
    run_ref() {
        measure ffmpeg -nostdin -v error -y -i "$src" -target ntsc-dvd -aspect 16:9 \
            -b:v $VIDEO_BPS -b:a $AUDIO_BPS "$ref" >>"$work/ref.txt"
    }
    for pair in 1 2 3; do
        echo "  $clip: pair $pair" >&2
        if ((pair % 2)); then run_ours; run_ref; else run_ref; run_ours; fi
    done
    ow=$(cut -d' ' -f1 "$work/ours.txt" | median)
    rw=$(cut -d' ' -f1 "$work/ref.txt" | median)
    oc=$(cut -d' ' -f2 "$work/ours.txt" | median)
    rc=$(cut -d' ' -f2 "$work/ref.txt" | median)
    om=$(cut -d' ' -f3 "$work/ours.txt" | median)
    rm_=$(cut -d' ' -f3 "$work/ref.txt" | median)
    # The ratio is the median over the three pairs of ours/ffmpeg.
    ratio=$(paste -d' ' "$work/ours.txt" "$work/ref.txt" | awk '{ print $1 / $4 }' | median)
    # Ours turns HD colours into SD colours; the reference is scaled the same way.
    colours=""
    [[ $clip == hd1080 ]] &&
        colours=",colorspace=ispace=bt709:space=bt470bg:iprimaries=bt709:primaries=bt709:itrc=bt709:trc=bt709:irange=tv:range=tv:fast=1"
    op=$(psnr "$ours" "$src" "$colours")
    rp=$(psnr "$ref" "$src" "")
    printf '%-10s %8.2f %8.2f %7.3f %9.2f %9.2f %9.1f %9.1f %8s %8s\n' "$clip" "$ow" "$rw" "$ratio" \
        "$oc" "$rc" "$(echo "$om" | awk '{ print $1 / 1024 }')" "$(echo "$rm_" | awk '{ print $1 / 1024 }')" "$op" "$rp"
done
