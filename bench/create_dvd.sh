#!/usr/bin/env bash
# Benchmark of the whole Create-DVD run from the command line.
#
#  1. One 30-second 1080p clip: wall time of `ambrel-cli create` against
#     `pellimore-convert` of the same clip at the same settings (target: a
#     ratio of at most 1.10, i.e. menus-free authoring adds at most 10%).
#  2. Nine short clips: the seconds ambrel-cli spends outside transcoding
#     (menus and authoring), read from its own progress times (--verbose):
#     from the last transcoding step (below 70%) to the final 100%.
#
# Usage: bench/create_dvd.sh [BUILD_DIR]   (default: build/, or $MORVANE_BUILD_DIR)
# Runs are alternated and repeated (ROUNDS, default 3); medians are printed.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${MORVANE_BUILD_DIR:-$here/build}}
rounds=${ROUNDS:-3}
cli=$build/bin/ambrel-cli
convert=$build/bin/pellimore-convert
for tool in "$cli" "$convert"; do
  [ -x "$tool" ] || { echo "bench: $tool is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d /tmp/ambrel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
# A registry and home of the benchmark's own: the user's settings stay untouched.
export MORVANE_REGISTRY_DIR=$work/registry HOME=$work/home XDG_DOCUMENTS_DIR=$work/home/Documents
mkdir -p "$MORVANE_REGISTRY_DIR" "$XDG_DOCUMENTS_DIR"

# The preset used by both sides: NTSC standard quality (index 1 of our presets).
preset=1
video_bitrate=4600000
audio_bitrate=192000

echo "Making the clips..."
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=30 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$work/hd.mp4"
for i in 1 2 3 4 5 6 7 8 9; do
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=size=640x360:rate=25:duration=3" \
    -f lavfi -i "sine=frequency=$((300 + 50 * i)):sample_rate=48000:duration=3" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$work/short$i.mp4"
done

now() { date +%s.%N; }
seconds() { # COMMAND...: runs it quietly, prints its wall time
  local start end
  start=$(now)
  "$@" >/dev/null 2>"$work/last.err" ||
    { echo "bench: failed: $*" >&2; cat "$work/last.err" "$work/progress.txt" >&2 2>/dev/null; exit 1; }
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}'
}
median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

convert_one() { "$convert" --ntsc --video-bitrate $video_bitrate --audio-bitrate $audio_bitrate "$1" "$2"; }
create() { # OUTPUT CLIP...: progress times go to $work/progress.txt
  local out=$1; shift
  "$cli" create --output "$out" --preset $preset --yes --verbose "$@" 2>"$work/progress.txt"
}
# From the progress times of the last run: the seconds from the last
# transcoding step to the end of the build.
after_transcoding() {
  awk '/^Progress: [0-9]+% at / {
         p = $2 + 0; t = $4 + 0
         if (p < 70) last = t
         if (p == 100) end = t
       }
       END { printf "%.3f\n", end - last }' "$work/progress.txt"
}

# One run first so both sides start with warm caches and registered components.
create "$work/warm" "$work/short1.mp4" >/dev/null 2>&1

: >"$work/cli1" ; : >"$work/conv1" ; : >"$work/cli9" ; : >"$work/out9"
for round in $(seq "$rounds"); do
  c=$(seconds convert_one "$work/hd.mp4" "$work/hd.mpg"); echo "$c" >>"$work/conv1"
  a=$(seconds create "$work/dvd1" "$work/hd.mp4"); echo "$a" >>"$work/cli1"
  n=$(seconds create "$work/dvd9" "$work/short"{1..9}.mp4); echo "$n" >>"$work/cli9"
  o=$(after_transcoding); echo "$o" >>"$work/out9"
  echo "round $round: 1080p clip: pellimore-convert $c s, ambrel-cli $a s;" \
       "nine clips: ambrel-cli $n s, of which after transcoding $o s"
done

cli1=$(median <"$work/cli1"); conv1=$(median <"$work/conv1")
cli9=$(median <"$work/cli9"); out9=$(median <"$work/out9")
ratio=$(awk -v a="$cli1" -v b="$conv1" 'BEGIN {printf "%.3f", a / b}')
verdict=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.10) ? "OK" : "OVER"}')
echo
echo "Medians of $rounds rounds (load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf 'One 30 s 1080p clip: ambrel-cli create %.2f s, pellimore-convert %.2f s, ratio %.3f (target <= 1.10) %s\n' \
  "$cli1" "$conv1" "$ratio" "$verdict"
printf 'Nine 3 s clips: ambrel-cli create %.2f s in all, %.2f s of it outside transcoding (menus and authoring)\n' \
  "$cli9" "$out9"
