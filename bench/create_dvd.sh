#!/usr/bin/env bash
# Benchmark of the whole Create-DVD run from the command line.
#
#  1. One 30-second 1080p clip: wall time of `ambrel-cli create` against
#     `pellimore-convert` of the same clip at the same settings (target: a
#     ratio of at most 1.10, i.e. menus-free authoring adds at most 10%).
#  2. Nine short clips: the seconds ambrel-cli spends outside transcoding
#     (menus and authoring), read from its own progress times (--verbose):
#     from the last transcoding step (below 70%) to the final 100%.
#  3. Titles two at once: nine 3-second clips and three 1-minute clips, wall
#     and CPU seconds of `ambrel-cli create` converting the titles one at a
#     time (--jobs 1, the behaviour before) against the default (two at once
#     while one conversion leaves a core of the machine idle: on a machine
#     busy with other work it stays at one) and against two at once always
#     (--jobs 2).
#  4. Adding 30 clips: wall seconds of `ambrel-cli estimate` (which adds the
#     files and sums them up) examining them one by one (--jobs 1) against
#     the default (the files after the one being added examined meanwhile on
#     two threads). Each file is looked at twice (the check, then the title's
#     own converter); the video converter keeps what it found per process,
#     so the second look is cheap: the "first look" figures give every file
#     a new name and time, the "again" figures add the same files twice.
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
for i in 1 2 3; do
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=60" \
    -f lavfi -i "sine=frequency=$((300 + 50 * i)):sample_rate=48000:duration=60" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$work/minute$i.mp4"
done
mkdir -p "$work/thirty"
for i in $(seq 1 30); do cp "$work/short$(( (i - 1) % 9 + 1 )).mp4" "$work/thirty/clip$i.mp4"; done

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
# COMMAND...: runs it quietly, prints "WALL CPU" (CPU = user + system of it and its children)
wall_cpu() {
  /usr/bin/time -f "%e %U %S" -o "$work/time.txt" "$@" >/dev/null 2>"$work/last.err" ||
    { echo "bench: failed: $*" >&2; cat "$work/last.err" >&2; exit 1; }
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' "$work/time.txt"
}

convert_one() { "$convert" --yes --ntsc --video-bitrate $video_bitrate --audio-bitrate $audio_bitrate "$1" "$2"; }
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

# Titles two at once against one at a time.
: >"$work/seq9" ; : >"$work/par9" ; : >"$work/seq3" ; : >"$work/par3"
: >"$work/two9" ; : >"$work/two3"
: >"$work/add1" ; : >"$work/add2" ; : >"$work/again1" ; : >"$work/again2"
for round in $(seq "$rounds"); do
  s9=$(wall_cpu "$cli" create --output "$work/s9" --preset $preset --yes --jobs 1 "$work/short"{1..9}.mp4)
  p9=$(wall_cpu "$cli" create --output "$work/p9" --preset $preset --yes "$work/short"{1..9}.mp4)
  t9=$(wall_cpu "$cli" create --output "$work/t9" --preset $preset --yes --jobs 2 "$work/short"{1..9}.mp4)
  s3=$(wall_cpu "$cli" create --output "$work/s3" --preset $preset --yes --jobs 1 "$work/minute"{1..3}.mp4)
  p3=$(wall_cpu "$cli" create --output "$work/p3" --preset $preset --yes "$work/minute"{1..3}.mp4)
  t3=$(wall_cpu "$cli" create --output "$work/t3" --preset $preset --yes --jobs 2 "$work/minute"{1..3}.mp4)
  echo "$s9" >>"$work/seq9"; echo "$p9" >>"$work/par9"; echo "$s3" >>"$work/seq3"; echo "$p3" >>"$work/par3"
  echo "$t9" >>"$work/two9"; echo "$t3" >>"$work/two3"
  # Adding: new names and times every round, so the first look is a first look.
  touch "$work/thirty/"*.mp4
  a1=$(wall_cpu "$cli" estimate --preset $preset --jobs 1 "$work/thirty/"*.mp4)
  touch "$work/thirty/"*.mp4
  a2=$(wall_cpu "$cli" estimate --preset $preset "$work/thirty/"*.mp4)
  g1=$(wall_cpu "$cli" estimate --preset $preset --jobs 1 "$work/thirty/"*.mp4 "$work/thirty/"*.mp4)
  g2=$(wall_cpu "$cli" estimate --preset $preset "$work/thirty/"*.mp4 "$work/thirty/"*.mp4)
  echo "$a1" >>"$work/add1"; echo "$a2" >>"$work/add2"; echo "$g1" >>"$work/again1"; echo "$g2" >>"$work/again2"
  echo "round $round: nine 3 s clips one at a time / default / two at once $s9 / $p9 / $t9;" \
       "three 1 min clips $s3 / $p3 / $t3;" \
       "adding 30 one by one / ahead $a1 / $a2, the 30 twice $g1 / $g2 (wall cpu)"
done
col() { awk -v c="$1" '{print $c}' "$2" | median; }

cli1=$(median <"$work/cli1"); conv1=$(median <"$work/conv1")
cli9=$(median <"$work/cli9"); out9=$(median <"$work/out9")
ratio=$(awk -v a="$cli1" -v b="$conv1" 'BEGIN {printf "%.3f", a / b}')
verdict=$(awk -v r="$ratio" 'BEGIN {print (r <= 1.10) ? "OK" : "OVER"}')
echo
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
echo "Medians of $rounds rounds (load average now: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf 'One 30 s 1080p clip: ambrel-cli create %.2f s, pellimore-convert %.2f s, ratio %.3f (target <= 1.10) %s\n' \
  "$cli1" "$conv1" "$ratio" "$verdict"
printf 'Nine 3 s clips: ambrel-cli create %.2f s in all, %.2f s of it outside transcoding (menus and authoring)\n' \
  "$cli9" "$out9"
ratio_line() { # NAME KIND ONE_AT_A_TIME_FILE OTHER_FILE
  local ws wp cs cp
  ws=$(col 1 "$3"); cs=$(col 2 "$3"); wp=$(col 1 "$4"); cp=$(col 2 "$4")
  awk -v n="$1" -v k="$2" -v ws="$ws" -v wp="$wp" -v cs="$cs" -v cp="$cp" 'BEGIN {
    printf "%s: one at a time %.2f s wall, %.2f s CPU; %s %.2f s wall, %.2f s CPU; wall ratio %.3f (%.1f %% less time), CPU ratio %.3f\n",
      n, ws, cs, k, wp, cp, wp / ws, 100 * (1 - wp / ws), cp / cs }'
}
ratio_line "Nine 3 s clips" "default" "$work/seq9" "$work/par9"
ratio_line "Nine 3 s clips" "two at once (--jobs 2)" "$work/seq9" "$work/two9"
ratio_line "Three 1 min clips" "default" "$work/seq3" "$work/par3"
ratio_line "Three 1 min clips" "two at once (--jobs 2)" "$work/seq3" "$work/two3"
add_line() { # NAME ONE_BY_ONE_FILE AHEAD_FILE
  local w1 w2
  w1=$(col 1 "$2"); w2=$(col 1 "$3")
  awk -v n="$1" -v a="$w1" -v b="$w2" 'BEGIN {
    printf "%s: examined one by one %.2f s, ahead on two threads %.2f s, ratio %.3f (goal: 30 clips in <= 2 s) %s\n",
      n, a, b, b / a, (b <= 2.0) ? "OK" : "OVER" }'
}
add_line "Adding 30 clips (first look)" "$work/add1" "$work/add2"
add_line "Adding the 30 clips twice (60 titles, each file looked at again)" "$work/again1" "$work/again2"
